/*
 * Chooses an analysis for each word by blending its lexical score with the probability a decision
 * tree gives its category. For each word, ChooseFor builds the sentence features, follows them to
 * one leaf, and rates the word's analyses against that leaf. A word without analyses, or data
 * without trees, gets index 0.
 */
#include "engine/text/AnalysisChoice.h"

#include <algorithm>
#include <array>

#include "engine/text/DecisionTrees.h"

namespace snv {

namespace {

constexpr uint8_t BeforeSentence = 255;
constexpr uint8_t AfterSentence = 254;
constexpr long Neighbours = 4;
constexpr size_t FeaturesPerByte = 11;
constexpr uint8_t MaxPlace = 15;
constexpr uint32_t FullWeight = 100;

uint8_t ByteOf(uint32_t category, size_t b) { return static_cast<uint8_t>(category >> (8 * b)); }

// The 46 sentence features of word w.
std::array<uint8_t, pars::SentenceFeatures> SentenceFeaturesOf(const SentenceBuffer& sentence, size_t w) {
  std::array<uint8_t, pars::SentenceFeatures> features{};
  const long words = static_cast<long>(sentence.WordCount());
  // One block of 11 per category byte: first word, nine neighbours, last word. The word itself is
  // sixth, so its byte 1 lands at index 16. Four blocks fill 0 to 43, leaving 44 and 45 for the
  // place.
  for (size_t b = 0; b < 4; ++b) {
    uint8_t* at = features.data() + b * FeaturesPerByte;
    *at++ = ByteOf(sentence.FirstCategory(0), b);
    for (long offset = -Neighbours; offset <= Neighbours; ++offset) {
      const long position = static_cast<long>(w) + offset;
      if (position < 0)
        *at++ = BeforeSentence;
      else if (position >= words)
        *at++ = AfterSentence;
      else
        *at++ = ByteOf(sentence.FirstCategory(static_cast<size_t>(position)), b);
    }
    *at = ByteOf(sentence.FirstCategory(static_cast<size_t>(words - 1)), b);
  }
  features[44] = static_cast<uint8_t>(std::min<size_t>(w, MaxPlace));
  // Needs w below the word count, or the unsigned subtraction would wrap.
  features[45] = static_cast<uint8_t>(std::min<size_t>(static_cast<size_t>(words) - 1 - w, MaxPlace));
  return features;
}

size_t ChooseFor(const ParserData& data, const SentenceBuffer& sentence, size_t w) {
  const TreeHeader& header = data.Trees();
  const std::vector<uint8_t>& bytes = data.TreeBytes();
  const auto features = SentenceFeaturesOf(sentence, w);
  std::array<uint8_t, pars::SentenceFeatures> selected{};
  // The walk sees features in the order the header lists them, not in the order built above.
  for (size_t i = 0; i < header.selectedCount; ++i) selected[i] = features[header.selected[i]];
  const std::optional<uint64_t> leaf = WalkTree(bytes.data(), bytes.size(), header, selected.data());
  const uint32_t weight = std::min<uint32_t>(header.weight, FullWeight);
  const SentenceWord& word = sentence.Word(w);
  size_t best = 0;
  uint64_t bestResult = 0;
  for (size_t i = 0; i < word.analysisCount; ++i) {
    const StoredAnalysis& analysis = sentence.AnalysisOf(word, i);
    // Both shares use a scale of 10000. With weight 60, a score of 10000 adds 4000 and a
    // probability of 255 adds 6000. A zero key or a missing leaf leaves only the lexical share.
    uint64_t result = uint64_t{FullWeight - weight} * (analysis.score & 0xFFFF) / FullWeight;
    const uint32_t key = analysis.category & 0xFF;
    if (key != 0 && leaf) {
      if (const std::optional<uint8_t> probability = LeafProbability(bytes.data(), bytes.size(), header, *leaf, key))
        result += uint64_t{*probability} * weight * 100 / 255;
    }
    // A strict comparison keeps the earlier analysis on a tie, and index 0 when all results are 0.
    if (result > bestResult) {
      best = i;
      bestResult = result;
    }
  }
  return best;
}

}  // namespace

void ChooseAnalyses(const ParserData& data, SentenceBuffer& sentence) {
  for (size_t w = 0; w < sentence.WordCount(); ++w)
    sentence.Word(w).chosen = data.HasTrees() && sentence.Word(w).analysisCount > 0 ? ChooseFor(data, sentence, w) : 0;
}

}  // namespace snv
