/*
 * Turns a flat list of timed phones into sentences of words, then into the engine's input units,
 * and later reads the source's durations back onto the segments of the feature model. The steps
 * are tied by position: word w becomes unit w, and phone p of a word becomes item p of that unit.
 * TimedSegments relies on both when it looks up a segment's word and phone, so a change to the
 * order or number of units or items must be made on both sides.
 */
#include "voices/german/sound/SpokenSentences.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "engine/framework/PhonemeUnits.h"
#include "engine/framework/Phonemes.h"
#include "engine/framework/Records.h"
#include "engine/framework/Stream.h"
#include "engine/framework/Unit.h"
#include "voices/german/sound/Syllables.h"

namespace german {

namespace {

namespace item = snv::phoneme_item;

constexpr uint16_t LengthMarkLong = 0x1000;  // length mark 1

bool IsPause(const TimedPhone& phone) { return phone.phoneClass == PhoneClass::Pause; }

// The word each phone belongs to: its own, else the one before, else the one after.
std::vector<int> WordsOfPhones(const std::vector<TimedPhone>& phones) {
  // For phones with words -1, 0, -1, 1 the first pass gives -1, 0, 0, 1 and the backward pass
  // fills the start, giving 0, 0, 0, 1. Pauses keep -1, and so do all phones of a sentence where
  // none has a word.
  std::vector<int> words(phones.size(), -1);
  int last = -1;
  for (size_t i = 0; i < phones.size(); ++i) {
    if (IsPause(phones[i])) continue;
    last = phones[i].word >= 0 ? phones[i].word : last;
    words[i] = last;
  }
  int next = -1;
  for (size_t i = phones.size(); i-- > 0;) {
    if (IsPause(phones[i])) continue;
    if (words[i] >= 0) next = words[i];
    else words[i] = next;
  }
  return words;
}

// Walks the phones once, opening a word whenever the word number changes, and settles function
// words and phrase ends afterwards, since these need whole words and their successors.
SpokenSentence SentenceOf(int index, const std::vector<TimedPhone>& phones) {
  SpokenSentence sentence;
  sentence.index = index;
  const std::vector<int> wordOf = WordsOfPhones(phones);
  int current = -1;
  double pending = 0;  // a pause not yet given to a word
  for (size_t i = 0; i < phones.size(); ++i) {
    if (IsPause(phones[i])) {
      pending += phones[i].durationMs;
      continue;
    }
    if (wordOf[i] < 0) continue;
    if (wordOf[i] != current) {
      // The pause is known to lie between two words only once the next word starts. Before the
      // first word there is nothing to attach it to.
      if (!sentence.words.empty() && pending > 0) {
        sentence.words.back().pauseMs = pending;
        sentence.words.back().end = PhraseEnd::Intonation;
      }
      sentence.words.emplace_back();
      current = wordOf[i];
    }
    // This also drops a pause inside a word and one before the first word, so neither is credited
    // to a later boundary.
    pending = 0;
    sentence.words.back().phones.push_back({phones[i].code, phones[i].isLong, phones[i].stress, phones[i].durationMs});
  }
  // Secondary stress alone still leaves a word a function word.
  for (SpokenWord& word : sentence.words)
    word.function = std::none_of(word.phones.begin(), word.phones.end(), [](const SpokenPhone& p) { return p.stress == 1; });
  if (!sentence.words.empty()) sentence.words.back().end = PhraseEnd::Intonation;
  // Runs after the intonation ends are set, because those take precedence. Content, function,
  // content gives an accent end after the first word only.
  for (size_t w = 0; w + 1 < sentence.words.size(); ++w) {
    SpokenWord& word = sentence.words[w];
    if (word.end == PhraseEnd::None && !word.function && sentence.words[w + 1].function) word.end = PhraseEnd::Accent;
  }
  return sentence;
}

// The phone code fills the low byte and the marks are added as bits above it, one item per phone.
std::vector<uint16_t> ItemsOf(const SpokenWord& word, const PhoneFeatures& features) {
  std::vector<uint8_t> codes;
  for (const SpokenPhone& phone : word.phones) codes.push_back(phone.code);
  const std::vector<bool> starts = SyllableStarts(codes, features);
  std::vector<uint16_t> items;
  for (size_t i = 0; i < word.phones.size(); ++i) {
    const SpokenPhone& phone = word.phones[i];
    uint16_t code = phone.code;
    if (phone.stress == 1) code |= item::StressPrimary;
    if (phone.stress == 2) code |= item::StressSecondary;
    // The first phone also counts as a syllable start, but there the word itself begins, so it
    // gets no boundary mark.
    if (starts[i] && i > 0) code |= item::BoundarySyllable;
    if (phone.isLong) code |= LengthMarkLong;
    items.push_back(code);
  }
  return items;
}

}  // namespace

// The map gathers phones by sentence number, even if they are not adjacent, and yields the
// sentences in ascending order. Those left without words, such as ones of pauses only, are
// dropped.
std::vector<SpokenSentence> SpokenSentences(const std::vector<TimedPhone>& timed) {
  std::map<int, std::vector<TimedPhone>> bySentence;
  for (const TimedPhone& phone : timed) bySentence[phone.sentence].push_back(phone);
  std::vector<SpokenSentence> sentences;
  for (const auto& [index, phones] : bySentence) {
    SpokenSentence sentence = SentenceOf(index, phones);
    if (!sentence.words.empty()) sentences.push_back(std::move(sentence));
  }
  return sentences;
}

std::vector<uint8_t> InputUnits(const SpokenSentence& sentence, const PhoneFeatures& features) {
  snv::Stream units(0, 4096);
  snv::UnitWriter writer;
  for (const SpokenWord& word : sentence.words) {
    if (word.function) snv::rec::AddEmpty(writer, snv::rec::PCFunctional);
    else snv::rec::AddU32(writer, snv::rec::PCAccent, 1);
    if (word.end == PhraseEnd::Intonation) snv::rec::AddU32(writer, snv::rec::PCIP, 1);
    if (word.end == PhraseEnd::Accent) snv::rec::AddU32(writer, snv::rec::PCAP, 1);
    const std::vector<uint16_t> items = ItemsOf(word, features);
    snv::AppendPhonemeItems(writer, items.data(), items.size());
    // One flush per word closes its unit, which keeps unit numbers equal to word indices.
    if (!writer.FlushUnit(units)) throw std::runtime_error("no memory for the units of a sentence");
  }
  return std::vector<uint8_t>(units.Data(), units.Data() + units.Length());
}

std::vector<TimedSegment> TimedSegments(const snv::FeatureModel& model, const SpokenSentence& sentence) {
  std::vector<TimedSegment> timed;
  for (int s = 1; s + 1 < model.SegmentCount(); ++s) {
    const snv::SegmentRecord& record = model.Segment(s);
    const int32_t unit = record.UnitIndex();
    if (unit < 0 || static_cast<size_t>(unit) >= sentence.words.size())
      throw std::logic_error("a segment of no word of sentence " + std::to_string(sentence.index));
    const SpokenWord& word = sentence.words[static_cast<size_t>(unit)];
    TimedSegment segment{s, record.Phone(), record.Get(snv::feature::SegLong), 0};
    if (record.Phone() == snv::PhonemePause) {
      // A pause of 300 ms at an intonation end gives 10 * (300 - 125) = 1750, and one of 80 ms
      // gives 0 rather than a negative target.
      const double silence = word.end == PhraseEnd::Intonation ? IpSilenceMs : 0;
      segment.target = 10 * std::max(0.0, word.pauseMs - silence);
    } else {
      // Comparing the phone code as well as the range catches a model built from another sentence
      // or with shifted positions.
      const int32_t position = record.CodePosition();
      if (position < 0 || static_cast<size_t>(position) >= word.phones.size() ||
          word.phones[static_cast<size_t>(position)].code != record.Phone())
        throw std::logic_error("segment " + std::to_string(s) + " of sentence " + std::to_string(sentence.index) +
                               " is not its word's phone");
      segment.target = 10 * word.phones[static_cast<size_t>(position)].durationMs;
    }
    timed.push_back(segment);
  }
  return timed;
}

}  // namespace german
