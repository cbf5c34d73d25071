/*
 * Keeps pronunciation entries as packed byte records in one buffer and finds them by word,
 * ignoring the case of a-z. Add appends a record and its offset and marks the table unsorted; At,
 * Find and Match sort it again when needed. Indexes they use or return hold until the next Add,
 * and so do the views in an Entry, since they point into the buffer, which may move as it grows.
 */
#include "engine/text/ExceptionDictionary.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/framework/Status.h"

namespace snv {

namespace {

constexpr uint8_t FoldUpper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

// Order of two words with a-z folded to upper case, bytes unsigned.
int CompareFolded(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    uint8_t x = FoldUpper(static_cast<uint8_t>(a[i]));
    uint8_t y = FoldUpper(static_cast<uint8_t>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // A word sorts before its own extensions: "AB" comes before "abc".
  return a.size() < b.size() ? -1 : 1;
}

// The limit comes from the header, which has one byte for each length.
bool Storable(std::string_view text) {
  return text.size() <= ExceptionDictionary::MaxTextLength && text.find('\0') == std::string_view::npos;
}

}  // namespace

int ExceptionDictionary::Add(std::string_view word, std::string_view transcription, std::string_view partOfSpeech,
                             uint16_t parserField) {
  if (word.empty() || !Storable(word) || !Storable(transcription) || partOfSpeech.size() > PartOfSpeechSize) {
    lastStatus = StatusBadArgument;
    return 0;
  }
  uint8_t header[HeaderSize] = {};
  std::memcpy(header, partOfSpeech.data(), partOfSpeech.size());
  // Low byte first: 0x1234 is stored as 0x34, 0x12. EntryAt reads it back the same way.
  header[4] = static_cast<uint8_t>(parserField & 0xFF);
  header[5] = static_cast<uint8_t>(parserField >> 8);
  header[6] = static_cast<uint8_t>(word.size());
  header[7] = static_cast<uint8_t>(transcription.size());
  try {
    auto offset = static_cast<uint32_t>(entries_.size());
    entries_.insert(entries_.end(), header, header + HeaderSize);
    entries_.insert(entries_.end(), word.begin(), word.end());
    entries_.push_back(0);
    entries_.insert(entries_.end(), transcription.begin(), transcription.end());
    entries_.push_back(0);
    // The offset goes in last, so if an earlier append runs out of memory, no offset leads to the
    // partial record.
    offsets_.push_back(offset);
  } catch (const std::bad_alloc&) {
    lastStatus = StatusNoMemory;
    return 0;
  }
  sorted_ = false;
  longestWord_ = std::max(longestWord_, word.size());
  return 1;
}

std::string_view ExceptionDictionary::WordAt(uint32_t offset) const {
  const uint8_t* entry = entries_.data() + offset;
  return {reinterpret_cast<const char*>(entry + HeaderSize), entry[6]};
}

ExceptionDictionary::Entry ExceptionDictionary::EntryAt(uint32_t offset) const {
  const uint8_t* entry = entries_.data() + offset;
  const char* pos = reinterpret_cast<const char*>(entry);
  Entry e;
  // A part of speech of four characters fills its field without a NUL, so the scan must stop at
  // the field size.
  e.partOfSpeech = std::string_view(pos, strnlen(pos, PartOfSpeechSize));
  e.parserField = static_cast<uint16_t>(entry[4] | entry[5] << 8);
  e.word = WordAt(offset);
  e.transcription = std::string_view(e.word.data() + e.word.size() + 1, entry[7]);
  return e;
}

void ExceptionDictionary::Sort() const {
  if (sorted_) return;
  // Being stable, the sort keeps words that are equal under folding in the order they were added,
  // and Find returns the earliest of them.
  std::stable_sort(offsets_.begin(), offsets_.end(),
                   [this](uint32_t a, uint32_t b) { return CompareFolded(WordAt(a), WordAt(b)) < 0; });
  sorted_ = true;
}

ExceptionDictionary::Entry ExceptionDictionary::At(size_t index) const {
  Sort();
  return index < offsets_.size() ? EntryAt(offsets_[index]) : Entry{};
}

long ExceptionDictionary::Find(const char* text, size_t length) const {
  Sort();
  std::string_view key(text, length);
  auto it = std::lower_bound(offsets_.begin(), offsets_.end(), key,
                             [this](uint32_t offset, std::string_view k) { return CompareFolded(WordAt(offset), k) < 0; });
  if (it == offsets_.end() || CompareFolded(WordAt(*it), key) != 0) return -1;
  return static_cast<long>(it - offsets_.begin());
}

long ExceptionDictionary::Match(const char* text, size_t length, const WordEnd& wordEnd) const {
  if (text == nullptr || offsets_.empty()) return -1;
  // Every candidate ends where the text ends or a word end follows; the
  // longest one found wins.
  for (size_t n = std::min(length, longestWord_); n > 0; --n) {
    if (n < length && !wordEnd(static_cast<uint8_t>(text[n]))) continue;
    long index = Find(text, n);
    if (index >= 0) return index;
  }
  return -1;
}

}  // namespace snv
