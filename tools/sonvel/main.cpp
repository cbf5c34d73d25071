// sonvel: the command-line host of the SonvelSAPI engine.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/common/StandardOutput.h"
#include "tools/enginehost/Catalogue.h"
#include "tools/enginehost/EngineLibrary.h"
#include "tools/enginehost/VoiceToken.h"
#include "tools/enginehost/Voices.h"
#include "tools/sonvel/CommandLine.h"
#include "tools/sonvel/RegistryFiles.h"
#include "tools/sonvel/SayCommand.h"

namespace sonvel {
namespace {

// Prints the voices found in the engine's data directory, then the registered voice tokens. The
// two lists are read separately and are not compared, so a voice may appear in just one of them.
// Empty lists are no error: the status is 0 either way.
int ListVoices(const Command& command) {
  RequireReadableRegistry();
  VoiceCatalogue catalogue = ReadCatalogue(EngineDataDirectory(FindEngineLibrary(command.say.enginePath, EngineClassId())));
  WarnAboutSkippedFiles(catalogue);
  std::printf("Catalogue (%s):\n", catalogue.directory.c_str());
  // A missing directory is told apart from one that holds no voices.
  if (!catalogue.directoryExists) std::printf("  (the directory does not exist)\n");
  else if (catalogue.voices.empty()) std::printf("  (none)\n");
  for (const CatalogueVoice& voice : catalogue.voices) std::printf("  %s\t%s\n", voice.name.c_str(), voice.file.c_str());
  std::vector<TokenInfo> tokens = ListTokens();
  std::printf("Voice tokens (HKEY_LOCAL_MACHINE\\%s):\n", kVoiceTokensKey);
  if (tokens.empty()) std::printf("  (none)\n");
  for (const TokenInfo& token : tokens) {
    // Empty attributes print as "-", which keeps the columns readable: a token without a gender
    // shows "gender -".
    std::printf("  %s\tvendor %s, language %s, gender %s, age %s\n", token.name.c_str(),
                token.vendor.empty() ? "-" : token.vendor.c_str(),
                token.language.empty() ? "-" : token.language.c_str(),
                token.gender.empty() ? "-" : token.gender.c_str(), token.age.empty() ? "-" : token.age.c_str());
  }
  return 0;
}

// Serves both directions. Any name other than "register" unregisters, so Run must hand it nothing
// but these two commands. A failure is returned as status 1 instead of thrown, because the message
// needs the library's path and the words for the result.
int Registration(const Command& command) {
  RequireReadableRegistry();
  EngineLibrary library(FindEngineLibrary(command.say.enginePath, EngineClassId()));
  bool registering = command.name == "register";
  HRESULT result = registering ? library.Register() : library.Unregister();
  if (FAILED(result)) {
    std::fprintf(stderr, "sonvel: %s of %s failed: %s\n", registering ? "registration" : "unregistration",
                 library.path().c_str(), RegistrationProblem(result).c_str());
    return 1;
  }
  std::printf("%s %s\n", registering ? "registered" : "unregistered", library.path().c_str());
  return 0;
}

int Run(const std::vector<std::string>& arguments) {
  Command command = ParseCommandLine(arguments);
  // Tested before the dispatch, so that "register --help" prints its usage and registers nothing.
  if (command.help) {
    std::fputs(CommandUsage(command.name).c_str(), stdout);
    return 0;
  }
  if (command.name == "help") {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (command.name == "say") return RunSay(command.say);
  if (command.name == "voices") return ListVoices(command);
  // Takes every name not handled above; a new command needs its own test before this line, or it
  // would end up unregistering the engine.
  return Registration(command);
}

}  // namespace
}  // namespace sonvel

// Turns the outcome of Run into the exit status. Error messages go to standard error, which leaves
// standard output to the audio or the lists.
int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  try {
    int status = sonvel::Run(arguments);
    std::string problem;
    // Output that could not be completed turns even a successful run into status 1.
    if (!tools::FinishStandardOutput(problem)) {
      std::fprintf(stderr, "sonvel: %s\n", problem.c_str());
      return 1;
    }
    return status;
  } catch (const sonvel::UsageError& error) {
    // UsageError is a std::runtime_error, so its handler has to stand before the general one;
    // otherwise the usage text would not be printed.
    std::fprintf(stderr, "sonvel: %s\n%s", error.what(), sonvel::UsageText());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "sonvel: %s\n", error.what());
    return 1;
  }
}
