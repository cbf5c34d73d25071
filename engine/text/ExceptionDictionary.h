#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// Words whose transcription is given rather than derived: each entry holds a
// word, its SAMPA transcription and a part of speech of up to four
// characters. An entry is stored as 4 bytes part of speech (NUL-padded),
// 2 bytes of the parser's own, 1 byte word length, 1 byte transcription
// length, the word and a NUL, the transcription and a NUL. A table of entry
// offsets is kept in the order of the words with a-z folded to upper case,
// and searched by bisection; it is sorted again before the first search
// after entries were added.

namespace snv {

class ExceptionDictionary {
 public:
  static constexpr size_t PartOfSpeechSize = 4;
  static constexpr size_t MaxTextLength = 255;
  static constexpr size_t HeaderSize = 8;

  struct Entry {
    std::string_view partOfSpeech;  // up to the first NUL; empty when none
    uint16_t parserField = 0;
    std::string_view word;
    std::string_view transcription;
  };

  // Whether the character may follow a word of the dictionary in the text.
  using WordEnd = std::function<bool(uint8_t)>;

  // Adds an entry. 0 with StatusBadArgument when the word is empty, the word
  // or the transcription is longer than 255 bytes or holds a NUL, or the
  // part of speech is longer than four characters; StatusNoMemory without
  // memory.
  int Add(std::string_view word, std::string_view transcription, std::string_view partOfSpeech,
          uint16_t parserField = 0);

  size_t Count() const { return offsets_.size(); }
  bool Sorted() const { return sorted_; }
  void Sort() const;

  // The entry at `index` of the sorted table.
  Entry At(size_t index) const;

  // The longest entry whose word begins the text (letters a-z in either
  // case) and after which the text ends or goes on with a character that
  // wordEnd accepts. Returns its index in the sorted table, or -1.
  long Match(const char* text, size_t length, const WordEnd& wordEnd) const;

  // The index of the entry whose word equals the text under case folding,
  // or -1.
  long Find(const char* text, size_t length) const;

 private:
  Entry EntryAt(uint32_t offset) const;
  std::string_view WordAt(uint32_t offset) const;

  std::vector<uint8_t> entries_;
  // Entry offsets into entries_; sorted lazily, hence mutable.
  mutable std::vector<uint32_t> offsets_;
  mutable bool sorted_ = true;
  size_t longestWord_ = 0;
};

}  // namespace snv
