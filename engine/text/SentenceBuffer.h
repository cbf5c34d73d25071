#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/text/AnalysisSlots.h"

// The analysed words of one sentence, in order: each with its prefix items
// (from the parts before its last "_" part, or a user transcription), its
// analyses best first and the index of the one chosen. The buffers are
// kept from sentence to sentence.

namespace snv {

struct StoredAnalysis {
  uint32_t score = 0;
  uint32_t category = 0;
  size_t firstReading = 0;
  size_t readingCount = 0;
};

struct SentenceWord {
  size_t unit = 0;  // the word's unit in the sentence's stream
  const char* text = nullptr;  // the word's text, or a user word's transcription
  size_t textLength = 0;
  size_t firstPrefix = 0;
  size_t prefixCount = 0;
  size_t firstAnalysis = 0;
  size_t analysisCount = 0;
  size_t chosen = 0;
  bool userWord = false;
};

class SentenceBuffer {
 public:
  void Clear();

  // A new word, last in the sentence; the calls below add to it.
  void AddWord(size_t unit, bool userWord, const char* text, size_t textLength);
  void AddPrefixItems(const uint16_t* items, size_t count);
  void AddAnalysis(const Analysis& analysis);

  size_t WordCount() const { return words_.size(); }
  SentenceWord& Word(size_t index) { return words_[index]; }
  const SentenceWord& Word(size_t index) const { return words_[index]; }
  const StoredAnalysis& AnalysisOf(const SentenceWord& word, size_t index) const {
    return analyses_[word.firstAnalysis + index];
  }
  const uint32_t* Readings(const StoredAnalysis& analysis) const { return readings_.data() + analysis.firstReading; }
  const uint16_t* Prefix(const SentenceWord& word) const { return prefix_.data() + word.firstPrefix; }
  // The category of the word's first analysis; 0 without one.
  uint32_t FirstCategory(size_t word) const;

 private:
  std::vector<SentenceWord> words_;
  std::vector<uint16_t> prefix_;
  std::vector<StoredAnalysis> analyses_;
  std::vector<uint32_t> readings_;
};

}  // namespace snv
