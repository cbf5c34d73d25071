// snvfont and chaintrace as a user meets them: outputs written only whole and
// only over regular files, write errors and unreadable inputs reported in
// words, bad numbers refused, help on every command, rule patterns checked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/fonts/FontWriter.h"
#include "tests/tools/ToolRun.h"

namespace {

namespace fs = std::filesystem;

// The build supplies these paths as macros. They have to be absolute, because RunProgram changes
// into the test's own directory before it starts the program.
const std::string kFontTool = SONVEL_FONT_TOOL;
const std::string kChaintrace = SONVEL_CHAINTRACE;
const std::string kVoices = SONVEL_VOICES;
const std::string kDemoFont = kVoices + "/sonvel-demo.snv";
const std::string kPrepRules = SONVEL_PREP_RULES;
// Joined by the compiler and not with +, so SONVEL_FIXTURES must be a string literal.
const std::string kTwoVoices = SONVEL_FIXTURES "/two-voices.txt";

// A rule source with one fault of each kind, and where they stand.
const std::string kFaultyRules =
    "[Atome]\n"
    "lower = {'a'..'z'|'\xC3\xA4'\n"
    "again = A1 'x'\n"
    "[Axiome_1]\n"
    "word = A0(1..) 'abc\n"
    "other = A7\n";
// In the order of the source, with lines and columns counted from 1 and section headings counted
// as lines. In "word = A0(1..) 'abc" the open quote is the 16th character. `again` is the second
// rule of [Atome] and so A1 itself, which makes its own A1 a reference to itself; A7 lies beyond
// the two rules A0 and A1.
const std::vector<std::string> kFaults = {
    "faulty.rules:2:9: '{' without its '}': it closes at the end of the pattern",
    "faulty.rules:3:9: 'again' refers to itself before reading a character: matching goes round until the engine's "
    "nesting limit stops it",
    "faulty.rules:5:16: the literal has no closing quote: it never matches",
    "faulty.rules:6:9: A7 refers to no rule: [Atome] has 2 rules, numbered from 0",
};

// Each program runs with directory_ as its working directory, so a bare "out" among its arguments
// and PathOf("out") are the same file, and messages show the bare name.
class Tools : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sonvel-tools-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { fs::remove_all(directory_); }

