/*
 * Runs IntonationBase on small hand-made calls and compares the records it sends on with the
 * expected trace lines. Each test normally loads a table set through a chunk, builds a Call unit
 * by unit, and reads back what the recording module after it received. The tests without a data
 * set skip the loading and so exercise the built-in accents and contours. The table set is
 * deliberately tiny, with distinct keys and parameters, so that every number in an expected line
 * points to the record it came from. The last tests cover what a load accepts and how held sets
 * are switched and released.
 */
#include "engine/prosody/IntonationBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/FontWriter.h"
#include "engine/framework/Status.h"
#include "engine/prosody/IntonationTables.h"
#include "tests/prosody/IntonationUnits.h"
#include "tests/text/InterpreterTestModules.h"

namespace snv {
namespace {

using intonationtest::Call;
using texttest::RecordingModule;
using texttest::SeenUnit;

// ---- A small data set ----
//
//   boundary tones  10 "L-L%", 11 "H-H%"
//   accents         20 "H*", 21 "L+H*", 22 "!H*", 23 "H" (no label)
//   AP types        30: default H*, candidates L+H* !H*, fixed, boundary L-L%, parameters 100 50
//                   31: default !H*, no candidates, fixed, boundary H-H%, parameters 200 60
//   IP types        40: parameters 0..7, rows [AP30] [AP30 AP31]
//                   41: parameters 10..17, rows [AP31]
//   sentence types  50 (also key 1): rows [IP40] [IP40 IP41]

template <typename RecordType>
RecordType Record(std::vector<uint8_t> keys, const char* name) {
  // Puts the keys into the leading key slots and copies the name without its terminator. The
  // caller must keep both within the record's arrays, as neither size is checked here.
  RecordType r;
  for (size_t i = 0; i < keys.size(); ++i) r.keys[i] = keys[i];
  std::memcpy(r.name.data(), name, std::strlen(name));
  return r;
}

// Row n is the one for a phrase group of n members, so the rows are numbered from 1 and the order
// of the list decides which count each one serves. Every byte not given stays RowAbsent, which is
// how a short row shows its end and a missing row its absence.
PositionRows Rows(std::initializer_list<std::vector<uint8_t>> rows, uint8_t repeatStart = 0,
                  uint8_t repeatEnd = 0) {
  PositionRows out;
  out.bytes.fill(RowAbsent);
  int count = 1;
  for (const std::vector<uint8_t>& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) out.bytes[PositionRows::RowStart(count) + i] = row[i];
    ++count;
  }
  out.repeatStart = repeatStart;
  out.repeatEnd = repeatEnd;
  return out;
}

// The accent, candidate and boundary arguments are indexes into the tables, not keys:
// defaultAccent 2 means the third accent, "!H*" with key 22. With fixed at 1 the first candidate
// is taken for every accent, which makes the expected tones predictable. A test that wants varying
// candidates sets fixed to 0 itself.
APTypeRecord APType(uint8_t key, uint8_t defaultAccent, std::vector<uint8_t> candidates, uint8_t boundary,
                    uint16_t p1, uint16_t p2) {
  auto r = Record<APTypeRecord>({key}, "AP");
  r.defaultAccent = defaultAccent;
  r.candidates = std::move(candidates);
  r.fixed = 1;
  r.boundaryIndex = boundary;
  r.parameter1 = p1;
  r.parameter2 = p2;
  return r;
}

// The eight parameters are consecutive, so a value in a trace line tells which parameter was
// printed there: with firstParameter 10, a 13 is parameter 3. The row entries are indexes into
// apTypes.
IPTypeRecord IPType(uint8_t key, int16_t firstParameter, const PositionRows& rows) {
  auto r = Record<IPTypeRecord>({key}, "IP");
  for (int i = 0; i < 8; ++i) r.parameters[static_cast<size_t>(i)] = static_cast<int16_t>(firstParameter + i);
  r.rows = rows;
  return r;
}

// The row entries are indexes into ipTypes. Of several keys, the first is the one written to the
// output, while the others only select the record.
SentenceTypeRecord SentenceType(std::vector<uint8_t> keys, const PositionRows& rows) {
  auto r = Record<SentenceTypeRecord>(std::move(keys), "Satz");
  r.rows = rows;
  return r;
}

// The order inside each table matters, because the rows and AP types refer to their targets by
// position. Putting a record in front of another changes what existing indexes mean, and also
// which record an unknown key falls back to.
IntonationTables TestTables() {
  IntonationTables t;
  t.boundaryTones = {Record<BoundaryToneRecord>({10}, "L-L%"), Record<BoundaryToneRecord>({11}, "H-H%")};
  t.accents = {Record<AccentRecord>({20}, "H*"), Record<AccentRecord>({21}, "L+H*"),
               Record<AccentRecord>({22}, "!H*"), Record<AccentRecord>({23}, "H")};
  t.apTypes = {APType(30, 0, {1, 2}, 0, 100, 50), APType(31, 2, {}, 1, 200, 60)};
  t.ipTypes = {IPType(40, 0, Rows({{0}, {0, 1}})), IPType(41, 10, Rows({{1}}))};
  t.sentenceTypes = {SentenceType({50, 1}, Rows({{0}, {0, 1}}))};
  return t;
}

// Serialises the tables to the bytes a DATA chunk carries. The result is unwrapped at once, so the
// tables handed in must be ones that can be written.
std::vector<uint8_t> Data(const IntonationTables& tables) { return WriteIntonationTables(tables).value(); }

// The trace lines of what a unit carries, without their line feeds (and
// without the address a bookmark's line shows).
std::vector<std::string> Lines(const SeenUnit& unit) {
  // Each line is expected to end in a line feed, since its last character is dropped without a
  // look at it. Bookmark lines are cut to their name because the address in them differs from run
  // to run.
  std::vector<std::string> out;
  for (const std::string& line : unit.records)
    out.push_back(line.starts_with("MsgBookMark") ? "MsgBookMark" : line.substr(0, line.size() - 1));
  return out;
}

using Lines_ = std::vector<std::string>;

const std::string AccentLH = "VMTone (ToBI: 0x20a0 L+H*)";
const std::string AccentDownH = "VMTone (ToBI: 0x02a0 !H*)";
// The line shows the parameters in the order 2, 4, 5, 6, 7, 0, 3, 1. With IPType(40, 0, ...) each
// value equals its own index, and IP41 shows the same order raised by 10.
const std::string IP40 = "VMDefineIP (2)(4,5)(6,7)(0,3,1)";
const std::string IP41 = "VMDefineIP (12)(14,15)(16,17)(10,13,11)";

// Holds the module under test and a recorder chained behind it. The helpers build on each other:
// Run gives the raw units, RunLines their trace lines, and Tones only the tone lines among those.
class IntonationTest : public ::testing::Test {
 protected:
  // A fatal assertion ends only this helper, not the test that called it. After a failed load the
  // test therefore goes on, and its later mismatches follow from that first failure.
  void UseTables(const IntonationTables& tables) { ASSERT_EQ(Load(tables, MakeTestUuid(1)), 1); }
  // Wraps the tables in a component chunk under a blank root and offers that child to the module.
  // The root is gone when this returns, while the tests process calls later, so nothing the module
  // keeps may point into the chunk.
  int Load(const IntonationTables& tables, const Uuid& uuid, const char* iver = "1000") {
    ChunkNode root(BlankChunkId, true);
    FontWriter::AddComponent(root, IntonationBase::ChunkIdINTO, uuid, "Intonation", Data(tables), iver);
    return intonation_.LoadChunk(root.FirstChild());
  }
  // Clears the recorder first, so exactly one recorded call proves that the whole input went on in
  // a single send. If nothing arrived it returns no units, and callers that index the result need
  // a size check of their own.
  std::vector<SeenUnit> Run(const Call& call) {
    next_.calls.clear();
    EXPECT_EQ(intonation_.Process(call.Units(), call.Length()), 1);
    EXPECT_EQ(next_.calls.size(), 1u);
    return next_.calls.empty() ? std::vector<SeenUnit>{} : next_.calls.back();
  }
  std::vector<Lines_> RunLines(const Call& call) {
    std::vector<Lines_> out;
    for (const SeenUnit& unit : Run(call)) out.push_back(Lines(unit));
    return out;
  }
  // The VMTone lines of every unit, in order.
  std::vector<std::string> Tones(const Call& call) {
    // Boundary tones are VMTone lines too, so a test that counts accents here must leave the
    // second byte of its PCAP records at zero.
    std::vector<std::string> tones;
    for (const Lines_& unit : RunLines(call))
      for (const std::string& line : unit)
        if (line.starts_with("VMTone")) tones.push_back(line);
    return tones;
  }

