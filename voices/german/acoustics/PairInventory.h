#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "voices/german/phones/PhoneTable.h"

// The phone pairs German needs: every pair inside a word of the word list,
// every pair across two words (a word's last phone before any word's
// first), and every phone after and before a pause.

namespace german {

enum PairOrigin : uint8_t { InWord = 1, AcrossWords = 2, AtPause = 4 };

struct PairInfo {
  uint64_t count = 0;  // occurrences inside words
  uint8_t origins = 0;
};

using PhonePair = std::pair<uint8_t, uint8_t>;  // left, right

class PairInventory {
 public:
  // The phones of one word, from its eSpeak transcription; false (and
  // nothing added) for a foreign or spelt-out reading, or a phoneme the
  // table lacks (which is remembered).
  bool AddTranscription(const std::string& transcription, const PhoneTable& phones);
  void AddWord(const std::vector<uint8_t>& codes);

  // Adds the pairs across words and at pauses; call once, after the words.
  void Complete();

  const std::map<PhonePair, PairInfo>& Pairs() const { return pairs_; }
  const std::set<std::string>& UnknownPhonemes() const { return unknown_; }
  size_t Words() const { return words_; }
  size_t SkippedWords() const { return skipped_; }
  size_t CountOf(uint8_t origin) const;

  // "left right count origins" lines, codes in hexadecimal, SAMPA after.
  std::string Text() const;
  static PairInventory Parse(const std::string& text, const std::string& origin);

 private:
  std::map<PhonePair, PairInfo> pairs_;
  std::set<uint8_t> initials_;
  std::set<uint8_t> finals_;
  std::set<std::string> unknown_;
  size_t words_ = 0;
  size_t skipped_ = 0;
};

// The engine codes of a transcribed word; phonemes of class none vanish.
// Empty when a phoneme is missing from the table (its name goes to unknown).
std::vector<uint8_t> WordCodes(const TranscribedWord& word, const PhoneTable& phones, std::set<std::string>& unknown);

}  // namespace german
