/*
 * Collects the set of phone pairs from transcribed words and stores it as text. Each accepted word
 * adds its inner pairs and leaves its first and last phone in two sets; Complete then crosses
 * those sets to form the pairs between words and at pauses. It therefore has to follow the last
 * word, or later initials and finals would be missing from the crossing. Text and Parse carry the
 * pair table, but not the word counts or the two sets.
 */
#include "voices/german/acoustics/PairInventory.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "engine/framework/Phonemes.h"

namespace german {

// Dropped phonemes leave their neighbours adjacent, so these form a pair. The first unknown
// phoneme ends the work, so later unknown ones in the same word are not recorded.
std::vector<uint8_t> WordCodes(const TranscribedWord& word, const PhoneTable& phones, std::set<std::string>& unknown) {
  std::vector<uint8_t> codes;
  for (const TranscribedPhone& phone : word) {
    const PhoneEntry* entry = phones.Find(phone.espeak);
    if (!entry) {
      unknown.insert(phone.espeak);
      return {};
    }
    if (entry->phoneClass == PhoneClass::None || entry->phoneClass == PhoneClass::Pause) continue;
    codes.push_back(entry->code);
  }
  return codes;
}

bool PairInventory::AddTranscription(const std::string& transcription, const PhoneTable& phones) {
  std::vector<TranscribedWord> words = SplitTranscription(transcription);
  // A transcription with no words at all is skipped here too.
  if (HasLanguageSwitch(transcription) || words.size() != 1) {
    ++skipped_;
    return false;
  }
  std::vector<uint8_t> codes = WordCodes(words[0], phones, unknown_);
  // Empty either because a phoneme was unknown or because all of them were dropped.
  if (codes.empty()) {
    ++skipped_;
    return false;
  }
  AddWord(codes);
  return true;
}

// Three codes give two pairs. A word of one phone gives none, but still counts as both an initial
// and a final.
void PairInventory::AddWord(const std::vector<uint8_t>& codes) {
  if (codes.empty()) return;
  ++words_;
  for (size_t i = 0; i + 1 < codes.size(); ++i) {
    PairInfo& info = pairs_[{codes[i], codes[i + 1]}];
    ++info.count;
    info.origins |= InWord;
  }
  initials_.insert(codes.front());
  finals_.insert(codes.back());
}

// Only origin bits are added, so a pair that occurs in no word is created with count 0, and one
// already seen keeps its count.
void PairInventory::Complete() {
  for (uint8_t last : finals_)
    for (uint8_t first : initials_) pairs_[{last, first}].origins |= AcrossWords;
  for (uint8_t first : initials_) pairs_[{snv::PhonemePause, first}].origins |= AtPause;
  for (uint8_t last : finals_) pairs_[{last, snv::PhonemePause}].origins |= AtPause;
}

// Counts distinct pairs, not occurrences. A pair with several origins is counted under each, so
// the totals for single origins can add up to more than the number of pairs.
size_t PairInventory::CountOf(uint8_t origin) const {
  size_t n = 0;
  for (const auto& [pair, info] : pairs_) n += (info.origins & origin) ? 1 : 0;
  return n;
}

std::string PairInventory::Text() const {
  std::ostringstream out;
  out << "# phone pairs: left right (codes), occurrences inside words, origins (1 word, 2 across, 4 pause),"
         " SAMPA\n";
  for (const auto& [pair, info] : pairs_) {
    char line[96];
    std::snprintf(line, sizeof line, "%02x %02x %llu %u %s %s\n", pair.first, pair.second,
                  static_cast<unsigned long long>(info.count), info.origins, snv::SampaOf(pair.first),
                  snv::SampaOf(pair.second));
    out << line;
  }
  return out.str();
}

// Restores the pairs alone; Complete would add nothing to the result, as its initials and finals
// are empty. The origin argument names the input in error messages.
PairInventory PairInventory::Parse(const std::string& text, const std::string& origin) {
  PairInventory inventory;
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    unsigned left = 0, right = 0, origins = 0;
    unsigned long long count = 0;
    // Reading stops after four fields, so the SAMPA columns are ignored. Codes must lie between 1
    // and 255. If a pair is listed twice, the later line replaces the earlier.
    if (std::sscanf(line.c_str(), "%x %x %llu %u", &left, &right, &count, &origins) != 4 || left > 255 ||
        right > 255 || left == 0 || right == 0)
      throw std::runtime_error(origin + ":" + std::to_string(lineNumber) + ": want: left right count origins");
    inventory.pairs_[{static_cast<uint8_t>(left), static_cast<uint8_t>(right)}] = {count,
                                                                                  static_cast<uint8_t>(origins)};
  }
  return inventory;
}

}  // namespace german
