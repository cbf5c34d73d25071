#include "voices/german/acoustics/Segmentation.h"

#include <algorithm>

#include "voices/german/acoustics/SignalMeasures.h"

namespace german {

namespace {

uint32_t Samples(double ms, uint32_t rate) { return static_cast<uint32_t>(ms * rate / 1000.0); }

void SetStart(std::vector<SegmentedPhone>& phones, size_t i, uint32_t start) {
  phones[i].start = start;
  if (i > 0) phones[i - 1].end = start;
}

// Quiet samples: silent by source, or far below the phone before.
class QuietTest {
 public:
  static constexpr size_t Hop = 16;

  QuietTest(const Utterance& utterance) : utterance_(utterance), frames_(FrameRms(utterance.samples, Hop, 64)) {}

  void SetReference(double rms, double fraction) { threshold_ = rms * fraction; }

  bool operator()(uint32_t sample) const {
    if (sample >= utterance_.samples.size()) return false;
    if (utterance_.sources[sample] == SampleSource::Silence) return true;
    return frames_[sample / Hop] < threshold_;
  }

  double PeakRms(uint32_t from, uint32_t to) const {
    double peak = 0;
    for (uint32_t s = from; s < to && s / Hop < frames_.size(); s += Hop) peak = std::max(peak, frames_[s / Hop]);
    return peak;
  }

