#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The host's command line. Bad input throws UsageError with the one line
// the user sees.

namespace sonvel {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class TextSource { Argument, File, StandardInput };

struct SayOptions {
  TextSource source = TextSource::Argument;
  std::string text;        // the text itself, or the file to read it from
  std::string outputPath;  // empty: play; "-": standard output
  std::string voice;
  std::string fontsDirectory;
  std::string eventsPath;
  std::string tracePath;
  std::string enginePath;  // the engine library to load instead of the usual one
  std::string effect;      // an effect text for this run, as the inline tag #AFX=...# gives it
  int rate = 0;
  int volume = 100;
  int pitch = 0;
  std::optional<unsigned> abortAfterMs;
  bool ssml = false;  // the text is SSML
};

struct Command {
  std::string name;  // "say", "voices", "register", "unregister", "help"
  SayOptions say;
  bool help = false;  // --help after the command: its usage, nothing else
};

Command ParseCommandLine(const std::vector<std::string>& arguments);

// A whole decimal number within [low, high]; what names the option in the
// message.
int ParseNumber(const std::string& text, long low, long high, const std::string& what);

const char* UsageText();
// The usage of one command and what it does.
std::string CommandUsage(const std::string& name);

}  // namespace sonvel
