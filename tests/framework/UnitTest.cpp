/*
 * Checks the unit format from the writing and the reading side. A unit is two packed lengths, the
 * INFO bytes and the data; INFO holds records and ends in zero padding that brings the data to a
 * multiple of four. ThreeUnits writes a stream that the reader tests walk unit by unit, alone or
 * with a damaged tail behind it.
 */
#include "engine/framework/Unit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/framework/PackedNumber.h"
#include "engine/framework/Records.h"

namespace snv {
namespace {

std::vector<uint8_t> Bytes(const Stream& s) { return std::vector<uint8_t>(s.Data(), s.Data() + s.Length()); }

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The two one-byte lengths end at offset 2, so two zeros follow and are counted in the INFO
// length: 2, 8, 0, 0, and the data begins at offset 4.
TEST(UnitWriter, PadsSoThatDataStartsFourByteAligned) {
  UnitWriter w;
  w.AppendData("12345678", 8);
  Stream out;
  ASSERT_TRUE(w.FlushUnit(out));
  EXPECT_EQ(Bytes(out), (std::vector<uint8_t>{2, 8, 0, 0, '1', '2', '3', '4', '5', '6', '7', '8'}));
  EXPECT_FALSE(w.HasData());
}

TEST(UnitWriter, PaddingKeepsDataAlignedForEveryInfoLength) {
  for (uint32_t infoLength = 0; infoLength < 600; ++infoLength) {
    for (uint32_t dataLength : {0u, 3u, 300u, 70000u}) {
      // Padding can lengthen the INFO length's own packed form. With 251 INFO bytes and no data,
      // three padding bytes seem right, but 254 no longer packs into one byte; with two, 3 + 253 =
      // 256 is aligned.
      uint32_t p = UnitPadding(infoLength, dataLength);
      ASSERT_LE(p, 7u);
      uint32_t header = PackedNumber::Size(infoLength + p) + PackedNumber::Size(dataLength);
      EXPECT_EQ((header + infoLength + p) % 4, 0u) << infoLength << " " << dataLength;
    }
  }
}

TEST(Records, VolumeRecordBytes) {
  UnitWriter w;
  ASSERT_TRUE(rec::AddVM(w, rec::VMVolume, 0, 50));
  const Stream& info = w.Info();
  // Kind 130, size 5, then the payload, whose last four bytes hold 50 with the lowest byte first.
  EXPECT_EQ(std::vector<uint8_t>(info.Data(), info.Data() + info.Length()),
            (std::vector<uint8_t>{130, 5, 0, 50, 0, 0, 0}));
}

// Three units: one record and text, no records, empty.
std::vector<uint8_t> ThreeUnits() {
  UnitWriter w;
  Stream out;
  rec::AddOffsetLength(w, rec::MsgWord, 3, 4);
  w.AppendData("word", 4);
  w.FlushUnit(out);
  w.AppendData("xy", 2);
  w.FlushUnit(out);
  // A flush with nothing appended still writes a unit, which the reader must visit and report with
  // data length 0.
  w.FlushUnit(out);
  return Bytes(out);
}

TEST(UnitReader, VisitsEveryUnitOfAStreamThatEndsAfterTheLastData) {
  std::vector<uint8_t> stream = ThreeUnits();
  std::vector<uint32_t> dataLengths;
  std::vector<uint32_t> recordKinds;
  for (UnitReader u(stream.data(), stream.size()); !u.Empty(); u.NextUnit()) {
    dataLengths.push_back(u.DataLength());
    Record r;
    for (bool more = u.FirstRecord(r); more; more = u.NextRecord(r)) recordKinds.push_back(r.kind);
  }
  EXPECT_EQ(dataLengths, (std::vector<uint32_t>{4, 2, 0}));
  EXPECT_EQ(recordKinds, (std::vector<uint32_t>{rec::MsgWord}));
}

TEST(UnitReader, DamagedUnitEndsIterationAfterTheUnitsBeforeIt) {
  struct Case {
    const char* name;
    std::vector<uint8_t> tail;
    size_t expectedUnits;
  };
  // Three units come before the tail, so 3 means the tail was refused and 4 that it counted as a
  // unit. The tail 0, 9, 1, 2, 3 promises nine data bytes where three remain.
  const std::vector<uint8_t> good = ThreeUnits();
  const Case cases[] = {
      {"data longer than what remains", {0, 9, 1, 2, 3}, 3},
      {"info longer than what remains", {8, 0, 0}, 3},
      {"packed length cut off", {253, 1}, 3},
      {"second packed length cut off", {0, 254, 1}, 3},
      {"nothing after the last unit", {}, 3},
      {"a valid empty unit", {0, 0}, 4},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> stream = Concat({good, c.tail});
    size_t units = 0;
    for (UnitReader u(stream.data(), stream.size()); !u.Empty(); u.NextUnit()) ++units;
    EXPECT_EQ(units, c.expectedUnits) << c.name;
  }
  // A null pointer with a length and a good pointer without one both give an empty reader.
  UnitReader none(nullptr, 10);
  EXPECT_TRUE(none.Empty());
  UnitReader zero(good.data(), 0);
  EXPECT_TRUE(zero.Empty());
}

TEST(UnitReader, RecordIterationStopsAtPaddingEndOrDamage) {
  struct Case {
    const char* name;
    std::vector<uint8_t> info;
    std::vector<uint32_t> kinds;
  };
  // A record is a packed kind, a packed size and the payload. In 51, 8, 1, 2 the size asks for
  // eight bytes and two are left; 252, 4 is the kind 252 + 4 = 256.
  const Case cases[] = {
      {"ends without padding at the end of INFO", {48, 0, 53, 0}, {48, 53}},
      {"padding ends the list", {48, 0, 0, 0, 53, 0}, {48}},
      {"payload beyond INFO", {48, 0, 51, 8, 1, 2}, {48}},
      {"kind form cut off", {48, 0, 253, 1}, {48}},
      {"size form cut off", {48, 0, 53}, {48}},
      {"two-byte kind", {252, 4, 0}, {256}},
  };
  for (const Case& c : cases) {
    RecordIterator it(c.info.data(), static_cast<uint32_t>(c.info.size()));
    std::vector<uint32_t> kinds;
    Record r;
    for (bool more = it.First(r); more; more = it.Next(r)) kinds.push_back(r.kind);
    EXPECT_EQ(kinds, c.kinds) << c.name;
  }
}

}  // namespace
}  // namespace snv