  // The recorder takes the address of intonation_, so it must stay declared after it: members are
  // constructed in this order and destroyed in the reverse one.
  IntonationBase intonation_{nullptr};
  RecordingModule next_{&intonation_};
};

// ---- Selection by the data set ----

TEST_F(IntonationTest, TwoIPsTakeTheirTypesByPositionAndEndOnTheirLastWords) {
  UseTables(TestTables());
  Call call;
  call.Word({{rec::PCWORD, 1}, {rec::PCIP, 1}, {rec::PCAP, 1}, {rec::PCRP, 1}, {rec::PCSentence, 1}})
      .Word({{rec::PCWORD, 1}})
      .Word({{rec::PCWORD, 1}, {rec::PCIP, 1}, {rec::PCAP, 1}, {rec::PCRP, 1}})
      .Word({{rec::PCWORD, 1}});
  // Row 2 of the sentence type: IP40 then IP41; their one-AP rows give AP30
  // and AP31; two accented words per phrase take AP30's first candidate and
  // AP31's default.
  EXPECT_EQ(RunLines(call),
            (std::vector<Lines_>{
                {"PCSentence (Info 00000032)", "PCAccent (Info 00000015)", AccentLH},
                {"PCAccent (Info 00000015)", AccentLH, "PCRP (Info 00000001)", "PCAP (Info 0000001E)",
                 "VMDefineAP (100)(50)", "PCIP (Info 00000028)", IP40},
                {"PCAccent (Info 00000016)", AccentDownH},
                {"PCAccent (Info 00000016)", AccentDownH, "PCRP (Info 00000001)", "PCAP (Info 0000001F)",
                 "VMDefineAP (200)(60)", "PCIP (Info 00000029)", IP41},
            }));
}

// The first word has no phrase records, so the phrase that began with the bookmark is still open
// and closes on the last word. There is only this one IP, hence row 1 of the sentence type: IP40
// with AP30.
TEST_F(IntonationTest, ABookmarkFirstCarriesTheFirstPhraseOntoTheLastWord) {
  UseTables(TestTables());
  Call call;
  call.Bookmark().Word({{rec::PCWORD, 1}}).Word({{rec::PCWORD, 1}});
  EXPECT_EQ(RunLines(call), (std::vector<Lines_>{
                                {"MsgBookMark"},
                                {"PCAccent (Info 00000015)", AccentLH},
                                {"PCAccent (Info 00000015)", AccentLH, "PCRP (Info 00000001)",
                                 "PCAP (Info 0000001E)", "VMDefineAP (100)(50)", "PCIP (Info 00000028)", IP40},
                            }));
}

TEST_F(IntonationTest, ABookmarkFirstBeforeAWordWithPhraseRecordsTakesTheFirstPositions) {
  UseTables(TestTables());
  Call call;
  call.Bookmark().Word({{rec::PCWORD, 1}, {rec::PCIP, 1}, {rec::PCAP, 1}, {rec::PCRP, 1}}).Word({{rec::PCWORD, 1}});
  // The bookmark's IP takes IP40, so the word's IP is the second of the row:
  // IP41 with AP31. The bookmark keeps its marks and writes nothing.
  EXPECT_EQ(RunLines(call), (std::vector<Lines_>{
                                {"MsgBookMark"},
                                {"PCAccent (Info 00000016)", AccentDownH},
                                {"PCAccent (Info 00000016)", AccentDownH, "PCRP (Info 00000001)",
                                 "PCAP (Info 0000001F)", "VMDefineAP (200)(60)", "PCIP (Info 00000029)", IP41},
                            }));
}

TEST_F(IntonationTest, NoMoreAccentOnTheSecondWordSilencesTheRestOfItsIP) {
  UseTables(TestTables());
  Call call;
  // The second IP starts on the fifth word, which is where accents must come back. The word
  // carrying PCNoMoreAccent loses its own accent as well.
  call.Word({{rec::PCWORD, 1}, {rec::PCIP, 1}, {rec::PCAP, 1}})
      .Word({{rec::PCWORD, 1}, {rec::PCNoMoreAccent, 0}})
      .Word({{rec::PCWORD, 1}})
      .Word({{rec::PCWORD, 1}})
      .Word({{rec::PCWORD, 1}, {rec::PCIP, 1}, {rec::PCAP, 1}})
      .Word({{rec::PCWORD, 1}})
      .Word({{rec::PCWORD, 1}})
      .Word({{rec::PCWORD, 1}});
  std::vector<bool> accented;
  // Looking at the first line is enough here because no word carries a sentence record, which
  // would be written ahead of the accent.
  for (const Lines_& unit : RunLines(call))
    accented.push_back(!unit.empty() && unit[0].starts_with("PCAccent"));
  EXPECT_EQ(accented, (std::vector<bool>{true, false, false, false, true, true, true, true}));
}

TEST_F(IntonationTest, BoundaryTonesComeFromTheAPTypeOrTheirKey) {
  UseTables(TestTables());
  Call chosen;
  chosen.Word({{rec::PCIP, 1}, {rec::PCAP, 0x0101}});
  // The second byte of PCAP asks for a boundary tone. With 1 it is the AP type's own: 0x0A1E is
  // key 10 ("L-L%") above AP type 30. The PCAP line then comes before PCRP, whereas without a
  // boundary tone it follows it. No accent appears because the word has no PCWORD record.
  EXPECT_EQ(RunLines(chosen), (std::vector<Lines_>{{"PCAP (Info 00000A1E)", "VMTone (ToBI: 0x2940 L-L%)",
                                                     "PCRP (Info 00000001)", "VMDefineAP (100)(50)",
                                                     "PCIP (Info 00000028)", IP40}}));
  Call keyed;
  // 0x0B is 11, the key of "H-H%", and it overrides the "L-L%" of AP30. The low byte still becomes
  // 0x1E, so the type choice is not affected by the tone asked for.
  keyed.Word({{rec::PCIP, 1}, {rec::PCAP, 0x0B01}});
  EXPECT_EQ(RunLines(keyed)[0][0], "PCAP (Info 00000B1E)");
  EXPECT_EQ(RunLines(keyed)[0][1], "VMTone (ToBI: 0x18c0 H-H%)");
}

TEST_F(IntonationTest, TypeKeysSelectTheirRecordsAndUnknownKeysTheFirst) {
  UseTables(TestTables());
  Call call;
  // Explicit keys win over the positions in the rows: 41 and 31 come out as 0x29 and 0x1F although
  // the rows would start with IP40 and AP30. Key 99, 0x63 in the trace, matches no record in any
  // table.
  call.Word({{rec::PCAccent, 22}, {rec::PCIP, 41}, {rec::PCAP, 31}})
      .Word({{rec::PCAccent, 99}, {rec::PCIP, 99}, {rec::PCAP, 99}, {rec::PCRP, 7}});
  EXPECT_EQ(RunLines(call),
            (std::vector<Lines_>{
                // The PCAccent records of the input pass as they are.
                {"PCAccent (Info 00000016)", "PCAccent (Info 00000016)", AccentDownH, "PCRP (Info 00000001)",
                 "PCAP (Info 0000001F)", "VMDefineAP (200)(60)", "PCIP (Info 00000029)", IP41},
                // An unknown key takes the first record: an accent mark
                // becomes its type value, a phrase mark keeps its key.
                {"PCAccent (Info 00000063)", "PCAccent (Info 00000014)", "VMTone (ToBI: 0x00a0 H*)",
                 "PCRP (Info 00000007)",
                 "PCAP (Info 00000063)", "VMDefineAP (100)(50)", "PCIP (Info 00000063)", IP40},
            }));
}

TEST_F(IntonationTest, ALabelTheSyntaxRejectsWritesNoTone) {
  UseTables(TestTables());
  Call call;
  call.Word({{rec::PCAccent, 23}});
  // Key 23 is 0x17, and its label "H" yields no tone code. Only the VMTone line is missing; the
  // accent record and all phrase records are written as usual.
  EXPECT_EQ(RunLines(call), (std::vector<Lines_>{{"PCAccent (Info 00000017)", "PCAccent (Info 00000017)",
                                                  "PCRP (Info 00000001)", "PCAP (Info 0000001E)",
                                                  "VMDefineAP (100)(50)", "PCIP (Info 00000028)", IP40}}));
}

TEST_F(IntonationTest, EmptyTablesLeaveTheMarksAndWriteNoContours) {
  UseTables(IntonationTables{});
  Call call;
  call.Word({{rec::PCWORD, 1}, {rec::PCAP, 0x0101}, {rec::PCSentence, 3}});
  // With nothing to look up, the marks keep the values they came with, and there are no VMTone,
  // VMDefineAP or VMDefineIP lines. Even the boundary request in 0x0101 stays as it is.
  EXPECT_EQ(RunLines(call), (std::vector<Lines_>{{"PCSentence (Info 00000003)", "PCAccent (Info 00000001)",
                                                  "PCAP (Info 00000101)", "PCRP (Info 00000001)",
                                                  "PCIP (Info 00000001)"}}));
}

TEST_F(IntonationTest, ASentenceTypeWithoutRowsUsesThePreviousIPTypeAgain) {
  IntonationTables tables = TestTables();
  tables.sentenceTypes = {SentenceType({1}, Rows({}))};
  // IP41 is moved to the front, so "the first record" and "the record with the lowest key" give
  // different answers and the test can tell them apart.
  tables.ipTypes = {IPType(41, 10, Rows({{1}})), IPType(40, 0, Rows({{0}}))};
  UseTables(tables);
  Call call;
  call.Word({{rec::PCIP, 1}}).Word({{rec::PCIP, 1}}).Word({{rec::PCIP, 1}});
  // The first IP takes the first record; the others repeat it.
  for (const Lines_& unit : RunLines(call)) {
    // The five lines are PCRP, PCAP, VMDefineAP, PCIP and VMDefineIP, so index 3 is the IP mark.
    // 0x29 is 41.
    ASSERT_EQ(unit.size(), 5u);
    EXPECT_EQ(unit[3], "PCIP (Info 00000029)");
  }
}

TEST_F(IntonationTest, APositionBeyondItsRowTakesTheRowsLastEntry) {
  IntonationTables tables = TestTables();
  // One entry in row 1, a stretch reaching past it, and three IPs.
  tables.sentenceTypes = {SentenceType({1}, Rows({{1}}, 0, 1))};
  UseTables(tables);
  Call call;
  call.Word({{rec::PCIP, 1}}).Word({{rec::PCIP, 1}}).Word({{rec::PCIP, 1}});
  for (const Lines_& unit : RunLines(call)) {
    ASSERT_EQ(unit.size(), 5u);
    EXPECT_EQ(unit[3], "PCIP (Info 00000029)");
  }
}

TEST_F(IntonationTest, RandomCandidatesAreCandidatesAndRepeatForTheSameInput) {
  IntonationTables tables = TestTables();
  // Clearing fixed frees the choice among the candidates 1 and 2, "L+H*" and "!H*". The default
  // "H*" must not turn up, and a second run over the same call must choose the same sequence.
  tables.apTypes[0].fixed = 0;
  UseTables(tables);
  Call call;
  call.Word({{rec::PCWORD, 1}, {rec::PCIP, 1}, {rec::PCAP, 1}});
  for (int i = 0; i < 7; ++i) call.Word({{rec::PCWORD, 1}});
  const std::vector<std::string> first = Tones(call);
  ASSERT_EQ(first.size(), 8u);
  for (const std::string& tone : first) EXPECT_TRUE(tone == AccentLH || tone == AccentDownH) << tone;
  EXPECT_EQ(Tones(call), first);
}

// ---- The records around the decisions ----

TEST_F(IntonationTest, TheParsersPhraseRecordsKeepOnlyTheirUpperBytesOnWords) {
  UseTables(TestTables());
  Call call;
  // The lowest byte of each phrase mark is cleared and the bytes above it pass, as with 0x5601
  // becoming 0x5600. The marks decided by the module follow as separate records.
  call.Word({{rec::PCWORD, 0x12340000}, {rec::PCIP, 0x5601}, {rec::PCAP, 0x780001}, {rec::PCRP, 0x9A01},
             {rec::PCAccent, 0}})
      .Word({{rec::PCWORD, 0x0100}, {rec::PCIP, 0xFF}, {rec::PCAP, 0xFFFF}, {static_cast<rec::Kind>(200), 0}})
      .Bookmark({{rec::PCWORD, 0x12340101}, {rec::PCIP, 0x5601}, {rec::PCSentence, 1}});
  const std::vector<Lines_> out = RunLines(call);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], (Lines_{"PCWORD (Info 12340000)", "PCIP (Info 00005600)", "PCAP (Info 00780000)",
                            "PCRP (Info 00009A00)", "PCAccent (Info 00000000)", "PCRP (Info 00000001)",
                            "PCAP (Info 0000001E)", "VMDefineAP (100)(50)", "PCIP (Info 00000028)", IP40}));
  // A function word (accent byte without an accent) is marked as such.
  EXPECT_EQ(out[1][0], "PCFunctional ()");
  // The unknown kind 200 (0xc8) passes through. It stands directly after PCFunctional, so the PCIP
  // of 0xFF and the PCAP of 0xFFFF leave no record behind.
  EXPECT_EQ(out[1][1], "Unknown (000000c8)");
  // On a unit without phonemes the parser's word, IP and sentence marks are dropped whole, upper
  // bytes included.
  EXPECT_EQ(out[2], (Lines_{"MsgBookMark"}));
}

