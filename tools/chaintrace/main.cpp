// chaintrace: hands one text to the engine's module chain the way the speak
// loop does (a settings unit, then a text unit) and prints the trace that
// every module leaves. For developers of the chain; users speak with sonvel.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/chain/MainBase.h"
#include "engine/framework/Records.h"
#include "engine/framework/TextReference.h"
#include "engine/framework/Trace.h"
#include "tools/chaintrace/BriefTrace.h"
#include "tools/common/NumberArgument.h"
#include "tools/common/OutputFile.h"
#include "tools/common/PendingFiles.h"
#include "tools/common/StandardOutput.h"

namespace {

constexpr const char* Usage =
    "usage: chaintrace [--level 0..9] [--brief [--only MODULE,...]] [--trace FILE] [--fonts DIR [--voice NAME]] TEXT\n"
    "Hands the text to the engine's module chain and prints the trace of every module: all of it, or with\n"
    "--brief one line per unit and only the modules that change what they pass on (--only: of these\n"
    "modules, e.g. --only PreParserBase,ParserBase).\n";

// A mistake in the command line. A type of its own lets main add the usage text to the message,
// which it does not do for other errors.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  // Counts only without --brief; Run picks the level for the brief view itself.
  int level = snv::TraceLevelFull;
  bool brief = false;
  std::vector<std::string> onlyModules;
  bool help = false;
  std::string traceFile;
  std::string fontsDirectory;
  std::string voice;
  std::string text;
};

// Reads options and text in any order: words that are no option are joined by blanks, so the text
// needs no quotes. Rules that concern two options are checked after the loop, when all of them are
// known.
Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as the option's value and moves i past it, even when it starts with
    // a dash. arg is still bound to the option itself, so messages can name it afterwards.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--level") {
      const std::string& text = value();
      std::optional<long> level = tools::ParseWholeNumber(text, 0, snv::TraceLevelFull);
      if (!level) throw UsageError(tools::BadNumberMessage(arg, text, 0, snv::TraceLevelFull));
      options.level = static_cast<int>(*level);
    } else if (arg == "--brief") {
      options.brief = true;
    } else if (arg == "--only") {
      // The added comma closes the last name, so the loop treats it like the others: "A,,B"
      // becomes "A,,B," and gives A and B. The empty name between the commas is dropped.
      std::string list = value() + ",";
      for (size_t start = 0, comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1)
        if (comma > start) options.onlyModules.push_back(list.substr(start, comma - start));
    } else if (arg == "--trace") {
      options.traceFile = value();
    } else if (arg == "--fonts") {
      options.fontsDirectory = value();
    } else if (arg == "--voice") {
      options.voice = value();
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" does not come here; it counts as text.
      throw UsageError("unknown option " + arg);
    } else {
      if (!options.text.empty()) options.text += ' ';
      options.text += arg;
    }
  }
  // A call for help needs no text, but the two rules below hold for it as well.
  if (!options.help && options.text.empty()) throw UsageError("no text given");
  if (!options.onlyModules.empty() && !options.brief) throw UsageError("--only goes with --brief");
  if (!options.voice.empty() && options.fontsDirectory.empty()) throw UsageError("--voice goes with --fonts");
  return options;
}

// The sound is dropped, since this tool only shows the trace.
int Discard(const uint8_t*, uint32_t, void*) { return 1; }

// Selects the voice of that name, or the first voice of the catalogue.
bool SelectVoice(snv::MainBase& engine, const std::string& name) {
  for (const snv::CatalogueEntry& entry : engine.Catalogue()) {
    if (entry.componentId != snv::MainBase::ChunkIdFONT) continue;
    if (!name.empty() && entry.name != name) continue;
    // The first match decides: if the engine cannot select it, no later entry is tried.
    return engine.SelectVoice(entry) != 0;
  }
  return false;
}

void LoadVoice(snv::MainBase& engine, const Options& options) {
  // Without --fonts the chain runs with no voice loaded.
  if (options.fontsDirectory.empty()) return;
  // With an error code is_directory does not throw, so a path that cannot be examined gets the
  // same message as a missing one.
  std::error_code error;
  if (!std::filesystem::is_directory(options.fontsDirectory, error))
    throw std::runtime_error("--fonts " + options.fontsDirectory + ": no such directory");
  engine.LoadFonts(options.fontsDirectory);
  // Skipped files are no reason to stop. The warnings go to the error output, so they do not mix
  // with a trace on standard output.
  for (const std::string& file : engine.Fonts().SkippedFiles())
    std::fprintf(stderr, "chaintrace: warning: skipped %s: not a speech font, or damaged\n", file.c_str());
  if (!SelectVoice(engine, options.voice)) {
    throw std::runtime_error("no voice " + (options.voice.empty() ? std::string("at all") : options.voice) + " in " +
                             options.fontsDirectory);
  }
}

