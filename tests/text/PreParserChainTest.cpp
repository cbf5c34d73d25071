/*
 * Sends one sentence through a MainBase and compares the units that PreParserBase passes on with
 * expected dump text. Speak builds the input unit, runs the chain with an in-memory trace and cuts
 * the EnginePreParserBase blocks out of it. WordUnit, BareUnit and Dump compose the expected text
 * in the trace's own layout, so a change of that layout breaks these tests just as a change of the
 * units does.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/chain/MainBase.h"
#include "engine/framework/Trace.h"
#include "tests/text/PreParserFixture.h"

// The whole chain with a font that holds only the test rule set: what
// PreParserBase hands to the parser, as its trace shows it.

namespace snv::test {
namespace {

int Accept(const uint8_t*, uint32_t, void*) { return 1; }

// The dumps that PreParserBase wrote, with text addresses blanked.
std::string PreParserDumps(const std::string& trace) {
  // The newline in front lets the head match only at the start of a line, and it is left out when
  // the block is cut. The block ends at a "}" without indentation; the inner braces have tabs
  // before them.
  static const std::string head = "\nEnginePreParserBase\n{\n";
  std::string out;
  for (size_t at = trace.find(head); at != std::string::npos; at = trace.find(head, at + 1)) {
    size_t end = trace.find("\n}\n", at + head.size());
    if (end == std::string::npos) break;
    out += trace.substr(at + 1, end + 3 - at - 1);
  }
  // The addresses differ between runs. The pattern stops at the first ")", so the length after the
  // address, as in "(P)(5)", is still compared.
  return std::regex_replace(out, std::regex("pointer \\([^)]*\\)"), "pointer (P)");
}

class PreParserChain : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.SetOutputCallback(&Accept, nullptr);
    FontWriter::AddComponent(body_, PreParserBase::ChunkIdPREP, MakeTestUuid(1), "Test", Bytes(TestRuleText()));
    ASSERT_EQ(engine_.LoadChunk(body_.Child(0)), 1);
  }
  void TearDown() override { TraceStop(); }

  std::string Speak(const std::string& text) {
    UnitWriter w;
    Stream units;
    rec::AddU16(w, rec::SysLanguage, 0x407);
    // The dumps list the records in another order than they are written here: MsgSentence comes
    // before SysLanguage.
    rec::AddOffsetLength(w, rec::MsgSentence, 0, static_cast<int32_t>(text.size()));
    AppendTextReference(w, text.c_str(), static_cast<uint32_t>(text.size()));
    w.FlushUnit(units);
    TraceStartInMemory(TraceLevelUnits, TraceUnits);
    EXPECT_EQ(engine_.Process(units.Data(), units.Length()), 1);
    std::string trace = TraceTake();
    TraceStop();
    return PreParserDumps(trace);
  }

  ChunkNode body_{BlankChunkId, true};
  MainBase engine_;
};

std::string WordUnit(int n, const std::string& records, const std::string& word) {
  return "\tUnit(" + std::to_string(n) + ")\n\t{\n\t\tINFO\n\t\t{\n" + records + "\t\t}\n\t\tDATA(" +
         std::to_string(TextReferenceSize) + ")\n\t\t{\n\t\t\tpointer (P)(" + std::to_string(word.size()) +
         ")->\n\t\t\t{\n\t\t\t\t" + word + "\n\t\t\t}\n\t\t}\n\t}\n";
}

std::string BareUnit(int n, const std::string& records) {
  return "\tUnit(" + std::to_string(n) + ")\n\t{\n\t\tINFO\n\t\t{\n" + records +
         "\t\t}\n\t\tDATA(0)\n\t\t{\n\t\t}\n\t}\n";
}

std::string Dump(const std::string& units) { return "EnginePreParserBase\n{\n" + units + "}\n"; }

// Has to be defined before FinishCall, whose initialiser reads it: constants of one file are
// initialised from top to bottom.
const std::string EndLine = "\t\t\tUnknown (00000035)\n";
// What the interpreter's closing MsgFinish call becomes.
const std::string FinishCall = Dump(BareUnit(0, "\t\t\tMsgFinish ()\n") + BareUnit(1, EndLine));

TEST_F(PreParserChain, HalloWeltWithFullStop) {
  EXPECT_EQ(Speak("Hallo Welt."),
            Dump(WordUnit(0,
                          "\t\t\tMsgSentence (Offset 0, Length 11)\n\t\t\tSysLanguage (LanguageID 0407)\n"
                          "\t\t\tMsgWord (Offset 0, Length 5)\n",
                          "Hallo") +
                 WordUnit(1, "\t\t\tMsgWord (Offset 6, Length 4)\n", "Welt") +
                 WordUnit(2, "\t\t\tMsgWord (Offset 10, Length 1)\n\t\t\tAudioSilence (Time 250)\n" + EndLine, ".")) +
                Dump(BareUnit(0, EndLine)) + FinishCall);
}

TEST_F(PreParserChain, HalloWeltWithoutFullStop) {
  // The sentence still ends with a "." unit, but that unit has no MsgWord, as the input holds no
  // such character, and no silence. The dump with nothing but the end record, seen after a written
  // full stop, does not appear either.
  EXPECT_EQ(Speak("Hallo Welt"),
            Dump(WordUnit(0,
                          "\t\t\tMsgSentence (Offset 0, Length 10)\n\t\t\tSysLanguage (LanguageID 0407)\n"
                          "\t\t\tMsgWord (Offset 0, Length 5)\n",
                          "Hallo") +
                 WordUnit(1, "\t\t\tMsgWord (Offset 6, Length 4)\n", "Welt") + WordUnit(2, EndLine, ".")) +
                FinishCall);
}

}  // namespace
}  // namespace snv::test
