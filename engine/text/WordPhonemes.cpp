#include "engine/text/WordPhonemes.h"

#include <algorithm>

#include "engine/framework/Phonemes.h"
#include "engine/text/MarkedCodes.h"
#include "engine/text/PostLexicalRules.h"
#include "engine/text/Syllabification.h"

namespace snv {

namespace {

using namespace phoneme_item;

constexpr uint16_t BoundarySoft = BoundaryMask;

// Which of two boundaries a morph's first item keeps: a part start before a
// syllable start before a soft junction.
int Strength(uint16_t boundary) {
  switch (boundary) {
    case BoundaryWord: return 3;
    case BoundarySyllable: return 2;
    case BoundarySoft: return 1;
    default: return 0;
  }
}

uint16_t Stronger(uint16_t a, uint16_t b) { return Strength(a) >= Strength(b) ? a : b; }

}  // namespace

void WordPhonemes::Build(const uint16_t* prefix, size_t prefixCount, const uint32_t* readings, size_t readingCount,
                         std::vector<uint16_t>& items) {
  // Step 1: the prefix items.
  items.assign(prefix, prefix + prefixCount);
  const size_t ownStart = items.size();
  // Step 2: the pronunciations of the morphs.
  AppendMorphs(readings, std::min(readingCount, MaxMorphs), items);
  // Step 3: syllables of the analysis' own items.
  Syllabify(data_.Sounds(), items.data() + ownStart, items.size() - ownStart);
  // Step 4: stress over the whole word.
  AssignStress(items.data(), items.size(), morphs_.data(), morphCount_, readingCount > 0);
  // Step 5: the post-lexical substitutions.
  Substitute(items, ownStart);
}

void WordPhonemes::AppendMorphs(const uint32_t* readings, size_t count, std::vector<uint16_t>& items) {
  morphCount_ = count;
  carried_ = 0;
  const LexiconView& lexicon = data_.Lexicon();
  for (size_t m = 0; m < count; ++m) {
    const uint16_t boundary = m == 0 ? BoundaryWord : JunctionBoundary(readings[m - 1], readings[m]);
    LexiconReading reading;
    const ByteSpan record = lexicon.Reading(readings[m], reading) ? lexicon.Record(reading.Cell()) : ByteSpan{};
    morphs_[m] = {NoItem, lexicon.Feature(record, pars::StressPlacementDescriptor),
                  lexicon.Feature(record, pars::StressReductionDescriptor)};
    AppendPronunciation(readings[m], boundary, m, items);
  }
}

// The junction table with the previous and the current reading: the last
// pair that matches gives the boundary.
uint16_t WordPhonemes::JunctionBoundary(uint32_t previous, uint32_t current) const {
  const LexiconView& lexicon = data_.Lexicon();
  LexiconReading a, b;
  const ByteSpan left = lexicon.Reading(previous, a) ? lexicon.Record(a.Cell()) : ByteSpan{};
  const ByteSpan right = lexicon.Reading(current, b) ? lexicon.Record(b.Cell()) : ByteSpan{};
  uint8_t type = 0;
  for (const JunctionGroup& group : data_.Sounds().junctions) {
    const uint8_t leftValue = lexicon.Feature(left, group.descriptor);
    const uint8_t rightValue = lexicon.Feature(right, group.descriptor);
    for (const JunctionRow& row : group.rows) {
      if (row.left != leftValue) continue;
      for (const JunctionPair& pair : row.pairs)
        if (pair.right == rightValue) type = pair.type;
    }
  }
  switch (type) {
    case pars::JunctionSoft: return BoundarySoft;
    case pars::JunctionSyllable: return BoundarySyllable;
    case pars::JunctionPart: return BoundaryWord;
    default: return 0;
  }
}

// Marks set the next item's stress or syllable start, or lengthen the item
// before; every other byte is an item.
void WordPhonemes::AppendPronunciation(uint32_t readingIndex, uint16_t boundary, size_t morph,
                                       std::vector<uint16_t>& items) {
  const ParserSounds& sounds = data_.Sounds();
  LexiconReading reading;
  ByteSpan phon;
  if (data_.Lexicon().Reading(readingIndex, reading)) phon = data_.Lexicon().Pronunciation(reading);
  // A morph without items hands its boundary on to the next one.
  uint16_t pendingBoundary = Stronger(boundary, carried_);
  uint16_t pendingStress = 0;
  bool first = true;
  for (size_t i = 0; i < phon.size; ++i) {
    const uint8_t code = phon.data[i];
    if (const uint8_t stress = sounds.StressMark(code)) {
      pendingStress = static_cast<uint16_t>(stress << 8);
    } else if (const uint8_t length = sounds.LengthMark(code)) {
      if (!items.empty()) items.back() |= static_cast<uint16_t>(length << 12);
    } else if (sounds.SyllableMark(code)) {
      MakeSyllableStart(pendingBoundary);
    } else {
      uint16_t item = static_cast<uint16_t>(code | pendingStress | pendingBoundary);
      if (first) {
        item |= MorphStart;
        morphs_[morph].firstItem = items.size();
        first = false;
      }
      items.push_back(item);
      pendingStress = 0;
      pendingBoundary = 0;
    }
  }
  carried_ = first ? Stronger(boundary, carried_) : 0;
}

void WordPhonemes::Substitute(std::vector<uint16_t>& items, size_t ownStart) {
  for (size_t i = ownStart; i < items.size(); ++i) items[i] &= static_cast<uint16_t>(~(MorphStart | Nucleus));
  const std::vector<Substitution>& rules = data_.Sounds().substitutions;
  // Without rules the items stay as they are: the string form keeps only
  // length 1 and no third stress level.
  if (rules.empty() || items.size() == ownStart) return;
  ItemsToMarkedCodes(items.data() + ownStart, items.size() - ownStart, marked_);
  ApplySubstitutions(rules, marked_, substituted_);
  MarkedCodesToItems(substituted_, rewritten_);
  items.resize(ownStart);
  items.insert(items.end(), rewritten_.begin(), rewritten_.end());
}

}  // namespace snv
