/*
 * Turns a command line into a CommandLine in one pass from left to right. The text overload splits
 * into words first and hands them to the token overload, where a TokenCursor gives out switches
 * and their optional arguments. Tokens that are neither are passed over without an error.
 */
#include "setup/core/CommandLine.h"

#include "platform/process/CommandLineWords.h"
#include "setup/core/ScriptText.h"

namespace snvsetup {

namespace {

// Only the known switches: elsewhere than on Windows a path starts with "/"
// too.
bool IsSwitch(const std::string& token) {
  for (const char* name : {"/admin", "/silent", "/l", "/k", "/i", "/s", "/u", "/b", "/c", "/d"}) {
    if (EqualsIgnoringCase(token, name)) return true;
  }
  return false;
}

// Holds a reference to the caller's tokens, which must outlive it. Take does not check the range,
// so Done must be false before it is called.
class TokenCursor {
 public:
  explicit TokenCursor(const std::vector<std::string>& tokens) : tokens_(tokens) {}
  bool Done() const { return index_ >= tokens_.size(); }
  const std::string& Take() { return tokens_[index_++]; }
  // The next token as an argument, when there is one that is no switch.
  bool TakeArgument(std::string& argument) {
    // A refused token is not consumed, so the main loop still sees it as a switch.
    if (Done() || IsSwitch(tokens_[index_])) return false;
    argument = Take();
    return true;
  }

 private:
  const std::vector<std::string>& tokens_;
  size_t index_ = 0;
};

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& tokens) {
  CommandLine line;
  TokenCursor cursor(tokens);
  while (!cursor.Done()) {
    const std::string& token = cursor.Take();
    if (EqualsIgnoringCase(token, "/admin")) {
      line.admin = true;
      line.silent = true;
    } else if (EqualsIgnoringCase(token, "/silent")) {
      line.silent = true;
    } else if (EqualsIgnoringCase(token, "/l")) {
      line.keepTemporary = true;
    } else if (EqualsIgnoringCase(token, "/k")) {
      line.extract = false;
    } else if (EqualsIgnoringCase(token, "/i")) {
      // Without an argument the field keeps its default, here "DefaultInstall".
      cursor.TakeArgument(line.section);
    } else if (EqualsIgnoringCase(token, "/s")) {
      cursor.TakeArgument(line.bootScript);
    } else if (EqualsIgnoringCase(token, "/u")) {
      line.uninstall = true;
      // The three arguments are positional: "/u a.log Main /silent" sets the log and the section,
      // leaves the alias empty and goes on with "/silent".
      cursor.TakeArgument(line.uninstallLog);
      cursor.TakeArgument(line.uninstallSection);
      cursor.TakeArgument(line.uninstallAlias);
    } else if (EqualsIgnoringCase(token, "/b")) {
      line.packing = PackingStep::Copy;
      cursor.TakeArgument(line.packingSubdirectory);
    } else if (EqualsIgnoringCase(token, "/c")) {
      line.packing = PackingStep::Build;
      cursor.TakeArgument(line.packingSubdirectory);
    } else if (EqualsIgnoringCase(token, "/d")) {
      // The packing switches share one field, so the last one given wins.
      line.packing = PackingStep::Delete;
    }
  }
  return line;
}

CommandLine ParseCommandLine(std::string_view text) { return ParseCommandLine(platform::CommandLineWords(text)); }

}  // namespace snvsetup