  std::string PathOf(const std::string& name) const { return directory_ + "/" + name; }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(PathOf(name), std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const { return tooltest::ReadAll(PathOf(name)); }

  // Inside this class `Run` means this method, so the struct needs its namespace. The files that
  // capture the outputs lie in directory_ too, but RunProgram removes them before it returns, so
  // Names does not list them.
  tooltest::Result Run(std::vector<std::string> args, const std::string& standardOutput = "") const {
    tooltest::Run run;
    run.args = std::move(args);
    run.directory = directory_;
    run.standardOutput = standardOutput;
    return tooltest::RunProgram(run);
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string directory_;
};

// Only text closed by a newline counts: "a\nb" gives just "a", and an empty text gives no lines.
// Callers that want the first line use at(0), which throws on an empty list, so a missing message
// fails the test.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

TEST_F(Tools, SnvfontOutputsReplaceOnlyRegularFiles) {
  struct Command {
    const char* what;
    std::vector<std::string> args;
  };
  const Command commands[] = {
      {"build", {kFontTool, "build", kTwoVoices, "-o", "out"}},
      {"dump", {kFontTool, "dump", kDemoFont, "-o", "out"}},
  };
  for (const Command& command : commands) {
    // A link to the null device is refused, and stays a link to it.
    fs::remove_all(PathOf("out"));
    fs::create_symlink("/dev/null", PathOf("out"));
    tooltest::Result r = Run(command.args);
    EXPECT_EQ(r.status, 1) << command.what;
    EXPECT_EQ(r.err, "snvfont: cannot write out: it is a device, not a file (write to standard output instead)\n")
        << command.what;
    // read_symlink gives the link's own target, so this holds only if the link was neither
    // replaced nor redirected.
    EXPECT_EQ(fs::read_symlink(PathOf("out")), "/dev/null") << command.what;
    // A directory is refused.
    fs::remove_all(PathOf("out"));
    fs::create_directory(PathOf("out"));
    r = Run(command.args);
    EXPECT_EQ(r.status, 1) << command.what;
    EXPECT_EQ(r.err, "snvfont: cannot write out: it is a directory\n") << command.what;
    // A link to a file is written through and stays a link.
    fs::remove_all(PathOf("out"));
    Write("real", "old");
    fs::create_symlink("real", PathOf("out"));
    r = Run(command.args);
    EXPECT_EQ(r.status, 0) << command.what << ": " << r.err;
    EXPECT_TRUE(fs::is_symlink(PathOf("out"))) << command.what;
    // The two commands write different things, so it is only checked that the old text is gone.
    EXPECT_NE(Read("real"), "old") << command.what;
    // The exact list also rules out a temporary file left beside the target.
    EXPECT_EQ(Names(), (std::vector<std::string>{"out", "real"})) << command.what;
    // This leaves `out` dangling; the remove_all that opens the next round takes the link itself
    // away.
    fs::remove(PathOf("real"));
  }
}

// Every write to /dev/full fails with ENOSPC, whose text ends four of the five messages; plain
// chaintrace words its own. Buffered output may meet the error only at the last flush, so a
// program that ignores the result of that flush would wrongly end with 0.
TEST_F(Tools, WriteErrorsOnStandardOutputAreReported) {
  Write("hallo.rules", "[Axiome_1]\nword = 'Hallo'\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"snvfont dump", {kFontTool, "dump", kDemoFont}, "snvfont: standard output: No space left on device\n"},
      {"snvfont info", {kFontTool, "info", kDemoFont}, "snvfont: standard output: No space left on device\n"},
      {"snvfont rules", {kFontTool, "rules", "hallo.rules", "--longest", "Hallo"},
       "snvfont: standard output: No space left on device\n"},
      {"chaintrace", {kChaintrace, "Hallo Welt."}, "chaintrace: standard output: the trace could not be written\n"},
      {"chaintrace --brief", {kChaintrace, "--brief", "Hallo Welt."}, "chaintrace: standard output: No space left on device\n"},
  };
  for (const Case& c : cases) {
    // With standard output sent to a path, Result.out stays empty; only the status and the error
    // text can be checked.
    tooltest::Result r = Run(c.args, "/dev/full");
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.message) << c.what;
  }
}

TEST_F(Tools, InputsThatCannotBeOpenedSayWhy) {
  fs::create_directory(PathOf("folder"));
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"dump of a missing font", {"dump", "missing.snv"}, "snvfont: missing.snv: cannot be opened: no such file\n"},
      {"info of a directory", {"info", "folder"}, "snvfont: folder: cannot be opened: it is a directory\n"},
      {"dump of a directory", {"dump", "folder"}, "snvfont: folder: cannot be opened: it is a directory\n"},
      {"build of a missing text", {"build", "missing.txt", "-o", "x.snv"},
       "snvfont: missing.txt: cannot be opened: no such file\n"},
      {"build of a directory", {"build", "folder", "-o", "x.snv"},
       "snvfont: folder: cannot be opened: it is a directory\n"},
      {"rules of a directory", {"rules", "folder", "--longest", "a"},
       "snvfont: folder: cannot be opened: it is a directory\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // The cases name only the command and its arguments; the program goes in front, on a copy
    // because the cases are const.
    args.insert(args.begin(), kFontTool);
    tooltest::Result r = Run(args);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.message) << c.what;
  }
  // Three of the cases name x.snv as their output, so finding `folder` alone shows that a build
  // without readable input leaves nothing behind.
  EXPECT_EQ(Names(), std::vector<std::string>{"folder"});
}

TEST_F(Tools, EveryCommandTakesHelp) {
  struct Case {
    std::vector<std::string> args;
    std::string usage;  // how standard output begins
  };
  std::vector<Case> cases = {
      {{kFontTool, "--help"}, "usage:\n  snvfont info"},
      {{kFontTool, "info", "--help"}, "usage: snvfont info FILE.snv\n"},
      {{kFontTool, "dump", "--help"}, "usage: snvfont dump FILE.snv"},
      {{kFontTool, "build", "--help"}, "usage: snvfont build FILE.txt"},
      {{kFontTool, "rules", "-h"}, "usage: snvfont rules FILE"},
      {{kChaintrace, "--help"}, "usage: chaintrace [--level 0..9]"},
  };
#ifdef SONVEL_HOST
  // The expected beginning is put together from the command, as in "usage: sonvel say".
  for (const char* command : {"say", "voices", "register", "unregister"})
    cases.push_back({{SONVEL_HOST, command, "--help"}, std::string("usage: sonvel ") + command});
#endif
  for (const Case& c : cases) {
    tooltest::Result r = Run(c.args);
    // Relies on each case having at least two arguments.
    std::string label = c.args[0] + " " + c.args[1];
    EXPECT_EQ(r.status, 0) << label << ": " << r.err;
    // Only the beginning is compared, so the help text may grow after it. An output shorter than
    // the expected beginning fails the comparison and does not throw.
    EXPECT_EQ(r.out.substr(0, c.usage.size()), c.usage) << label;
    EXPECT_EQ(r.err, "") << label;
  }
}

