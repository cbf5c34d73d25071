#include "engine/text/Syllabification.h"

#include "engine/framework/Phonemes.h"

namespace snv {

namespace {

using namespace phoneme_item;

uint8_t SonorityOf(const ParserSounds& sounds, uint16_t item) {
  return sounds.Sonority(static_cast<uint8_t>(item & CodeMask));
}

uint16_t BoundaryOf(uint16_t item) { return item & BoundaryMask; }

// Step 1: an item of sonority d > 0 is a nucleus when it is at least as
// sonorous as the last sonorous item before it and the next item of another
// sonority is less sonorous; with no such item after it, when it is more
// sonorous than the one before or that one was a nucleus.
void MarkNuclei(const ParserSounds& sounds, uint16_t* items, size_t count) {
  uint8_t last = 0;
  bool lastWasNucleus = false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t d = SonorityOf(sounds, items[i]);
    if (d == 0) continue;
    uint8_t following = 0;
    for (size_t j = i + 1; j < count && following == 0; ++j) {
      const uint8_t s = SonorityOf(sounds, items[j]);
      if (s != 0 && s != d) following = s;
    }
    const bool nucleus = d >= last && (following != 0 ? following < d : d > last || lastWasNucleus);
    if (nucleus) items[i] |= Nucleus;
    last = d;
    lastWasNucleus = nucleus;
  }
}

// The longest permitted onset before the nucleus at n, not reaching back to
// the item at `limit`; 0 when none fits.
size_t LongestOnset(const ParserSounds& sounds, const uint16_t* items, size_t limit, size_t n) {
  size_t best = 0;
  const size_t room = n - limit - 1;
  for (const std::vector<uint8_t>& onset : sounds.onsets) {
    if (onset.empty() || onset.size() > room || onset.size() <= best) continue;
    bool fits = true;
    for (size_t t = 0; t < onset.size() && fits; ++t) fits = (items[n - 1 - t] & CodeMask) == onset[t];
    if (fits) best = onset.size();
  }
  return best;
}

// Step 2: the syllable start between the nuclei at p and n.
void StartSyllable(const ParserSounds& sounds, uint16_t* items, size_t p, size_t n) {
  const size_t between = n - p - 1;
  if (between == 0) {
    MakeSyllableStart(items[n]);
    return;
  }
  const uint16_t atNucleus = BoundaryOf(items[n]);
  if (between == 1) {
    // A morph boundary right at the nucleus (a part or syllable that begins
    // with a vowel) is the syllable boundary; the item before it stays in
    // the syllable before.
    if (atNucleus != BoundarySyllable && atNucleus != BoundaryWord) MakeSyllableStart(items[p + 1]);
    return;
  }
  for (size_t i = p + 1; i <= n; ++i) {
    const uint16_t boundary = BoundaryOf(items[i]);
    if (boundary == 0) continue;
    if (boundary == BoundaryMask) MakeSyllableStart(items[n - 1]);
    return;
  }
  const size_t onset = LongestOnset(sounds, items, p, n);
  MakeSyllableStart(items[n - (onset != 0 ? onset : 1)]);
}

// Step 3: the soft junctions from p up to n go.
void DropSoftJunctions(uint16_t* items, size_t p, size_t n) {
  for (size_t i = p; i <= n; ++i)
    if (BoundaryOf(items[i]) == BoundaryMask) items[i] &= static_cast<uint16_t>(~BoundaryMask);
}

}  // namespace

void MakeSyllableStart(uint16_t& item) {
  const uint16_t boundary = item & BoundaryMask;
  if (boundary == BoundarySyllable || boundary == BoundaryWord) return;
  item = static_cast<uint16_t>((item & ~BoundaryMask) | BoundarySyllable);
}

void Syllabify(const ParserSounds& sounds, uint16_t* items, size_t count) {
  MarkNuclei(sounds, items, count);
  size_t previous = count;
  for (size_t i = 0; i < count; ++i) {
    if ((items[i] & Nucleus) == 0) continue;
    if (previous != count) {
      StartSyllable(sounds, items, previous, i);
      DropSoftJunctions(items, previous, i);
    }
    previous = i;
  }
}

}  // namespace snv