 private:
  const Utterance& utterance_;
  std::vector<double> frames_;
  double threshold_ = 0;
};

// The voiced period starts within [from, to).
std::vector<uint32_t> PeriodStartsIn(const Utterance& utterance, uint32_t from, uint32_t to) {
  auto first = std::lower_bound(utterance.periodStarts.begin(), utterance.periodStarts.end(), from);
  auto last = std::lower_bound(first, utterance.periodStarts.end(), to);
  return {first, last};
}

}  // namespace

std::vector<SegmentedPhone> PhonesFromEvents(const Utterance& utterance, const PhoneTable& phones) {
  std::vector<SegmentedPhone> result;
  for (const PhonemeEvent& event : utterance.phonemes) {
    const PhoneEntry* entry = phones.Find(event.name);
    if (!entry) throw UnknownPhoneme("eSpeak NG phoneme \"" + event.name + "\" is not in the phone table");
    if (entry->phoneClass == PhoneClass::None) continue;
    if (entry->phoneClass == PhoneClass::Pause && !result.empty() && result.back().phoneClass == PhoneClass::Pause)
      continue;
    SegmentedPhone phone;
    phone.entry = entry;
    phone.code = entry->code;
    phone.phoneClass = entry->phoneClass;
    phone.event = phone.start = phone.closureEnd = event.sample;
    result.push_back(phone);
  }
  const auto total = static_cast<uint32_t>(utterance.samples.size());
  for (size_t i = 0; i < result.size(); ++i) result[i].end = i + 1 < result.size() ? result[i + 1].start : total;
  return result;
}

// The closure of a stop is the quiet run just before its burst (unvoiced
// stops, where the event sits at the burst) or just after its event
// (voiced stops between vowels, whose closure is a faint voice bar).
void MoveClosuresBack(const Utterance& utterance, std::vector<SegmentedPhone>& phones,
                      const SegmentationRules& rules) {
  QuietTest quiet(utterance);
  const uint32_t rate = utterance.sampleRate;
  for (size_t i = 1; i < phones.size(); ++i) {
    SegmentedPhone& phone = phones[i];
    if (!HasClosure(phone.phoneClass)) continue;
    const SegmentedPhone& before = phones[i - 1];
    const bool afterPause = before.phoneClass == PhoneClass::Pause;
    quiet.SetReference(quiet.PeakRms(before.start, before.end), rules.quietFraction);
    const uint32_t lowest = before.start + (before.end - before.start) / 2;
    uint32_t closureStart = phone.event;
    uint32_t closureEnd = phone.event;
    if (phone.event > lowest && quiet(phone.event - 1)) {
      while (closureStart > lowest && quiet(closureStart - 1)) --closureStart;
      while (closureEnd < phone.end && quiet(closureEnd)) ++closureEnd;
    } else {
      uint32_t s = phone.event;
      while (s < phone.end && !quiet(s)) ++s;
      if (s < phone.end) {
        closureStart = closureEnd = s;
        while (closureEnd < phone.end && quiet(closureEnd)) ++closureEnd;
      }
    }
    const uint32_t longest = Samples(afterPause ? rules.closureAfterPauseMs : rules.maxClosureMs, rate);
    if (closureEnd - closureStart > longest) closureStart = closureEnd - longest;
    // A closure that begins after the event (a voiced stop) lies inside
    // the phone, which keeps the event as its start.
    SetStart(phones, i, std::min(closureStart, phone.event));
    phone.closureEnd = std::max(closureEnd, phone.start);
  }
}

// Within a few tens of milliseconds of the event, the join of a vowel and
// a nasal, liquid or glide is put on the period start with the greatest
// change between the two periods before and the two after.
void RefineSonorantJoins(const Utterance& utterance, std::vector<SegmentedPhone>& phones,
                         const SegmentationRules& rules) {
  constexpr int Harmonics = 24;
  const uint32_t reach = Samples(rules.sonorantSearchMs, utterance.sampleRate);
  for (size_t i = 1; i < phones.size(); ++i) {
    SegmentedPhone& left = phones[i - 1];
    SegmentedPhone& right = phones[i];
    bool vowelSonorant = IsVowelClass(left.phoneClass) && IsSonorantClass(right.phoneClass);
    bool sonorantVowel = IsSonorantClass(left.phoneClass) && IsVowelClass(right.phoneClass);
    if (!vowelSonorant && !sonorantVowel) continue;
    // Candidates stay in the middle half of the two phones together.
    uint32_t lowest = std::max(left.start + (right.start - left.start) / 2, right.start > reach ? right.start - reach : 0);
    uint32_t highest = std::min(right.start + (right.end - right.start) / 2, right.start + reach);
    std::vector<uint32_t> starts = PeriodStartsIn(utterance, left.start, right.end);
    double bestChange = -1;
    uint32_t best = right.start;
    for (size_t k = 2; k + 2 < starts.size(); ++k) {
      if (starts[k] < lowest || starts[k] > highest) continue;
      // Only where voicing runs on: neighbours one period apart.
      if (starts[k + 2] - starts[k - 2] > 5 * utterance.periodSamples) continue;
      auto a = HarmonicSpectrumDb(utterance.samples, starts[k - 2], starts[k - 1], Harmonics);
      auto b = HarmonicSpectrumDb(utterance.samples, starts[k - 1], starts[k], Harmonics);
      auto c = HarmonicSpectrumDb(utterance.samples, starts[k], starts[k + 1], Harmonics);
      auto d = HarmonicSpectrumDb(utterance.samples, starts[k + 1], starts[k + 2], Harmonics);
      for (int h = 0; h < Harmonics; ++h) {
        a[h] = (a[h] + b[h]) / 2;
        c[h] = (c[h] + d[h]) / 2;
      }
      double change = Distance(a, c);
      if (change > bestChange) {
        bestChange = change;
        best = starts[k];
      }
    }
    if (bestChange >= 0) SetStart(phones, i, best);
    right.closureEnd = right.start;
  }
}

void PlaceCentres(std::vector<SegmentedPhone>& phones) {
  for (SegmentedPhone& phone : phones) {
    if (HasClosure(phone.phoneClass) && phone.closureEnd > phone.start) {
      phone.centre = phone.start + (phone.closureEnd - phone.start) / 2;
    } else {
      phone.centre = phone.start + (phone.end - phone.start) / 2;
    }
  }
}

std::vector<SegmentedPhone> Segment(const Utterance& utterance, const PhoneTable& phones,
                                    const SegmentationRules& rules) {
  std::vector<SegmentedPhone> result = PhonesFromEvents(utterance, phones);
  MoveClosuresBack(utterance, result, rules);
  RefineSonorantJoins(utterance, result, rules);
  PlaceCentres(result);
  return result;
}

}  // namespace german