// The text as the speak loop hands it on: a settings unit, then the text.
int RunChain(const Options& options) {
  snv::MainBase engine;
  LoadVoice(engine, options);
  engine.SetOutputCallback(&Discard, nullptr);
  engine.SetAudioFormat(0, 0, 0, 0);
  snv::UnitWriter writer;
  snv::Stream units;
  snv::rec::AddU16(writer, snv::rec::SysLanguage, 0x407);
  // Offset and length cover the whole text, counted in bytes: "Hallo" gives 0 and 5.
  snv::rec::AddOffsetLength(writer, snv::rec::MsgSentence, 0, static_cast<int32_t>(options.text.size()));
  snv::AppendTextReference(writer, options.text.c_str(), static_cast<uint32_t>(options.text.size()));
  // Closes the unit and puts it into the stream; Process below is given the stream's bytes.
  writer.FlushUnit(units);
  engine.Reset();
  int ok = engine.Process(units.Data(), units.Length());
  // Called even when Process failed; the result handed back is that of Process alone.
  engine.EndOfInput();
  return ok;
}

// The brief view of a whole trace held in a file.
void WriteBrief(std::FILE* trace, std::FILE* out, const std::vector<std::string>& modules) {
  // The trace has just been written through the same handle, which therefore stands at its end.
  std::rewind(trace);
  chaintrace::BriefTrace brief(out, modules);
  std::string line;
  // c is an int so that EOF differs from every byte value. Reading byte by byte sets no limit on
  // the length of a line.
  for (int c; (c = std::fgetc(trace)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    brief.Line(line);
    line.clear();
  }
  // A last line without a line end would be lost otherwise.
  if (!line.empty()) brief.Line(line);
  brief.Finish();
}

// The trace into a file of the caller's, stopped before the file goes, also
// when the run fails on its way.
class TraceSession {
 public:
  // The file stays the caller's and must be open until Stop or the destructor has run.
  TraceSession(std::FILE* file, int level) { snv::TraceStartInto(file, level); }
  ~TraceSession() {
    // Reached without Stop when an exception leaves Run; the result is dropped, as an error is
    // already on its way.
    if (!stopped_) snv::TraceStop();
  }
  TraceSession(const TraceSession&) = delete;
  TraceSession& operator=(const TraceSession&) = delete;
  // False when the trace did not all reach its file.
  bool Stop() {
    // Set first, so that the destructor does not stop the trace a second time.
    stopped_ = true;
    return snv::TraceStop();
  }

 private:
  bool stopped_ = false;
};

struct FileCloser {
  // A file from std::tmpfile is deleted when it is closed, so this also removes the trace kept
  // aside.
  void operator()(std::FILE* file) const { std::fclose(file); }
};

int Run(const Options& options) {
  // The order of the locals matters: they go in reverse, so the trace stops before the temporary
  // file is closed and before the output file goes.
  std::unique_ptr<tools::OutputFile> traceFile;
  if (!options.traceFile.empty()) traceFile = std::make_unique<tools::OutputFile>(options.traceFile);
  std::FILE* destination = traceFile ? traceFile->File() : stdout;
  // The brief view is made from the whole trace, kept aside until the end.
  std::unique_ptr<std::FILE, FileCloser> aside(options.brief ? std::tmpfile() : nullptr);
  if (options.brief && aside == nullptr) throw std::runtime_error("cannot make a temporary file for the trace");
  std::FILE* full = options.brief ? aside.get() : destination;
  // The brief view needs the unit dumps, so it sets this level whatever --level says.
  TraceSession trace(full, options.brief ? snv::TraceLevelUnits : options.level);
  int ok = RunChain(options);
  // Comes before WriteBrief, which rewinds and reads the same file and needs the trace to be
  // complete.
  bool traced = trace.Stop();
  if (options.brief) WriteBrief(full, destination, options.onlyModules);
  // Tested only now, so the brief view of what did arrive has been written. The exception skips
  // Commit.
  if (!traced) {
    throw std::runtime_error(traceFile ? "cannot write " + options.traceFile : "standard output: the trace could not be written");
  }
  // Depends on the trace alone: when the chain reports failure, its trace is still committed and
  // the exit status is 1.
  if (traceFile) traceFile->Commit();
  return ok != 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Stands before Run, which opens the output file.
  tools::RemovePendingFilesOnStop();
  try {
    Options options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
      std::fputs(Usage, stdout);
      return 0;
    }
    int status = Run(options);
    std::string problem;
    // A problem with standard output overrides the status of the run: a chain that worked still
    // ends with 1 if its trace could not be delivered.
    if (!tools::FinishStandardOutput(problem)) {
      std::fprintf(stderr, "chaintrace: %s\n", problem.c_str());
      return 1;
    }
    return status;
  } catch (const UsageError& error) {
    // UsageError is a std::exception too, so its handler has to stand before the general one.
    std::fprintf(stderr, "chaintrace: %s\n%s", error.what(), Usage);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "chaintrace: %s\n", error.what());
  }
  return 1;
}
