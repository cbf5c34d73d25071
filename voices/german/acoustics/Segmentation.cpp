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

struct Run {
  uint32_t start = 0;
  uint32_t end = 0;
};

// The longest run of samples in [from, to) that pass the test.
template <typename Test>
Run LongestRun(const Test& test, uint32_t from, uint32_t to) {
  Run best;
  for (uint32_t s = from; s < to;) {
    if (!test(s)) {
      ++s;
      continue;
    }
    uint32_t end = s;
    while (end < to && test(end)) ++end;
    if (end - s > best.end - best.start) best = {s, end};
    s = end;
  }
  return best;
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

// The closure of a stop is the longest quiet run between the middle of the
// phone before and the phone's end: silence before the burst for unvoiced
// stops, where the event sits at the burst; a faint voice bar after the
// event for voiced stops between vowels.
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
    // Silence the library wrote is the closure where there is any; a faint
    // voice bar where there is none.
    auto silent = [&](uint32_t sample) { return utterance.sources[sample] == SampleSource::Silence; };
    Run closure = LongestRun(silent, lowest, phone.end);
    if (closure.end - closure.start < Samples(rules.shortestSilentClosureMs, rate))
      closure = LongestRun(quiet, lowest, phone.end);
    if (closure.end == closure.start) closure = {phone.event, phone.event};
    uint32_t closureStart = closure.start;
    uint32_t closureEnd = closure.end;
    const uint32_t longest = Samples(afterPause ? rules.closureAfterPauseMs : rules.maxClosureMs, rate);
    if (closureEnd - closureStart > longest) closureStart = closureEnd - longest;
    // A closure that begins after the event (a voiced stop) lies inside
    // the phone, which keeps the event as its start.
    SetStart(phones, i, std::min(closureStart, phone.event));
    phone.closureEnd = std::max(closureEnd, phone.start);
  }
}

// The shape of one period's spectrum, its level taken out: the library
// fades a vowel before a nasal, which says nothing about where the nasal
// begins.
std::vector<double> SpectralShape(const Utterance& u, uint32_t from, uint32_t to) {
  std::vector<double> db = HarmonicSpectrumDb(u.samples, from, to, 24);
  double mean = 0;
  for (double v : db) mean += v / static_cast<double>(db.size());
  for (double& v : db) v -= mean;
  return db;
}

// Within a few tens of milliseconds of the event, the join of a vowel and
// a nasal, liquid or glide is put on the period start that best parts the
// periods like each phone's centre from those like the other's.
void RefineSonorantJoins(const Utterance& utterance, std::vector<SegmentedPhone>& phones,
                         const SegmentationRules& rules) {
  const uint32_t reach = Samples(rules.sonorantSearchMs, utterance.sampleRate);
  const auto& starts = utterance.periodStarts;
  auto periodAt = [&](uint32_t sample) {
    return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), sample) - starts.begin());
  };
  for (size_t i = 1; i + 1 < phones.size(); ++i) {
    SegmentedPhone& left = phones[i - 1];
    SegmentedPhone& right = phones[i];
    bool vowelSonorant = IsVowelClass(left.phoneClass) && IsSonorantClass(right.phoneClass);
    bool sonorantVowel = IsSonorantClass(left.phoneClass) && IsVowelClass(right.phoneClass);
    if (!vowelSonorant && !sonorantVowel) continue;
    // Candidates stay between the middles of the two phones.
    const uint32_t lowest = std::max(left.start + (left.end - left.start) / 2, right.start > reach ? right.start - reach : 0);
    const uint32_t highest = std::min(right.start + (right.end - right.start) / 2, right.start + reach);
    const size_t first = periodAt(lowest), last = periodAt(highest);
    const size_t leftCentre = periodAt(left.start + (left.end - left.start) / 2) - 1;
    const size_t rightCentre = periodAt(right.start + (right.end - right.start) / 2) - 1;
    if (first == 0 || last + 1 >= starts.size() || first >= last || rightCentre + 1 >= starts.size()) continue;
    // Only where voicing runs on: periods one pitch period long.
    if (starts[last + 1] - starts[first] > (last + 1 - first) * utterance.periodSamples * 1.5) continue;
    auto leftShape = SpectralShape(utterance, starts[leftCentre], starts[leftCentre + 1]);
    auto rightShape = SpectralShape(utterance, starts[rightCentre], starts[rightCentre + 1]);
    // Per period of the window: how much nearer the left centre it is.
    std::vector<double> leftness;
    for (size_t k = first; k < last; ++k) {
      auto shape = SpectralShape(utterance, starts[k], starts[k + 1]);
      leftness.push_back(Distance(shape, rightShape) - Distance(shape, leftShape));
    }
    double bestScore = -1e300;
    size_t best = first;
    for (size_t k = first; k <= last; ++k) {
      double score = 0;
      for (size_t j = first; j < last; ++j) score += j < k ? leftness[j - first] : -leftness[j - first];
      if (score > bestScore) {
        bestScore = score;
        best = k;
      }
    }
    SetStart(phones, i, starts[best]);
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
