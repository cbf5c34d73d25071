/*
 * Tests the binary intonation tables against bytes laid out by hand, so that an error shared by
 * reader and writer cannot cancel itself out. The same bytes serve for reading, writing back and
 * cutting short. The remaining tests cover what is done with loaded tables: finding records,
 * reading position rows, walking along a row slot by slot, and drawing random numbers.
 */
#include "engine/prosody/IntonationTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "engine/prosody/IntonationSelection.h"

namespace snv {
namespace {

// One record of each table, written out byte by byte as the layout says.
std::vector<uint8_t> OneOfEach() {
  std::vector<uint8_t> b;
  // Appends the 21 bytes that begin a record: the keys padded with zeros to 5, then the name
  // padded to 16. The name must not be longer than 16 characters, or the memcpy would run past the
  // field.
  auto head = [&](std::vector<uint8_t> keys, const char* name) {
    keys.resize(5);
    b.insert(b.end(), keys.begin(), keys.end());
    char field[16] = {};
    std::memcpy(field, name, std::strlen(name));
    b.insert(b.end(), field, field + 16);
  };
  // A table opens with a one-byte record count, and the five tables follow one another in this
  // fixed order.
  b.push_back(1);  // boundary tones
  head({10, 12}, "L-L%");
  b.push_back(1);  // accents
  head({20}, "L+H*");
  b.push_back(1);  // AP types
  head({30}, "neutral");
  b.insert(b.end(), {0, 2, 0, 1, 1, 0, 0, 0, 0, 150, 0, 67, 0});  // default, n, 2 candidates, fixed, boundary, p1, p2
  b.push_back(1);  // IP types
  head({40}, "statement");
  // Low byte first: -15 is 0xFFF1 and is stored as F1 FF.
  for (int16_t p : {-15, -25, -39, 51, 27, -45, -15, 35}) {
    b.push_back(static_cast<uint8_t>(p & 0xFF));
    b.push_back(static_cast<uint8_t>((p >> 8) & 0xFF));
  }
  // The 15 row bytes, then the start and end of the repeated stretch. Rows 1 and 2 are present,
  // which gives the row level 2 expected below.
  b.insert(b.end(), {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 1, 1});
  b.push_back(1);  // sentence types
  head({50, 1}, "Aussage");
  b.insert(b.end(), {0, 255, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 2});
  return b;
}

TEST(IntonationTables, ReadsEveryFieldOfTheFiveTables) {
  const std::vector<uint8_t> bytes = OneOfEach();
  // Five count bytes, two plain records of 21, an AP record of 32 plus its 2 candidates, an IP
  // record of 21+16+17 = 54 and a sentence record of 21+17 = 38.
  ASSERT_EQ(bytes.size(), 5u + 21 + 21 + 32 + 2 + 54 + 38);
  IntonationTables t;
  ASSERT_TRUE(ReadIntonationTables(bytes.data(), bytes.size(), t));

  ASSERT_EQ(t.boundaryTones.size(), 1u);
  EXPECT_EQ(t.boundaryTones[0].Label(), "L-L%");
  EXPECT_EQ(t.boundaryTones[0].TypeValue(), 10);
  // 12 is the second key: a record matches on any of its keys, while TypeValue() gives the first.
  EXPECT_TRUE(t.boundaryTones[0].Matches(12));
  EXPECT_TRUE(t.boundaryTones[0].Matches(0));  // the unused keys are 0
  EXPECT_FALSE(t.boundaryTones[0].Matches(11));

  ASSERT_EQ(t.accents.size(), 1u);
  EXPECT_EQ(t.accents[0].Label(), "L+H*");

  ASSERT_EQ(t.apTypes.size(), 1u);
  const APTypeRecord& ap = t.apTypes[0];
  EXPECT_EQ(ap.Label(), "neutral");
  EXPECT_EQ(ap.defaultAccent, 0);
  EXPECT_EQ(ap.candidates, (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(ap.fixed, 1u);
  EXPECT_EQ(ap.boundaryIndex, 0);
  EXPECT_EQ(ap.parameter1, 150);
  EXPECT_EQ(ap.parameter2, 67);

  ASSERT_EQ(t.ipTypes.size(), 1u);
  const IPTypeRecord& ip = t.ipTypes[0];
  EXPECT_EQ(ip.parameters, (std::array<int16_t, 8>{-15, -25, -39, 51, 27, -45, -15, 35}));
  EXPECT_EQ(ip.rowLevel, 2);
  EXPECT_EQ(ip.rows.repeatStart, 1);
  EXPECT_EQ(ip.rows.repeatEnd, 1);

  ASSERT_EQ(t.sentenceTypes.size(), 1u);
  const SentenceTypeRecord& sentence = t.sentenceTypes[0];
  EXPECT_EQ(sentence.TypeValue(), 50);
  EXPECT_EQ(sentence.rowLevel, 3);  // row 2 is absent, row 3 is present
  EXPECT_EQ(sentence.rows.repeatEnd, 2);
}

TEST(IntonationTables, WritingGivesBackTheBytesRead) {
  const std::vector<uint8_t> bytes = OneOfEach();
  IntonationTables t;
  ASSERT_TRUE(ReadIntonationTables(bytes.data(), bytes.size(), t));
  // The writer returns an optional, so a refused write fails this comparison too.
  EXPECT_EQ(WriteIntonationTables(t), bytes);
}

TEST(IntonationTables, DataThatEndInsideATableAreNotRead) {
  const std::vector<uint8_t> bytes = OneOfEach();
  // Cuts the data at every length from 0 to one byte short, so that each field in turn is the one
  // missing.
  for (size_t size = 0; size < bytes.size(); ++size) {
    IntonationTables t;
    // A leftover record, to show that a failed read empties the tables instead of keeping what
    // they held.
    t.accents.resize(1);
    EXPECT_FALSE(ReadIntonationTables(bytes.data(), size, t)) << size << " bytes";
    EXPECT_TRUE(t.Empty()) << size << " bytes";
  }
  // Bytes after the fifth table are not read.
  std::vector<uint8_t> longer = bytes;
  longer.insert(longer.end(), {1, 2, 3});
  IntonationTables t;
  EXPECT_TRUE(ReadIntonationTables(longer.data(), longer.size(), t));
  EXPECT_EQ(t.sentenceTypes.size(), 1u);
}

TEST(IntonationTables, FiveEmptyTablesAreADataSet) {
  const uint8_t empty[5] = {};
  IntonationTables t;
  // Only the return value tells this valid empty set from a failed read, as the tables are empty
  // after both.
  EXPECT_TRUE(ReadIntonationTables(empty, sizeof empty, t));
  EXPECT_TRUE(t.Empty());
}

TEST(IntonationTables, TablesOrListsTooLongForTheirCountAreNotWritten) {
  IntonationTables tooMany;
  // 256 is the first size that does not fit the one-byte count; the same limit holds for the
  // candidates of an AP type below.
  tooMany.accents.resize(256);
  EXPECT_FALSE(WriteIntonationTables(tooMany).has_value());
  IntonationTables tooManyCandidates;
  tooManyCandidates.apTypes.resize(1);
  tooManyCandidates.apTypes[0].candidates.resize(256);
  EXPECT_FALSE(WriteIntonationTables(tooManyCandidates).has_value());
}

TEST(IntonationTables, LookupsFallBackToTheFirstRecord) {
  std::vector<AccentRecord> accents(2);
  accents[0].keys = {20, 0, 0, 0, 0};
  accents[1].keys = {21, 25, 0, 0, 0};
  // 25 is the second key of the second record. A value without a match, or an index past the end,
  // gives the first record, so null comes back only from an empty table.
  EXPECT_EQ(MatchingRecord(accents, 25), &accents[1]);
  EXPECT_EQ(MatchingRecord(accents, 99), &accents[0]);
  EXPECT_EQ(RecordAt(accents, 1), &accents[1]);
  EXPECT_EQ(RecordAt(accents, 2), &accents[0]);
  EXPECT_EQ(RecordAt(accents, 255), &accents[0]);
  const std::vector<AccentRecord> none;
  EXPECT_EQ(MatchingRecord(none, 20), nullptr);
  EXPECT_EQ(RecordAt(none, 0), nullptr);
}

// Packs the rows into the 15 bytes, row n in n bytes from its start. Entries not given stay
// absent. At most five rows fit, and a row must not be longer than its number or it would
// overwrite the next one.
PositionRows Rows(std::initializer_list<std::vector<uint8_t>> rows) {
  PositionRows out;
  out.bytes.fill(RowAbsent);
  int count = 1;
  for (const std::vector<uint8_t>& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) out.bytes[PositionRows::RowStart(count) + i] = row[i];
    ++count;
  }
  return out;
}

TEST(PositionRows, RowLevelIsTheLongestPresentRow) {
  EXPECT_EQ(Rows({}).RowLevel(), 0);
  EXPECT_EQ(Rows({{3}}).RowLevel(), 1);
  EXPECT_EQ(Rows({{3}, {3, 4}, {3, 4, 5}}).RowLevel(), 3);
  // Presence hangs on a row's first entry alone: rows 2 to 4 hold other values but start with
  // RowAbsent, so only row 5 counts.
  EXPECT_EQ(Rows({{RowAbsent}, {RowAbsent, 1}, {RowAbsent, 0, 0}, {RowAbsent, 0, 0, 0}, {0, 0, 0, 0, 0}}).RowLevel(),
            5);
}

TEST(PositionRows, APositionBeyondItsRowReadsTheRowsLastEntry) {
  const PositionRows rows = Rows({{7}, {1, 2}, {3, 4, 5}});
  EXPECT_EQ(rows.At(2, 0), 1);
  EXPECT_EQ(rows.At(2, 1), 2);
  // Row 2 has positions 0 and 1; position 2 is held at the last one and reads 2 again.
  EXPECT_EQ(rows.At(2, 2), 2);
  EXPECT_EQ(rows.At(1, 9), 7);
  EXPECT_EQ(rows.At(3, 2), 5);
}

struct AdvanceCase {
  const char* name;
  // The stretch includes both its ends, rows is the number of entries to walk, and slots is the
  // number of places to fill.
  int repeatStart, repeatEnd, rows, slots;
  std::vector<int> positions;  // the position of each slot in turn
};

void PrintTo(const AdvanceCase& c, std::ostream* os) { *os << c.name; }

// With 3 entries, 5 slots and the stretch 1..1, position 1 is used three times so that entry 2
// falls on the last slot. With the stretch 0..1 and 6 slots the walk leaves the stretch halfway,
// going from 0 straight to 2, for the same reason. Two slots for three entries simply take 0 and
// 1.
std::vector<AdvanceCase> AdvanceCases() {
  return {
      {"AsManySlotsAsEntries", 0, 0, 3, 3, {0, 1, 2}},
      {"TheStretchRepeatsWhileSlotsRemain", 1, 1, 3, 5, {0, 1, 1, 1, 2}},
      {"ALongerStretchRepeats", 0, 1, 3, 6, {0, 1, 0, 1, 0, 2}},
      {"FewerSlotsThanEntriesTakeTheEnd", 1, 1, 3, 2, {0, 1}},
      {"OneSlot", 0, 0, 2, 1, {0}},
  };
}

class AdvancePositionTest : public ::testing::TestWithParam<AdvanceCase> {};

TEST_P(AdvancePositionTest, WalksTheRowAndRepeatsItsStretch) {
  const AdvanceCase& c = GetParam();
  std::vector<int> positions;
  int p = 0;
  for (int chosen = 0; chosen < c.slots; ++chosen) {
    // The position is noted before it advances, and chosen is the zero-based number of the slot
    // just filled. The value computed after the last slot is not used.
    positions.push_back(p);
    p = AdvancePosition(p, c.repeatStart, c.repeatEnd, c.rows, c.slots, chosen);
  }
  EXPECT_EQ(positions, c.positions);
}

INSTANTIATE_TEST_SUITE_P(Rows, AdvancePositionTest, ::testing::ValuesIn(AdvanceCases()),
                         [](const ::testing::TestParamInfo<AdvanceCase>& param) { return std::string(param.param.name); });

TEST(AdvancePosition, WithoutSlotsThePositionStaysAtTheStart) {
  EXPECT_EQ(AdvancePosition(0, 0, 0, 0, 0, 0), 0);
  // Even a position already at 3 goes back to 0 when there are no slots.
  EXPECT_EQ(AdvancePosition(3, 1, 2, 2, 0, 5), 0);
}

TEST(IntonationRandom, IsTheLinearCongruentialGeneratorOfTheCRuntime) {
  // The C runtime's rand() after srand(1).
  IntonationRandom random(1);
  // The first number can be worked out by hand: 1 * 214013 + 2531011 = 2745024, and dividing by
  // 65536 gives 41. Each call moves the state on, so these checks depend on their order.
  EXPECT_EQ(random.Next(), 41);
  EXPECT_EQ(random.Next(), 18467);
  EXPECT_EQ(random.Next(), 6334);
  EXPECT_EQ(random.Next(), 26500);
}

}  // namespace
}  // namespace snv