TEST_F(Tools, ChaintraceRefusesABadLevel) {
  // Each misses in its own way: no digits, one below the range, one above it, nothing at all, and
  // a valid digit with a letter after it. The empty text arrives as a real argument, since no
  // shell stands between to drop it.
  for (const char* level : {"x", "-1", "10", "", "3x"}) {
    tooltest::Result r = Run({kChaintrace, "--level", level, "Hallo"});
    EXPECT_EQ(r.status, 1) << "'" << level << "'";
    // Only the first line is compared; further lines may follow it.
    EXPECT_EQ(Lines(r.err).at(0), std::string("chaintrace: bad number for --level: '") + level + "' (expected 0..9)");
  }
  tooltest::Result r = Run({kChaintrace, "--level", "1", "Hallo"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("EngineMainBase"), std::string::npos);
}

TEST_F(Tools, ChaintraceWritesItsTraceFileWholeOrNotAtAll) {
  // The engine's environment switch does not take chaintrace's trace away.
  tooltest::Run run;
  // Filled in by hand because the fixture's Run has no parameter for the environment.
  run.args = {kChaintrace, "Hallo"};
  run.directory = directory_;
  run.environment = {{"SONVEL_TRACE", PathOf("elsewhere.txt")}};
  tooltest::Result traced = tooltest::RunProgram(run);
  EXPECT_EQ(traced.status, 0) << traced.err;
  // The trace must still come out on standard output, and the file named in the variable must not
  // be made.
  EXPECT_NE(traced.out.find("EngineMainBase"), std::string::npos);
  EXPECT_FALSE(fs::exists(PathOf("elsewhere.txt")));

  tooltest::Result r = Run({kChaintrace, "--trace", "/missing/t.txt", "Hallo"});
  EXPECT_EQ(r.status, 1);
  // The reason here is the system's own wording, unlike the "no such file" given for inputs.
  EXPECT_EQ(r.err, "chaintrace: cannot write /missing/t.txt: No such file or directory\n");
  fs::create_symlink("/dev/null", PathOf("t.txt"));
  r = Run({kChaintrace, "--trace", "t.txt", "Hallo"});
  EXPECT_EQ(r.status, 1);
  // The message is not compared in this case; what matters is that the link is still a link after
  // the refusal.
  EXPECT_TRUE(fs::is_symlink(PathOf("t.txt")));
  fs::remove(PathOf("t.txt"));
  // A run that fails leaves no trace file.
  r = Run({kChaintrace, "--trace", "t.txt", "--fonts", "missing", "Hallo"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "chaintrace: --fonts missing: no such directory\n");
  // The trace path was valid this time and the run failed over its fonts, so an empty directory
  // shows that neither t.txt nor a temporary file was left.
  EXPECT_EQ(Names(), std::vector<std::string>{});
  r = Run({kChaintrace, "--trace", "t.txt", "Hallo"});
  ASSERT_EQ(r.status, 0) << r.err;
  // With --trace the whole trace goes to the file and standard output stays empty.
  EXPECT_EQ(r.out, "");
  // The compared beginning is 17 characters long: a newline, the 14 of "EngineMainBase", another
  // newline and the brace.
  EXPECT_EQ(Read("t.txt").substr(0, 17), "\nEngineMainBase\n{");
  EXPECT_EQ(Names(), std::vector<std::string>{"t.txt"});
}

TEST_F(Tools, ChaintraceBriefShowsOneLinePerUnit) {
  tooltest::Result r = Run({kChaintrace, "--brief", "--only", "PreParserBase", "--fonts", kVoices, "Guten Tag."});
  // An ASSERT, because the checks below would say little about a run that failed.
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = Lines(r.out);
  // "Guten " takes six characters, so "Tag" starts at offset 6 and has length 3.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  MsgWord (Offset 6, Length 3) | \"Tag\""), lines.end()) << r.out;
  // A bound and not an exact count, so the number of units is left open.
  EXPECT_LT(lines.size(), 20u) << r.out;
  // Options that would do nothing are refused.
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{kChaintrace, "--only", "PreParserBase", "Guten Tag."}, "chaintrace: --only goes with --brief"},
      {{kChaintrace, "--voice", "Anna", "Guten Tag."}, "chaintrace: --voice goes with --fonts"},
      {{kChaintrace, "--brief"}, "chaintrace: no text given"},
      {{kChaintrace, "--colour", "x"}, "chaintrace: unknown option --colour"},
  };
  for (const Case& c : cases) {
    r = Run(c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    // The message must be the first line; what comes after it is not checked.
    EXPECT_EQ(Lines(r.err).at(0), c.message);
  }
}

// Faults in rule patterns: warned about with file, line and column, the font
// built as written; --strict fails the build and writes nothing.
TEST_F(Tools, RulePatternFaultsAreWarnedAboutAndStrictMakesThemErrors) {
  Write("faulty.rules", kFaultyRules);
  // The rule file is named without a folder and lies beside font.txt; the warnings give it by the
  // same bare name.
  Write("font.txt", "header {\n  time \"202612180000\"\n}\nPREP {\n  DATA rules file \"faulty.rules\"\n}\n");
  tooltest::Result r = Run({kFontTool, "build", "font.txt", "-o", "font.snv"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> warnings;
  for (const std::string& fault : kFaults) warnings.push_back("snvfont: warning: " + fault);
  // Whole lists are compared, so a missing fault, an extra line or another order fails.
  EXPECT_EQ(Lines(r.err), warnings);
  ASSERT_TRUE(fs::exists(PathOf("font.snv")));

  r = Run({kFontTool, "build", "font.txt", "-o", "strict.snv", "--strict"});
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> errors;
  for (const std::string& fault : kFaults) errors.push_back("snvfont: " + fault);
  // The 4 is the length of kFaults written out, so a fault added to that list needs this number
  // changed too.
  errors.push_back("snvfont: 4 faults in rule patterns (--strict makes them errors)");
  EXPECT_EQ(Lines(r.err), errors);
  EXPECT_FALSE(fs::exists(PathOf("strict.snv")));

  // snvfont rules tells the same before it matches.
  r = Run({kFontTool, "rules", "faulty.rules", "--longest", "abc"});
  // Finding no match is a result and not a failure: the status is 0, the answer goes to standard
  // output and the warnings go to standard error.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.err), warnings);
  EXPECT_EQ(r.out, "no match (the rule source has faults: see the warnings)\n");
  // The demo voice's tokenizer rules have none.
  r = Run({kFontTool, "rules", kPrepRules, "--longest", "Hallo"});
  // Only the absence of warnings is checked; whether "Hallo" matches is left open.
  EXPECT_EQ(r.err, "");
}

// A font made elsewhere with a faulty rule text dumps and builds back byte
// for byte; the faults are only warned about.
TEST_F(Tools, AFontWithFaultyRulesBuildsBackByteForByte) {
  snv::FontWriter font({2026, 12, 18, 0, 0});
  // A hex escape takes in every hex digit that follows it, so the letter after \x7F must not be
  // one of a to f; `word` and `ref` both begin with a letter past f.
  std::string text = "[Axiome_1]\xFF\x7Fword = 'abc\xFF\x7Fref = R9\xFF";
  snv::FontWriter::AddComponent(font.Body(), snv::MakeChunkId("PREP"), snv::MakeTestUuid(1), "Regeln",
                                std::vector<uint8_t>(text.begin(), text.end()));
  std::vector<uint8_t> bytes = font.Bytes();
  // Built from iterators, so zero bytes in the font do not cut the string short.
  Write("foreign.snv", std::string(bytes.begin(), bytes.end()));
  tooltest::Result r = Run({kFontTool, "dump", "foreign.snv", "-o", "foreign.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The rules stand in the dump itself and not in a file of their own, so foreign.txt alone is
  // enough for the build that follows.
  EXPECT_NE(Read("foreign.txt").find("DATA rules <<END"), std::string::npos);
  r = Run({kFontTool, "build", "foreign.txt", "-o", "rebuilt.snv"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Both files are read in binary, so this compares every byte.
  EXPECT_EQ(Read("rebuilt.snv"), Read("foreign.snv"));
  // One warning for the literal 'abc without its closing quote and one for R9, which names no rule
  // of this source.
  EXPECT_EQ(Lines(r.err).size(), 2u) << r.err;
}

}  // namespace
