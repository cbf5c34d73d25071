// snvfont: speech fonts as readable text and back, and what a font holds.
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "tools/snvfont/Commands.h"

namespace {

void PrintUsage(std::ostream& out) {
  out << "usage:\n";
  for (const snvfont::Command& command : snvfont::Commands())
    out << "  snvfont " << command.name << " " << command.usage << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintUsage(argc < 2 ? std::cerr : std::cout);
    return argc < 2 ? 1 : 0;
  }
  std::string name = argv[1];
  for (const snvfont::Command& command : snvfont::Commands()) {
    if (name != command.name) continue;
    try {
      return command.run(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const snvfont::UsageError& error) {
      std::cerr << "snvfont " << name << ": " << error.what() << "\nusage: snvfont " << name << " " << command.usage
                << "\n";
    } catch (const std::exception& error) {
      std::cerr << "snvfont: " << error.what() << "\n";
    }
    return 1;
  }
  std::cerr << "snvfont: unknown command '" << name << "'\n";
  PrintUsage(std::cerr);
  return 1;
}