TEST_F(IntonationTest, TextReferencesAreNoWords) {
  UseTables(TestTables());
  Call call;
  call.Word({}).Unanalysed();
  std::vector<SeenUnit> out = Run(call);
  ASSERT_EQ(out.size(), 2u);
  // The unanalysed word gets no decisions; the phrase ends on the word.
  EXPECT_EQ(Lines(out[0]).back(), IP40);
  EXPECT_EQ(Lines(out[1]), Lines_{});
  EXPECT_TRUE(out[1].hasText);
  EXPECT_EQ(out[1].text, "Xy");
}

// ---- Without a data set ----

TEST_F(IntonationTest, WithoutDataTheAccentsFollowTheBuiltInCycleEveryCall) {
  Call call;
  for (int i = 0; i < 5; ++i) call.Word({{rec::PCWORD, 1}});
  const std::vector<std::string> cycle = {AccentLH, AccentLH, AccentLH, AccentDownH, AccentLH};
  EXPECT_EQ(Tones(call), cycle);
  // The second run must give the same tones from the start, so the place in the cycle may not
  // carry over from one call to the next.
  EXPECT_EQ(Tones(call), cycle);
}

TEST_F(IntonationTest, WithoutDataPhrasesGetTheBuiltInContours) {
  Call call;
  call.Bookmark()
      .Word({{rec::PCWORD, 0x0100}, {rec::PCSentence, 2}})
      .Word({{rec::PCWORD, 0}, {rec::PCAP, 0x0301}, {rec::PCNoMoreAccent, 0}});
  // The second word opens a new AP, so the first AP closes on the first word while the IP runs on
  // to the end. Boundary key 3 gives "L-H%" even without tables. Neither word gets an accent, the
  // first being a function word and the second having an accent byte of zero.
  EXPECT_EQ(RunLines(call),
            (std::vector<Lines_>{
                {"MsgBookMark"},
                {"PCFunctional ()", "PCRP (Info 00000001)", "PCAP (Info 00000001)", "VMDefineAP (150)(67)"},
                {"PCNoMoreAccent ()", "PCAP (Info 00000301)", "VMTone (ToBI: 0x28c0 L-H%)", "PCRP (Info 00000001)",
                 "VMDefineAP (150)(67)", "PCIP (Info 00000001)", "VMDefineIP (-15)(-25,-39)(51,27)(-45,-15,35)"},
            }));
}

