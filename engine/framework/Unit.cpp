/*
 * Reads and writes units, the length-prefixed blocks that carry records and data through streams.
 * The reader decodes one unit at a time, checks both lengths against the bytes left, and hands the
 * INFO part to a record iterator that checks records in the same way. The writer collects INFO and
 * DATA in two streams, then appends header, records, padding and data to the output in one flush.
 */
#include "engine/framework/Unit.h"

#include "engine/framework/PackedNumber.h"

namespace snv {

// With one-byte kind and size fields and a size of 2, a record at offset 0 has its payload at 2
// and the next record starts at 4. A failed read leaves next_ alone.
bool RecordIterator::ReadAt(uint32_t offset, Record& record) {
  if (info_ == nullptr || offset >= length_) return false;
  uint32_t remaining = length_ - offset;
  uint32_t kind = 0, kindSize = 0;
  if (!PackedNumber::DecodeChecked(info_ + offset, remaining, kind, kindSize)) return false;
  if (kind == 0) return false;  // padding
  uint32_t size = 0, sizeSize = 0;
  if (!PackedNumber::DecodeChecked(info_ + offset + kindSize, remaining - kindSize, size, sizeSize))
    return false;
  uint32_t header = kindSize + sizeSize;
  // Compares with what is left instead of adding to the offset, so a huge size cannot wrap around.
  if (size > remaining - header) return false;
  record = Record{kind, info_ + offset + header, size};
  next_ = offset + header + size;
  return true;
}

bool RecordIterator::First(Record& record) { return ReadAt(0, record); }

// Before any record has been read, next_ is 0 and this acts like First.
bool RecordIterator::Next(Record& record) { return ReadAt(next_, record); }

bool UnitReader::Open(const uint8_t* start, size_t count) {
  start_ = start;
  count_ = count;
  return DecodeAt(0);
}

bool UnitReader::DecodeAt(size_t offset) {
  // Set before any check, so each failure leaves the reader empty, and NextUnit keeps failing
  // until Open succeeds.
  empty_ = true;
  if (start_ == nullptr || offset >= count_) return false;
  size_t remaining = count_ - offset;
  const uint8_t* p = start_ + offset;
  uint32_t infoLength = 0, infoSize = 0, dataLength = 0, dataSize = 0;
  if (!PackedNumber::DecodeChecked(p, remaining, infoLength, infoSize)) return false;
  if (!PackedNumber::DecodeChecked(p + infoSize, remaining - infoSize, dataLength, dataSize))
    return false;
  size_t header = size_t{infoSize} + dataSize;
  // Summed in 64 bits because two 32-bit lengths could wrap to a small total.
  if (uint64_t{infoLength} + dataLength > remaining - header) return false;
  unitOffset_ = offset;
  unitSize_ = header + infoLength + dataLength;
  info_ = p + header;
  infoLength_ = infoLength;
  data_ = info_ + infoLength;
  dataLength_ = dataLength;
  records_ = RecordIterator(info_, infoLength_);
  empty_ = false;
  return true;
}

bool UnitReader::NextUnit() {
  if (empty_) return false;
  return DecodeAt(unitOffset_ + unitSize_);
}

bool UnitReader::FirstRecord(Record& record) { return !empty_ && records_.First(record); }

bool UnitReader::NextRecord(Record& record) { return !empty_ && records_.Next(record); }

int UnitWriter::AddRecord(uint32_t kind, const void* payload, uint32_t size) {
  if (!info_.WritePacked(kind) || !info_.WritePacked(size)) return 0;
  // Stream::Write returns 0 for 0 bytes, which would make an empty payload look like a failure.
  if (size > 0 && !info_.Write(payload, size)) return 0;
  return 1;
}

int UnitWriter::AppendData(const void* bytes, uint32_t n) { return n == 0 ? 1 : data_.Write(bytes, n); }

int UnitWriter::AppendInfo(const void* records, uint32_t n) { return n == 0 ? 1 : info_.Write(records, n); }

// Padding counts towards the packed INFO length, so it can lengthen the header itself; hence each
// candidate is tried. With one-byte lengths and 5 bytes of INFO, 1 + 1 + 5 needs a padding of 1 to
// reach 8.
uint32_t UnitPadding(uint32_t infoLength, uint32_t dataLength) {
  for (uint32_t p = 0; p <= 7; ++p) {
    uint64_t total =
        uint64_t{PackedNumber::Size(infoLength + p)} + PackedNumber::Size(dataLength) + infoLength + p;
    if (total % 4 == 0) return p;
  }
  return 0;  // not reached: eight consecutive sizes always meet a multiple of 4
}

// The stored INFO length includes the padding, whose zeros read as kind 0 and end the record
// iteration. Neither input may point into the output stream, whose block can move as it grows.
int WriteUnit(Stream& out, const uint8_t* info, uint32_t infoLength, const uint8_t* data,
              uint32_t dataLength) {
  static constexpr uint8_t zeros[8] = {};
  uint32_t padding = UnitPadding(infoLength, dataLength);
  out.SetPosition(out.Length());
  if (!out.WritePacked(infoLength + padding) || !out.WritePacked(dataLength)) return 0;
  if (infoLength > 0 && !out.Write(info, infoLength)) return 0;
  if (padding > 0 && !out.Write(zeros, padding)) return 0;
  if (dataLength > 0 && !out.Write(data, dataLength)) return 0;
  return 1;
}

int UnitWriter::FlushUnit(Stream& out) {
  int ok = WriteUnit(out, info_.Data(), info_.Length(), data_.Data(), data_.Length());
  // Discards the unit even after a failed write, so the caller cannot flush it again.
  Discard();
  return ok;
}

void UnitWriter::Discard() {
  info_.Rewind();
  data_.Rewind();
}

}  // namespace snv
