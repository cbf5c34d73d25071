/*
 * Decodes the intonation data set into record vectors and encodes it again. Reading and writing
 * both go through one template that handles the count byte and the common head of a record, while
 * a lambda per table handles the rest of its fields. Nothing in the data marks where a field or
 * table begins, so the lambdas for reading and writing must name the same fields in the same
 * order. Small lookups on records and position rows, used when types are chosen, come first.
 */
#include "engine/prosody/IntonationTables.h"

#include <algorithm>
#include <cstring>

#include "engine/framework/ByteOrder.h"

namespace snv {

// All five keys are compared, so a record with a zero among its keys also matches the value 0.
bool IntonationRecord::Matches(uint8_t value) const {
  return std::find(keys.begin(), keys.end(), value) != keys.end();
}

// A name that fills all 16 bytes has no NUL and is returned whole. The view points into the record
// and must not outlive it.
std::string_view IntonationRecord::Label() const {
  const auto end = std::find(name.begin(), name.end(), '\0');
  return std::string_view(name.data(), static_cast<size_t>(end - name.begin()));
}

// Looks only at the first byte of each row, from the longest down. Shorter rows may still be
// absent: a level of 4 says nothing about row 2.
uint8_t PositionRows::RowLevel() const {
  for (int rows = static_cast<int>(IntonationRowCount); rows >= 1; --rows)
    if (bytes[RowStart(rows)] != RowAbsent) return static_cast<uint8_t>(rows);
  return 0;
}

uint8_t PositionRows::At(int rows, int position) const {
  rows = std::clamp(rows, 1, static_cast<int>(IntonationRowCount));
  position = std::clamp(position, 0, rows - 1);
  // Row 3 starts at 3 * 2 / 2 = 3, so its position 1 is byte 4. An absent row gives 255 at
  // position 0, an index beyond any table read from data, for which RecordAt falls back to the
  // first record.
  return bytes[RowStart(rows) + static_cast<size_t>(position)];
}

bool IntonationTables::Empty() const {
  return boundaryTones.empty() && accents.empty() && apTypes.empty() && ipTypes.empty() && sentenceTypes.empty();
}

void IntonationTables::Clear() {
  boundaryTones.clear();
  accents.clear();
  apTypes.clear();
  ipTypes.clear();
  sentenceTypes.clear();
}

namespace {

// ---- Reading ----

void ReadHead(PayloadReader& in, IntonationRecord& record) {
  in.Bytes(record.keys.data(), record.keys.size());
  in.Bytes(record.name.data(), record.name.size());
}

void ReadRows(PayloadReader& in, PositionRows& rows) {
  in.Bytes(rows.bytes.data(), rows.bytes.size());
  rows.repeatStart = in.U8();
  rows.repeatEnd = in.U8();
}

template <typename RecordType, typename ReadBody>
bool ReadTable(PayloadReader& in, std::vector<RecordType>& table, ReadBody readBody) {
  // One byte bounds the table at 255 records, so a wrong count costs little before the check of
  // in.Ok() at the end.
  const uint8_t count = in.U8();
  table.resize(count);
  for (RecordType& record : table) {
    ReadHead(in, record);
    readBody(record);
  }
  return in.Ok();
}

// ---- Writing ----

void WriteHead(std::vector<uint8_t>& out, const IntonationRecord& record) {
  out.insert(out.end(), record.keys.begin(), record.keys.end());
  out.insert(out.end(), record.name.begin(), record.name.end());
}

void WriteU16(std::vector<uint8_t>& out, uint16_t value) {
  uint8_t bytes[2];
  StoreU16(bytes, value);
  out.insert(out.end(), bytes, bytes + 2);
}

void WriteU32(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t bytes[4];
  StoreU32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

void WriteRows(std::vector<uint8_t>& out, const PositionRows& rows) {
  out.insert(out.end(), rows.bytes.begin(), rows.bytes.end());
  out.push_back(rows.repeatStart);
  out.push_back(rows.repeatEnd);
}

template <typename RecordType, typename WriteBody>
bool WriteTable(std::vector<uint8_t>& out, const std::vector<RecordType>& table, WriteBody writeBody) {
  // The count has to fit its byte: 256 records would be written as a count of 0, and a reader
  // would take the first record for the next table.
  if (table.size() > MaxIntonationRecords) return false;
  out.push_back(static_cast<uint8_t>(table.size()));
  for (const RecordType& record : table) {
    WriteHead(out, record);
    if (!writeBody(record)) return false;
  }
  return true;
}

}  // namespace

bool ReadIntonationTables(const uint8_t* data, size_t size, IntonationTables& out) {
  out.Clear();
  PayloadReader in(data, size);
  auto nothing = [](IntonationRecord&) {};
  // The && chain fixes the order of the tables and stops at the first one that runs past the data.
  bool ok = ReadTable(in, out.boundaryTones, nothing) && ReadTable(in, out.accents, nothing) &&
            ReadTable(in, out.apTypes,
                      [&](APTypeRecord& r) {
                        r.defaultAccent = in.U8();
                        r.candidates.resize(in.U8());
                        // An empty vector may have a null data pointer, so no read is made for it.
                        if (!r.candidates.empty()) in.Bytes(r.candidates.data(), r.candidates.size());
                        r.fixed = in.U32();
                        r.boundaryIndex = in.U8();
                        r.parameter1 = in.U16();
                        r.parameter2 = in.U16();
                      }) &&
            ReadTable(in, out.ipTypes,
                      [&](IPTypeRecord& r) {
                        for (int16_t& p : r.parameters) p = in.S16();
                        ReadRows(in, r.rows);
                        // Derived once here because selection reads the level, not the bytes. Code
                        // that changes the rows later has to set it again.
                        r.rowLevel = r.rows.RowLevel();
                      }) &&
            ReadTable(in, out.sentenceTypes, [&](SentenceTypeRecord& r) {
              ReadRows(in, r.rows);
              r.rowLevel = r.rows.RowLevel();
            });
  // A caller sees five complete tables or none, never the ones read before the failure.
  if (!ok) out.Clear();
  return ok;
}

std::optional<std::vector<uint8_t>> WriteIntonationTables(const IntonationTables& tables) {
  std::vector<uint8_t> out;
  auto nothing = [](const IntonationRecord&) { return true; };
  bool ok = WriteTable(out, tables.boundaryTones, nothing) && WriteTable(out, tables.accents, nothing) &&
            WriteTable(out, tables.apTypes,
                       [&](const APTypeRecord& r) {
                         // The list length is a single byte too, so the limit of the tables
                         // applies to it.
                         if (r.candidates.size() > MaxIntonationRecords) return false;
                         out.push_back(r.defaultAccent);
                         out.push_back(static_cast<uint8_t>(r.candidates.size()));
                         out.insert(out.end(), r.candidates.begin(), r.candidates.end());
                         WriteU32(out, r.fixed);
                         out.push_back(r.boundaryIndex);
                         WriteU16(out, r.parameter1);
                         WriteU16(out, r.parameter2);
                         return true;
                       }) &&
            WriteTable(out, tables.ipTypes,
                       [&](const IPTypeRecord& r) {
                         // The cast keeps the bits, so -2 is stored as 0xFFFE and read back by S16
                         // as -2.
                         for (int16_t p : r.parameters) WriteU16(out, static_cast<uint16_t>(p));
                         WriteRows(out, r.rows);
                         return true;
                       }) &&
            WriteTable(out, tables.sentenceTypes, [&](const SentenceTypeRecord& r) {
              WriteRows(out, r.rows);
              return true;
            });
  // The bytes gathered before the failure are dropped with `out`.
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace snv