// ---- The call and the chain ----

TEST_F(IntonationTest, ACallWithoutUnitsPassesAsItCame) {
  const uint8_t nothing[3] = {0xFF, 0xFF, 0xFF};  // not even one unit fits
  EXPECT_EQ(intonation_.Process(nothing, sizeof nothing), 1);
  // This compares addresses, not contents: the caller's own buffer is passed along instead of a
  // copy.
  EXPECT_EQ(intonation_.LastData(), nothing);
  EXPECT_EQ(intonation_.LastLength(), sizeof nothing);
}

TEST_F(IntonationTest, AFailingSendFailsTheCall) {
  next_.answer = 0;
  Call call;
  call.Word({{rec::PCWORD, 1}});
  EXPECT_EQ(intonation_.Process(call.Units(), call.Length()), 0);
}

TEST_F(IntonationTest, DataSetsAreTakenOnlyWhole) {
  struct Case {
    const char* what;
    const char* iver;
    std::vector<uint8_t> data;
    int taken;
  };
  std::vector<uint8_t> cut = Data(TestTables());
  // One byte less at the end is the smallest possible cut, so a reader that checks only the start
  // of the data would not notice it.
  cut.pop_back();
  const Case cases[] = {
      {"interface 1000", "1000", Data(TestTables()), 1},
      {"no interface version", "", Data(TestTables()), 1},
      {"other interface version", "1001", Data(TestTables()), 0},
      {"empty data", "1000", {}, 0},
      {"tables cut short", "1000", cut, 0},
  };
  uint8_t id = 1;
  for (const Case& c : cases) {
    // A new module for each case makes HasTables tell about this load alone, not about a set taken
    // by an earlier case.
    IntonationBase module{nullptr};
    ChunkNode root(BlankChunkId, true);
    FontWriter::AddComponent(root, IntonationBase::ChunkIdINTO, MakeTestUuid(id++), "Intonation", c.data, c.iver);
    // The status is global and would otherwise still hold StatusBadData from the case before,
    // hiding a refusal that sets nothing.
    lastStatus = StatusOk;
    EXPECT_EQ(module.LoadChunk(root.FirstChild()), c.taken) << c.what;
    EXPECT_EQ(module.HasTables(), c.taken == 1) << c.what;
    if (c.taken == 0) {
      EXPECT_EQ(lastStatus, StatusBadData) << c.what;
    }
  }
  IntonationBase module{nullptr};
  // Built piece by piece in order to leave out the component name, which alone must be enough for
  // a refusal. The absent interface version is not the cause, as the table above has a case
  // without one that is taken.
  ChunkNode noName(IntonationBase::ChunkIdINTO, true);
  FontWriter::AddUuid(noName, ChunkIdUUID, MakeTestUuid(9));
  FontWriter::AddRawText(noName, ChunkIdVERS, "0100");
  FontWriter::AddBytes(noName, ChunkIdDATA, Data(TestTables()));
  EXPECT_EQ(module.LoadChunk(&noName), 0);
}

