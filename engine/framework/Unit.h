#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/framework/Stream.h"

// Units and records. A unit is infoLength and dataLength as packed numbers,
// then INFO (records and 0-7 bytes of zero padding), then DATA. A record is
// kind and size as packed numbers, then its payload. Readers trust no length
// they read: a unit or record that does not fit what encloses it ends the
// iteration, and nothing outside the given bytes is ever read.

namespace snv {

struct Record {
  uint32_t kind = 0;
  const uint8_t* payload = nullptr;
  uint32_t size = 0;
};

// Iterates over the records of one INFO part.
class RecordIterator {
 public:
  RecordIterator(const uint8_t* info, uint32_t length) : info_(info), length_(length) {}

  bool First(Record& record);
  bool Next(Record& record);

 private:
  bool ReadAt(uint32_t offset, Record& record);

  const uint8_t* info_;
  uint32_t length_;
  uint32_t next_ = 0;
};

// Walks the units of a stream it does not own.
class UnitReader {
 public:
  UnitReader() = default;
  UnitReader(const uint8_t* start, size_t count) { Open(start, count); }

  // Decodes the first unit; the reader is empty when there is none that fits.
  bool Open(const uint8_t* start, size_t count);
  // Moves to the unit after the current one; empty when none follows or it
  // does not fit.
  bool NextUnit();
  bool Empty() const { return empty_; }

  const uint8_t* Info() const { return info_; }
  uint32_t InfoLength() const { return infoLength_; }
  const uint8_t* Data() const { return data_; }
  uint32_t DataLength() const { return dataLength_; }
  // Byte offset of the current unit from the start of the stream, and the
  // unit's whole size.
  size_t UnitOffset() const { return unitOffset_; }
  size_t UnitSize() const { return unitSize_; }
  const uint8_t* UnitStart() const { return start_ + unitOffset_; }

  bool FirstRecord(Record& record);
  bool NextRecord(Record& record);

 private:
  bool DecodeAt(size_t offset);

  const uint8_t* start_ = nullptr;
  size_t count_ = 0;
  size_t unitOffset_ = 0;
  size_t unitSize_ = 0;
  bool empty_ = true;
  const uint8_t* info_ = nullptr;
  uint32_t infoLength_ = 0;
  const uint8_t* data_ = nullptr;
  uint32_t dataLength_ = 0;
  RecordIterator records_{nullptr, 0};
};

// Collects one unit: records in INFO, payload in DATA.
class UnitWriter {
 public:
  UnitWriter() = default;

  int AddRecord(uint32_t kind, const void* payload, uint32_t size);
  int AppendData(const void* bytes, uint32_t n);
  // Copies a unit's records and DATA as they stand.
  int AppendInfo(const void* records, uint32_t n);

  // Writes the unit with its padding at the end of `out` and empties INFO
  // and DATA; 0 when a write fails.
  int FlushUnit(Stream& out);

  // Forgets the collected records and data.
  void Discard();

  Stream& Info() { return info_; }
  Stream& DataStream() { return data_; }
  bool HasRecords() const { return info_.Length() > 0; }
  bool HasData() const { return data_.Length() > 0; }

 private:
  Stream info_{0, Stream::DefaultGrowth};
  Stream data_{0, Stream::DefaultGrowth};
};

// Padding p (0-7) that makes a unit's INFO end 4-byte aligned from the
// unit's start.
uint32_t UnitPadding(uint32_t infoLength, uint32_t dataLength);

// Writes one complete unit to the end of `out`.
int WriteUnit(Stream& out, const uint8_t* info, uint32_t infoLength, const uint8_t* data,
              uint32_t dataLength);

}  // namespace snv
