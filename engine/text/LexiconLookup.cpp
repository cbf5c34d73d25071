/*
 * Splits a text into morphs by walking the letter tree and offers the splits it finds to the slots
 * as scored analyses. Analyse clears what the previous text left and starts LookUp, which calls
 * itself for each further morph; all depths share one path stack and one morph list. Where a split
 * reaches the end of the text, Record scores it and has RecordWhole or RecordCompound try its
 * readings. JunctionScore works from the stored feature vectors, so these must be renewed whenever
 * a chosen reading changes.
 */
#include "engine/text/LexiconLookup.h"

#include <algorithm>

namespace snv {

namespace {

// With three morphs the places are first, middle, last; with two there is no middle. Only the
// compound path asks, so `morphs` is at least 2 here.
uint32_t PlaceOf(size_t morph, size_t morphs) {
  if (morph == 0) return pars::ReadingFirst;
  return morph + 1 == morphs ? pars::ReadingLast : pars::ReadingMiddle;
}

}  // namespace

size_t LexiconLookup::Analyse(const uint8_t* text, size_t length) {
  slots_.Clear();
  text_ = text;
  // Path ends and morph lengths are kept in 16 bits, so a longer text is cut to 65535 bytes.
  length_ = std::min<size_t>(length, UINT16_MAX);
  pathTop_ = 0;
  recorded_ = 0;
  shortest_ = 0;
  if (text_ != nullptr && length_ > 0) LookUp(0, 0);
  return slots_.Sort();
}

// A word may thus end before `length`: in "ab cd" the end is at 2, and an analysis ending there
// has length 2.
bool LexiconLookup::EndsText(size_t at) const { return at >= length_ || text_[at] == 0 || text_[at] == ' '; }

bool LexiconLookup::LettersMatch(const LexiconNode& node, size_t at) const {
  // Comes before any letter is compared, so that the text is not read past its length.
  if (at + node.letterCount > length_) return false;
  const uint8_t* letters = data_.Lexicon().Letters(node);
  if (letters == nullptr) return false;
  // Both sides go through the character map, so letters that map alike match whichever form the
  // tree stores.
  const auto& map = data_.Form().charMap;
  for (size_t i = 0; i < node.letterCount; ++i)
    if (map[letters[i]] != map[text_[at + i]]) return false;
  return true;
}

// Step 1: from the root's first child, level by level, the sibling whose
// letters go on with the text; each one matched is pushed on the path.
// Returns where the pushed entries start.
size_t LexiconLookup::Descend(size_t start) {
  const LexiconView& tree = data_.Lexicon();
  const size_t base = pathTop_;
  LexiconNode node;
  if (!tree.Node(0, node)) return base;
  uint32_t level = node.child;
  size_t at = start;
  // Child index 0 means there is no deeper level. The capacity counts the entries of the earlier
  // morphs too, as they are still on the stack.
  while (level != 0 && at < length_ && pathTop_ < PathCapacity) {
    bool matched = false;
    // A sibling chain of a damaged tree may loop: no chain is longer than the tree.
    size_t steps = 0;
    for (uint32_t index = level; index != 0 && steps <= tree.NodeCount(); ++steps) {
      if (!tree.Node(index, node)) break;
      if (LettersMatch(node, at)) {
        at += node.letterCount;
        // `end` counts from the beginning of the text, not of the morph. The first sibling that
        // matches is taken; the ones after it are not tried.
        path_[pathTop_++] = {node.reading, static_cast<uint16_t>(at), node.endings};
        level = node.child;
        matched = true;
        break;
      }
      index = node.sibling;
    }
    if (!matched) break;
  }
  return base;
}

bool LexiconLookup::MayGoDeeper(size_t nextDepth) const {
  // `nextDepth` indexes the next morph, so the first test keeps it inside the fixed arrays. The
  // limit on analyses stops only further descent; entries already on the path can still be
  // recorded.
  if (nextDepth >= MaxMorphs || recorded_ >= data_.Form().maxAnalyses) return false;
  // With a shortest analysis of 2 morphs and extraParts 1, depth 2 passes (2 < 3) and allows a
  // third morph, while depth 3 is refused.
  return shortest_ == 0 || nextDepth < shortest_ + size_t{data_.Form().extraParts};
}

// Step 2: back up from the deepest node found to the shallowest; where the
// text ends a morph may end the word, elsewhere the rest is the next morph.
void LexiconLookup::LookUp(size_t start, size_t depth) {
  const size_t base = Descend(start);
  const bool first = depth == 0;
  // The nested call pushes its entries above pathTop_ and sets it back before returning, so the
  // entries still to be visited here stay intact.
  for (size_t i = pathTop_; i-- > base;) {
    const PathEntry entry = path_[i];
    // A morph from 4 to 9 has length 5. Deeper calls fill only later places, so morphs_[0..depth]
    // is the current split.
    morphs_[depth] = {entry.reading, static_cast<uint16_t>(entry.end - start)};
    if (EndsText(entry.end)) {
      // A single morph needs the flag for a whole word, the last morph of a compound the one for a
      // word end.
      if (entry.endings & (first ? pars::EndsWord : pars::EndsLast)) Record(depth + 1, entry.end);
    } else if ((entry.endings & (first ? pars::EndsFirst : pars::EndsInside)) && MayGoDeeper(depth + 1)) {
      LookUp(entry.end, depth + 1);
    }
  }
  pathTop_ = base;
}

// Step 3: an analysis of `morphs` morphs covering `letters` letters.
void LexiconLookup::Record(size_t morphs, size_t letters) {
  // Counted before any reading is checked, so a split whose readings are then refused also uses up
  // the limit and can set the shortest length.
  ++recorded_;
  if (shortest_ == 0 || morphs < shortest_) shortest_ = morphs;
  uint16_t lengths[MaxMorphs] = {};
  for (size_t i = 0; i < morphs; ++i) lengths[i] = morphs_[i].length;
  const uint32_t fragmentation = FragmentationScore(lengths, morphs);
  candidate_.length = static_cast<uint16_t>(letters);
  // Only the first `morphs` lengths are replaced; later places may hold those of an earlier
  // candidate, and `count` tells how many are valid.
  std::copy(lengths, lengths + morphs, candidate_.morphLengths.begin());
  if (morphs == 1)
    RecordWhole(fragmentation, letters);
  else
    RecordCompound(morphs, fragmentation, letters);
}

void LexiconLookup::RecordWhole(uint32_t score, size_t) {
  const LexiconView& lexicon = data_.Lexicon();
  candidate_.count = 1;
  // One morph has no junction to weigh, so both halves carry the same score: 100 gives 0x00640064.
  candidate_.score = score << 16 | score;
  uint32_t index = morphs_[0].reading;
  // Follows the chain of readings while HasMore holds and offers each one allowed as a whole word
  // on its own. `seen` bounds the walk by the size of the table.
  for (size_t seen = 0; seen < lexicon.ReadingCount(); ++seen, ++index) {
    LexiconReading reading;
    if (!lexicon.Reading(index, reading)) break;
    if (reading.Allows(pars::ReadingWhole)) {
      candidate_.readings[0] = index;
      candidate_.category = CategoryOf(&index, 1);
      slots_.OfferWhole(candidate_);
    }
    if (!reading.HasMore()) break;
  }
}

// Moves to the next reading of the same morph that may stand at `place`. `index` changes only on
// success, so a caller keeps its reading when the chain is at its end.
bool LexiconLookup::NextReading(uint32_t place, uint32_t& index) const {
  const LexiconView& lexicon = data_.Lexicon();
  LexiconReading reading;
  if (!lexicon.Reading(index, reading) || !reading.HasMore()) return false;
  for (uint32_t next = index + 1; lexicon.Reading(next, reading); ++next) {
    if (reading.Allows(place)) {
      index = next;
      return true;
    }
    if (!reading.HasMore()) return false;
  }
  return false;
}

bool LexiconLookup::FirstReading(size_t morph, uint32_t place, uint32_t& index) const {
  LexiconReading reading;
  // Set even when the result is false, so the caller must go by the result.
  index = morphs_[morph].reading;
  if (!data_.Lexicon().Reading(index, reading)) return false;
  return reading.Allows(place) || NextReading(place, index);
}

void LexiconLookup::ReadingVector(uint32_t readingIndex, StepValues& vector) const {
  const LexiconView& lexicon = data_.Lexicon();
  LexiconReading reading;
  // An unreadable reading gives an empty record, on which the program still runs.
  const ByteSpan record = lexicon.Reading(readingIndex, reading) ? lexicon.Record(reading.Cell()) : ByteSpan{};
  RunProgram(data_.Code().reading, [&](uint8_t, uint8_t d) { return lexicon.Feature(record, d); }, vector);
}

uint32_t LexiconLookup::CategoryOf(const uint32_t* readings, size_t count) const {
  StepValues values;
  WordFeatures(readings, count, values);
  return snv::CategoryOf(data_.Code().category, values);
}

void LexiconLookup::WordFeatures(const uint32_t* readings, size_t count, StepValues& values) const {
  const LexiconView& lexicon = data_.Lexicon();
  ByteSpan records[MaxMorphs];
  // The records sit in a fixed array, so a larger count from a caller is cut down.
  count = std::min(count, MaxMorphs);
  for (size_t i = 0; i < count; ++i) {
    LexiconReading reading;
    records[i] = lexicon.Reading(readings[i], reading) ? lexicon.Record(reading.Cell()) : ByteSpan{};
  }
  RunProgram(
      data_.Code().category,
      [&](uint8_t mode, uint8_t d) {
        return CombineValues(mode, count, [&](size_t i) { return lexicon.Feature(records[i], d); });
      },
      values);
}

// The sum of the weights, each counted as often as JunctionScore adds a pair for it. With three
// morphs, an adjacent entry of weight 2 and a first-last entry of weight 3 give 2 * 2 + 3 = 7. A
// new pair type must be entered in both methods.
uint64_t LexiconLookup::Normaliser(size_t morphs) const {
  uint64_t sum = 0;
  for (const CompoundEntry& entry : data_.Code().compound) {
    if (entry.type <= pars::PairsEarlierLast)
      sum += uint64_t{entry.weight} * (morphs - 1);
    else if (entry.type == pars::PairsFirstLast)
      sum += entry.weight;
  }
  return sum;
}

uint32_t LexiconLookup::JunctionScore(size_t morphs, uint32_t fragmentation) const {
  const size_t features = data_.Code().reading.steps.size();
  auto pair = [&](const CompoundEntry& entry, size_t a, size_t b) -> uint64_t {
    // A step number beyond the reading program counts as value 0, and a cell outside the table
    // adds nothing. The table lies row by row: x 2, y 3 and 5 columns give index 13.
    const size_t x = entry.left < features ? vectors_[a][entry.left] : 0;
    const size_t y = entry.right < features ? vectors_[b][entry.right] : 0;
    const size_t index = x * entry.columns + y;
    return index < entry.table.size() ? uint64_t{entry.weight} * entry.table[index] : 0;
  };
  uint64_t sum = 0;
  for (const CompoundEntry& entry : data_.Code().compound) {
    switch (entry.type) {
      case pars::PairsAdjacent:
        for (size_t a = 0; a + 1 < morphs; ++a) sum += pair(entry, a, a + 1);
        break;
      case pars::PairsFirstLater:
        for (size_t b = 1; b < morphs; ++b) sum += pair(entry, 0, b);
        break;
      case pars::PairsEarlierLast:
        for (size_t a = 0; a + 1 < morphs; ++a) sum += pair(entry, a, morphs - 1);
        break;
      case pars::PairsFirstLast: sum += pair(entry, 0, morphs - 1); break;
      default: break;
    }
  }
  // The weighted mean of the table values acts as a percentage of the fragmentation: 80 * 600 / 6
  // / 100 = 80, so a mean of 100 leaves it unchanged. The cap keeps the result out of the upper
  // half of the score.
  const uint64_t score = uint64_t{fragmentation} * sum / Normaliser(morphs) / 100;
  return static_cast<uint32_t>(std::min<uint64_t>(score, 0xFFFF));
}

// The reading combinations of a compound, one reading per morph, counted
// like an odometer with the last morph changing fastest.
void LexiconLookup::RecordCompound(size_t morphs, uint32_t fragmentation, size_t) {
  // Without any weight JunctionScore would divide by zero, so no compound is offered.
  if (data_.Code().compound.empty() || Normaliser(morphs) == 0) return;
  for (size_t m = 0; m < morphs; ++m) {
    // One morph without a reading for its place rules out the whole split.
    if (!FirstReading(m, PlaceOf(m, morphs), choice_[m])) return;
    ReadingVector(choice_[m], vectors_[m]);
  }
  candidate_.count = static_cast<uint8_t>(morphs);
  for (uint32_t tried = 0; tried < data_.Form().maxCombinations; ++tried) {
    const uint32_t junction = JunctionScore(morphs, fragmentation);
    candidate_.score = fragmentation << 16 | junction;
    std::copy(choice_.begin(), choice_.begin() + static_cast<std::ptrdiff_t>(morphs), candidate_.readings.begin());
    candidate_.category = CategoryOf(choice_.data(), morphs);
    slots_.OfferCompound(candidate_);
    if (!AdvanceOdometer(morphs)) return;
  }
}

// The next combination; false after the last one.
bool LexiconLookup::AdvanceOdometer(size_t morphs) {
  // Two morphs with 2 and 3 usable readings give six combinations: the last morph runs through its
  // three, then falls back to its first while the one before it moves on.
  for (size_t m = morphs; m-- > 0;) {
    const uint32_t place = PlaceOf(m, morphs);
    const bool advanced = NextReading(place, choice_[m]);
    if (!advanced) FirstReading(m, place, choice_[m]);
    // The vector follows the choice at once, after a reset as well, because the next JunctionScore
    // reads only the vectors.
    ReadingVector(choice_[m], vectors_[m]);
    if (advanced) return true;
  }
  return false;
}

}  // namespace snv