TEST_F(IntonationTest, DataSetsAreSelectedAndReleasedAlongTheRing) {
  IntonationTables other = TestTables();
  // Key 21 is relabelled so the tone reveals which set is in use: 0x20a0 for the first set, 0x00a0
  // for this one.
  other.accents[1] = Record<AccentRecord>({21}, "H*");
  ASSERT_EQ(Load(TestTables(), MakeTestUuid(1)), 1);
  ASSERT_EQ(Load(other, MakeTestUuid(2)), 1);
  CatalogueEntry first, second;
  first.uuid = MakeTestUuid(1);
  second.uuid = MakeTestUuid(2);
  // Here 2 means held but not current and 3 means current. The set loaded last is the current one.
  EXPECT_EQ(intonation_.QueryVoice(first), 2);
  EXPECT_EQ(intonation_.QueryVoice(second), 3);
  Call call;
  call.Word({{rec::PCWORD, 1}, {rec::PCIP, 1}, {rec::PCAP, 1}}).Word({{rec::PCWORD, 1}});
  EXPECT_EQ(Tones(call)[0], "VMTone (ToBI: 0x00a0 H*)");

  // A held set loaded again is made current, not copied.
  ASSERT_EQ(Load(TestTables(), MakeTestUuid(1)), 1);
  EXPECT_EQ(intonation_.Components().Count(), 2u);
  EXPECT_EQ(Tones(call)[0], AccentLH);

  // Releasing the current set makes the remaining one current, so its answer changes from 2 back
  // to 3. Releasing that one too leaves no tables, and the built-in accents return.
  EXPECT_EQ(intonation_.ReleaseVoice(first), 1);
  EXPECT_EQ(intonation_.QueryVoice(second), 3);
  EXPECT_EQ(Tones(call)[0], "VMTone (ToBI: 0x00a0 H*)");
  EXPECT_EQ(intonation_.ReleaseVoice(second), 1);
  EXPECT_FALSE(intonation_.HasTables());
  EXPECT_EQ(Tones(call)[0], AccentLH);  // the built-in cycle
}

}  // namespace
}  // namespace snv
