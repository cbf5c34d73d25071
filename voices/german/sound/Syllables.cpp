/*
 * Splits a word's phones into syllables by finding the vowels that act as nuclei and giving each
 * later nucleus the longest permitted onset before it. Permitted clusters are looked up as SAMPA
 * text, so the set's entries and the text built in IsOnset must use the same spelling, with one
 * blank between phones.
 */
#include "voices/german/sound/Syllables.h"

#include <algorithm>
#include <set>
#include <string>

#include "engine/framework/Phonemes.h"

namespace german {

namespace {

// Onsets of more than one consonant, in SAMPA with blanks between phones.
const std::set<std::string>& ClusterOnsets() {
  static const std::set<std::string> onsets = [] {
    std::set<std::string> all;
    for (const char* stop : {"p", "b", "t", "d", "k", "g", "f", "(pf)"})
      for (const char* liquid : {"l", "R", "r"}) all.insert(std::string(stop) + " " + liquid);
    for (const char* second : {"p", "t", "m", "n", "l", "v", "R", "r"}) all.insert(std::string("S ") + second);
    for (const char* third : {"R", "r"}) {
      all.insert(std::string("S p ") + third);
      all.insert(std::string("S t ") + third);
    }
    for (const char* cluster : {"S p l", "k n", "g n", "k v", "(ts) v"}) all.insert(cluster);
    // The stop and liquid loop above also produces these two, which are not allowed as onsets.
    all.erase("t l");
    all.erase("d l");
    return all;
  }();
  return onsets;
}

bool IsVowel(uint8_t code, const PhoneFeatures& features) { return (features.Flags(code) & FeatureBit("vowel")) != 0; }

// A vowel begins a nucleus, but for [6] after a vowel, which glides off it.
bool BeginsNucleus(const std::vector<uint8_t>& codes, size_t i, const PhoneFeatures& features) {
  if (!IsVowel(codes[i], features)) return false;
  return !(i > 0 && IsVowel(codes[i - 1], features) && std::string(snv::SampaOf(codes[i])) == "6");
}

}  // namespace

bool IsOnset(const std::vector<uint8_t>& consonants) {
  // An empty run counts as an onset, so the search in SyllableStarts succeeds at the latest at the
  // vowel itself.
  if (consonants.empty()) return true;
  if (consonants.size() == 1) return std::string(snv::SampaOf(consonants[0])) != "N";
  std::string text;
  for (uint8_t code : consonants) text += (text.empty() ? "" : " ") + std::string(snv::SampaOf(code));
  return ClusterOnsets().count(text) != 0;
}

std::vector<bool> SyllableStarts(const std::vector<uint8_t>& codes, const PhoneFeatures& features) {
  std::vector<bool> starts(codes.size(), false);
  if (codes.empty()) return starts;
  starts[0] = true;
  // The size of the word stands for "no nucleus yet". Consonants before the first nucleus
  // therefore stay in the first syllable.
  size_t previousNucleus = codes.size();
  for (size_t i = 0; i < codes.size(); ++i) {
    if (!BeginsNucleus(codes, i, features)) continue;
    if (previousNucleus != codes.size()) {
      // The longest onset at the end of the consonants between the nuclei.
      size_t onset = i;
      // Trying the earliest start first finds the longest onset. Between two vowels, [n t R] fails
      // and [t R] fits, so the syllable starts at [t]; a lone [N] fails, so it starts at the
      // vowel.
      for (size_t from = previousNucleus + 1; from <= i; ++from) {
        if (IsOnset(std::vector<uint8_t>(codes.begin() + static_cast<long>(from), codes.begin() + static_cast<long>(i)))) {
          onset = from;
          break;
        }
      }
      starts[onset] = true;
    }
    previousNucleus = i;
  }
  return starts;
}

}  // namespace german
