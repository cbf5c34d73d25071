/*
 * Keeps a sentence's words in flat arrays shared by all its words, each word holding a start index
 * and a count, so everything for one word must be added before the next AddWord.
 */
#include "engine/text/SentenceBuffer.h"

namespace snv {

void SentenceBuffer::Clear() {
  words_.clear();
  prefix_.clear();
  analyses_.clear();
  readings_.clear();
}

void SentenceBuffer::AddWord(size_t unit, bool userWord, const char* text, size_t textLength) {
  SentenceWord word;
  word.unit = unit;
  word.text = text;
  word.textLength = textLength;
  word.firstPrefix = prefix_.size();
  word.firstAnalysis = analyses_.size();
  word.userWord = userWord;
  words_.push_back(word);
}

void SentenceBuffer::AddPrefixItems(const uint16_t* items, size_t count) {
  prefix_.insert(prefix_.end(), items, items + count);
  // back() needs a word to exist, so AddWord has to come first.
  words_.back().prefixCount += count;
}

void SentenceBuffer::AddAnalysis(const Analysis& analysis) {
  StoredAnalysis stored;
  stored.score = analysis.score;
  stored.category = analysis.category;
  // Taken before the insert below, while the size is still the index of this analysis's first
  // reading.
  stored.firstReading = readings_.size();
  stored.readingCount = analysis.count;
  readings_.insert(readings_.end(), analysis.readings.begin(), analysis.readings.begin() + analysis.count);
  analyses_.push_back(stored);
  ++words_.back().analysisCount;
}

uint32_t SentenceBuffer::FirstCategory(size_t word) const {
  const SentenceWord& w = words_[word];
  return w.analysisCount > 0 ? analyses_[w.firstAnalysis].category : 0;
}

}  // namespace snv
