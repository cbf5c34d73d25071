/*
 * Checks the text the engine's trace produces: hex dumps, text references, the dump of a unit
 * stream in the modules it passes, and what level and mask drop. Several tests trace into memory
 * and compare what TraceTake returns with literal text. Lines that hold an address are built at
 * run time with %p, since addresses differ between runs. Tracing is process-wide state, so a test
 * that starts it also stops it.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <regex>
#include <string>

#include "engine/chain/MainBase.h"
#include "engine/framework/Records.h"
#include "engine/framework/TextReference.h"
#include "engine/framework/Trace.h"

namespace snv {
namespace {

// TearDown runs even after a failed ASSERT, so a trace does not leak into the next test.
class TraceCapture : public ::testing::Test {
 protected:
  void SetUp() override { TraceStartInMemory(TraceLevelFull); }
  void TearDown() override { TraceStop(); }
};

TEST(HexDump, SixteenBytesPerLineWithOffsetsAndCharacters) {
  // Of the 19 bytes, 16 fill the first line. The second pads its 13 missing places with two dots
  // in the hex part and a blank in the text part, while unprintable bytes such as 7F show as a
  // dot.
  std::string bytes = "Hallo Welt.\x01\x02\x7F\xFFZ ab";
  EXPECT_EQ(HexDumpText("\t", bytes.data(), bytes.size()),
            "\t00000000  48 61 6c 6c 6f 20 57 65 6c 74 2e 01 02 7f ff 5a  [Hallo Welt.....Z]\n"
            "\t00000010  20 61 62 .. .. .. .. .. .. .. .. .. .. .. .. ..  [ ab             ]\n");
  EXPECT_EQ(HexDumpText(nullptr, "", 0), "");
}

TEST_F(TraceCapture, TextDataShowsEachReferenceAndBreaksLongLines) {
  std::string text = "Erste Zeile\nzweite";
  // The total is 210 + 5 = 215 bytes. The line breaks at the blank, which stays at the end of the
  // first part.
  std::string longLine(210, 'a');
  longLine += " rest";
  UnitWriter w;
  AppendTextReference(w, text.c_str(), static_cast<uint32_t>(text.size()));
  AppendTextReference(w, longLine.c_str(), static_cast<uint32_t>(longLine.size()));
  InterpreterBase module(nullptr);
  module.DumpData(w.DataStream().Data(), w.DataStream().Length());
  char first[64], second[64];
  std::snprintf(first, sizeof first, "\t\t\tpointer (%p)(%u)->\n", static_cast<const void*>(text.c_str()), 18u);
  std::snprintf(second, sizeof second, "\t\t\tpointer (%p)(%u)->\n", static_cast<const void*>(longLine.c_str()),
                215u);
  EXPECT_EQ(TraceTake(), std::string(first) + "\t\t\t{\n\t\t\t\tErste Zeile\n\t\t\t\tzweite\n\t\t\t}\n" + second +
                             "\t\t\t{\n\t\t\t\t" + std::string(210, 'a') + " \n\t\t\t\trest\n\t\t\t}\n");
}

TEST_F(TraceCapture, UnitStreamDumpHasItsShapeInEveryModuleInChainOrder) {
  MainBase engine;
  std::string text = "Guten Tag.";
  UnitWriter w;
  Stream units;
  rec::AddOffsetLength(w, rec::MsgSentence, 0, 10);
  AppendTextReference(w, text.c_str(), static_cast<uint32_t>(text.size()));
  w.FlushUnit(units);
  rec::AddEmpty(w, rec::MsgFinish);
  w.FlushUnit(units);
  // Drops what was traced so far, so that MainBase's dump starts at position 0 of the next text
  // taken.
  TraceTake();
  ASSERT_TRUE(engine.Process(units.Data(), units.Length()));
  std::string trace = TraceTake();

  char pointer[64];
  std::snprintf(pointer, sizeof pointer, "\t\t\tpointer (%p)(10)->\n", static_cast<const void*>(text.c_str()));
  std::string mainDump = std::string("\nEngineMainBase\n{\n") +
                         "\tUnit(0)\n\t{\n\t\tINFO\n\t\t{\n\t\t\tMsgSentence (Offset 0, Length 10)\n\t\t}\n"
                         "\t\tDATA(" + std::to_string(TextReferenceSize) + ")\n\t\t{\n" + pointer +
                         "\t\t\t{\n\t\t\t\tGuten Tag.\n\t\t\t}\n\t\t}\n\t}\n"
                         "\tUnit(1)\n\t{\n\t\tINFO\n\t\t{\n\t\t\tMsgFinish ()\n\t\t}\n\t\tDATA(0)\n\t\t{\n\t\t}\n\t}\n"
                         "}\n";
  EXPECT_EQ(trace.substr(0, mainDump.size()), mainDump);

  std::vector<std::string> dumped;
  std::regex header("\nEngine(\\w+)\n\\{\n");
  for (auto it = std::sregex_iterator(trace.begin(), trace.end(), header); it != std::sregex_iterator(); ++it)
    dumped.push_back((*it)[1]);
  // The interpreter sends twice: the units, then its MsgFinish. Each holds
  // a MsgFinish, which AudioFXBase sends on in a unit of its own after the
  // rest.
  const std::vector<std::string> downstream = {"InterpreterBase", "TextFXBase",     "PreParserBase",
                                               "ParserBase",      "PhonFXBase",     "IntonationBase",
                                               "Phon2MSegBase",   "MSeg2AudioBase", "AudioFXBase",
                                               "AudioOutBase",    "AudioFXBase",    "AudioOutBase"};
  // MainBase dumps the stream once, then the twelve names above follow twice, once for each send
  // of the interpreter: 25 entries.
  std::vector<std::string> expected = {"MainBase"};
  expected.insert(expected.end(), downstream.begin(), downstream.end());
  expected.insert(expected.end(), downstream.begin(), downstream.end());
  EXPECT_EQ(dumped, expected);
}

// A module whose dump parts count how often they are asked.
class CountingModule : public Base {
 public:
  CountingModule() : Base(nullptr) {}
  void DumpState() override { ++asked; }
  void DumpData(const uint8_t*, uint32_t) override { ++asked; }
  int Process(const uint8_t*, uint32_t) override { return 1; }
  int asked = 0;
};

// A trace at a level or mask that drops the units formats none of them.
TEST(TraceLevels, UnitsATraceDropsAreNeverFormatted) {
  UnitWriter w;
  Stream units;
  rec::AddOffsetLength(w, rec::MsgWord, 0, 5);
  w.AppendData("Hallo", 5);
  w.FlushUnit(units);
  struct Case {
    const char* what;
    int level;
    uint32_t mask;
    int asked;
  };
  // The counter adds up both dump parts, so one kept unit gives 2. The overrides write nothing, so
  // the text in that case comes from Dump itself.
  const Case cases[] = {
      {"level 0", 0, TraceAll, 0},
      {"fonts only", TraceLevelFull, TraceFonts, 0},
      {"units kept", TraceLevelUnits, TraceUnits, 2},
  };
  for (const Case& c : cases) {
    TraceStartInMemory(c.level, c.mask);
    CountingModule module;
    module.Dump(units.Data(), units.Length());
    EXPECT_EQ(module.asked, c.asked) << c.what;
    EXPECT_EQ(TraceTake().empty(), c.asked == 0) << c.what;
    TraceStop();
  }
}

TEST_F(TraceCapture, NothingIsWrittenBelowTheLevelOrOutsideTheMask) {
  // Replaces the fixture's trace. With level 1 and one category, the first line fails on 2 > 1 and
  // the second on its category.
  TraceStartInMemory(1, TraceUnits);
  Trace(TraceUnits, 2, nullptr, "too detailed\n");
  Trace(TraceFonts, 1, nullptr, "other category\n");
  Trace(TraceUnits, 1, "> ", "kept %d\n", 1);
  EXPECT_EQ(TraceTake(), "> kept 1\n");
  // TearDown stops the trace a second time, so TraceStop has to bear a call with none running.
  TraceStop();
  EXPECT_FALSE(TraceOn());
  Trace(TraceAll, 0, nullptr, "off\n");
  EXPECT_EQ(TraceTake(), "");
}

// A trace into a file the caller keeps open: what fails to reach it is
// reported when the trace stops, and the file stays open.
TEST(TraceFile, AWriteThatFailsIsReportedAtTheStop) {
  struct Case {
    const char* path;
    bool written;
  };
  // /dev/full can be opened but fails writes for lack of space. A short line may wait in the stdio
  // buffer, so the result of TraceStop is where the failure has to show.
  for (const Case& c : {Case{"/dev/null", true}, Case{"/dev/full", false}}) {
    std::FILE* file = std::fopen(c.path, "w");
    ASSERT_NE(file, nullptr) << c.path;
    TraceStartInto(file, TraceLevelFull);
    Trace(TraceAll, 1, nullptr, "a line\n");
    EXPECT_EQ(TraceStop(), c.written) << c.path;
    EXPECT_EQ(std::fclose(file), 0) << c.path;
  }
}

// SONVEL_TRACE naming a file that cannot be written is told on the debugger
// output (standard error here) instead of passing without a word.
TEST(TraceFile, AnUnwritableEnvironmentTraceIsReported) {
  std::string errors = testing::TempDir() + "/sonvel-trace-errors.txt";
  // The redirected stderr and the changed environment stay in the child process, so the test
  // program keeps its own.
  pid_t child = fork();
  if (child == 0) {
    if (std::freopen(errors.c_str(), "w", stderr) == nullptr) _exit(2);
    setenv("SONVEL_TRACE", "/missing/trace.txt", 1);
    TraceFromEnvironment();
    // _exit skips exit handlers and the flushing of stdio buffers copied from the parent. Code 2
    // means a failed redirection, 1 a trace that is on, 0 the expected outcome.
    _exit(TraceOn() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::FILE* file = std::fopen(errors.c_str(), "r");
  ASSERT_NE(file, nullptr);
  char line[256] = {};
  EXPECT_NE(std::fgets(line, sizeof line, file), nullptr);
  std::fclose(file);
  std::remove(errors.c_str());
  EXPECT_STREQ(line, "SONVEL_TRACE: /missing/trace.txt cannot be written; the engine traces nothing\n");
}

}  // namespace
}  // namespace snv
