/*
 * Holds the command table of the tool and the commands that dump, build and describe a font. Each
 * one parses its arguments first, so a usage error is thrown before a file is touched, then loads
 * its input and writes the result. Faults leave as exceptions, and a normal return is status 0.
 * The rule and lookup commands are just listed in the table here.
 */
#include "tools/snvfont/Commands.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "engine/fonts/Container.h"
#include "engine/fonts/FontScanner.h"
#include "tools/snvfont/DumpFiles.h"
#include "tools/snvfont/FontInfo.h"
#include "tools/snvfont/FontText.h"
#include "tools/snvfont/LookupCommand.h"
#include "tools/snvfont/RuleCommand.h"
#include "tools/common/InputFile.h"
#include "tools/common/OutputFile.h"
#include "tools/common/StandardOutput.h"

namespace snvfont {

namespace {

struct Arguments {
  std::string input;
  std::optional<std::string> output;
  std::optional<std::string> time;
  bool strict = false;
};

// allowBuild: the options of build (--time, --strict) are taken.
Arguments ParseArguments(const std::vector<std::string>& args, bool allowBuild) {
  Arguments parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Outside build this option falls through to the test for a leading dash and is refused as
    // unknown.
    if (allowBuild && arg == "--strict") {
      parsed.strict = true;
    } else if (arg == "-o" || (allowBuild && arg == "--time")) {
      // The next argument is taken whatever it looks like, so "-o --strict" names a file
      // "--strict". When an option is repeated, the last value holds.
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      (arg == "-o" ? parsed.output : parsed.time) = args[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      throw UsageError("unknown option " + arg);
    } else if (parsed.input.empty()) {
      parsed.input = arg;
    } else {
      throw UsageError("one input file only");
    }
  }
  // An empty argument leaves the input empty and so ends here as well.
  if (parsed.input.empty()) throw UsageError("no input file");
  return parsed;
}

}  // namespace

std::unique_ptr<snv::Container> LoadContainerOrThrow(const std::string& path) {
  // Checked ahead of Load, so that a file that cannot be opened gets the reason from the system
  // and not an offset in its content.
  if (std::optional<std::string> problem = tools::InputFileProblem(path))
    throw std::runtime_error(path + ": cannot be opened: " + *problem);
  auto container = std::make_unique<snv::Container>();
  if (!container->Load(path)) {
    const snv::Container::Failure& failure = container->LastFailure();
    throw std::runtime_error(path + ": offset " + std::to_string(failure.offset) + ": " +
                             (failure.what.empty() ? "cannot be read" : failure.what));
  }
  return container;
}

int RunDump(const std::vector<std::string>& args) {
  Arguments parsed = ParseArguments(args, false);
  std::unique_ptr<snv::Container> container = LoadContainerOrThrow(parsed.input);
  if (parsed.output) {
    // Unit pools go into folders beside the text, as sources, WAV files and mark lists.
    std::string stem = std::filesystem::path(*parsed.output).stem().string();
    // The stem names the dump without folder and ending: "out/voice.txt" gives "voice".
    WriteDumpWithFiles(*parsed.output, DumpFontTextWithFiles(*container, stem));
  } else {
    tools::WriteStandardOutput(DumpFontText(*container));
  }
  return 0;
}

int RunBuild(const std::vector<std::string>& args) {
  Arguments parsed = ParseArguments(args, true);
  if (!parsed.output) throw UsageError("build needs -o FILE.snv");
  BuildInput input;
  input.text = tools::ReadInputFile(parsed.input);
  input.sourceName = parsed.input;
  // The folder of the source: "fonts/a.txt" gives "fonts", and a bare "a.txt" gives an empty path.
  input.baseDirectory = std::filesystem::path(parsed.input).parent_path().string();
  input.time = parsed.time;
  input.strict = parsed.strict;
  std::vector<std::string> warnings;
  input.warnings = &warnings;
  std::vector<uint8_t> bytes = BuildFontText(input);
  // Warnings appear once the build has succeeded. When BuildFontText throws, they are lost and the
  // output file is not touched.
  for (const std::string& warning : warnings) std::cerr << "snvfont: warning: " << warning << "\n";
  tools::WriteWholeFile(*parsed.output, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return 0;
}

int RunInfo(const std::vector<std::string>& args) {
  Arguments parsed = ParseArguments(args, false);
  // The shared parser accepts -o for every command that uses it, so info has to refuse it here.
  if (parsed.output) throw UsageError("info writes to standard output only");
  std::unique_ptr<snv::Container> container = LoadContainerOrThrow(parsed.input);
  snv::FontFileRecord record;
  // The scanner reads the file by its path a second time, apart from the container loaded above. A
  // result of 0 is no error: the description is still printed and is told that the scan found
  // nothing.
  bool scanned = snv::ScanFontPath(parsed.input, record) != 0;
  std::cout << parsed.input << "\n" << DescribeFont(*container, record.entries, scanned);
  return 0;
}

const std::vector<Command>& Commands() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const std::vector<Command> commands = {
      {"info", "FILE.snv", RunInfo, "the header and the components the engine finds in a font"},
      {"dump", "FILE.snv [-o FILE.txt]", RunDump, "a font as text (standard output without -o)"},
      {"build", "FILE.txt -o FILE.snv [--time YYYYMMDDhhmm] [--strict]", RunBuild,
       "the text form compiled into a font; --strict makes faults in rule patterns errors"},
      {"rules", "FILE [--section Atome|Axiome_1|Axiome_2] [--rule NAME] (--longest|--cascade) TEXT...", RunRules,
       "matches texts against a rule source as the text modules do"},
      {"lookup", "FONT.snv WORD...", RunLookup, "what the font's parser data make of each word"},
  };
  return commands;
}

}  // namespace snvfont
