// sonvel: the command-line host of the SonvelSAPI engine.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/enginehost/Catalogue.h"
#include "tools/enginehost/EngineLibrary.h"
#include "tools/enginehost/VoiceToken.h"
#include "tools/enginehost/Voices.h"
#include "tools/sonvel/CommandLine.h"
#include "tools/sonvel/SayCommand.h"

namespace sonvel {
namespace {

int ListVoices(const Command& command) {
  std::string directory = EngineDataDirectory(FindEngineLibrary(command.say.enginePath, EngineClassId()));
  std::vector<CatalogueVoice> voices = CatalogueVoices(directory);
  std::printf("Catalogue (%s):\n", directory.c_str());
  if (voices.empty()) std::printf("  (none)\n");
  for (const CatalogueVoice& voice : voices) std::printf("  %s\t%s\n", voice.name.c_str(), voice.file.c_str());
  std::vector<TokenInfo> tokens = ListTokens();
  std::printf("Voice tokens (HKEY_LOCAL_MACHINE\\%s):\n", kVoiceTokensKey);
  if (tokens.empty()) std::printf("  (none)\n");
  for (const TokenInfo& token : tokens) {
    std::printf("  %s\tvendor %s, language %s, gender %s, age %s\n", token.name.c_str(),
                token.vendor.empty() ? "-" : token.vendor.c_str(),
                token.language.empty() ? "-" : token.language.c_str(),
                token.gender.empty() ? "-" : token.gender.c_str(), token.age.empty() ? "-" : token.age.c_str());
  }
  return 0;
}

int Registration(const Command& command) {
  EngineLibrary library(FindEngineLibrary(command.say.enginePath, EngineClassId()));
  bool registering = command.name == "register";
  HRESULT result = registering ? library.Register() : library.Unregister();
  if (FAILED(result)) {
    std::fprintf(stderr, "sonvel: %s failed for %s (%s)\n", registering ? "registration" : "unregistration",
                 library.path().c_str(), HresultText(result).c_str());
    return 1;
  }
  std::printf("%s %s\n", registering ? "registered" : "unregistered", library.path().c_str());
  return 0;
}

int Run(const std::vector<std::string>& arguments) {
  Command command = ParseCommandLine(arguments);
  if (command.name == "help") {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  if (command.name == "say") return RunSay(command.say);
  if (command.name == "voices") return ListVoices(command);
  return Registration(command);
}

}  // namespace
}  // namespace sonvel

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  try {
    return sonvel::Run(arguments);
  } catch (const sonvel::UsageError& error) {
    std::fprintf(stderr, "sonvel: %s\n%s", error.what(), sonvel::UsageText());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "sonvel: %s\n", error.what());
    return 1;
  }
}
