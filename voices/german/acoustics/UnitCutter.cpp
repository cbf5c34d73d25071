#include "voices/german/acoustics/UnitCutter.h"

#include <algorithm>
#include <cmath>

#include "voices/german/acoustics/SignalMeasures.h"

namespace german {

namespace {

bool IsVoiced(const Utterance& u, uint32_t sample) {
  return sample < u.sources.size() && u.sources[sample] == SampleSource::Voiced;
}

// Where a voiced run gives way to silence or noise: the library ends
// voicing at the end of a cycle, so this is where the next one would begin.
bool IsVoicingEnd(const Utterance& u, uint32_t sample) {
  return sample > 0 && sample < u.sources.size() && IsVoiced(u, sample - 1) && !IsVoiced(u, sample);
}

std::optional<uint32_t> NearestPeriodCut(const Utterance& u, uint32_t position, uint32_t lowest, uint32_t highest) {
  const auto reach = static_cast<uint32_t>(u.periodSamples * 0.6);
  const uint32_t from = std::max(lowest, position > reach ? position - reach : 0);
  const uint32_t to = std::min(highest, position + reach);
  std::optional<uint32_t> best;
  auto consider = [&](uint32_t candidate) {
    if (candidate < from || candidate > to) return;
    auto distance = [&](uint32_t c) { return c > position ? c - position : position - c; };
    if (!best || distance(candidate) < distance(*best)) best = candidate;
  };
  auto it = std::lower_bound(u.periodStarts.begin(), u.periodStarts.end(), from);
  for (; it != u.periodStarts.end() && *it <= to; ++it) consider(*it);
  for (uint32_t s = from; s <= to && s < u.sources.size(); ++s)
    if (IsVoicingEnd(u, s)) consider(s);
  return best;
}

std::optional<uint32_t> NearestUpwardCrossing(const Utterance& u, uint32_t position, uint32_t lowest,
                                              uint32_t highest) {
  const uint32_t reach = u.sampleRate / 500;  // 2 ms
  for (uint32_t d = 0; d <= reach; ++d) {
    for (uint32_t candidate : {position - std::min(d, position), position + d}) {
      if (candidate < std::max(lowest, 1u) || candidate > highest || candidate >= u.samples.size()) continue;
      if (u.samples[candidate - 1] < 0 && u.samples[candidate] >= 0) return candidate;
    }
  }
  return std::nullopt;
}

// Marks of the unit [start, end): the period starts and voicing ends
// inside it, relative to start.
std::vector<uint16_t> CandidateMarks(const Utterance& u, uint32_t start, uint32_t end) {
  std::vector<uint16_t> marks;
  auto it = std::upper_bound(u.periodStarts.begin(), u.periodStarts.end(), start);
  for (; it != u.periodStarts.end() && *it < end; ++it) marks.push_back(static_cast<uint16_t>(*it - start));
  for (uint32_t s = start + 1; s < end; ++s)
    if (IsVoicingEnd(u, s)) marks.push_back(static_cast<uint16_t>(s - start));
  std::sort(marks.begin(), marks.end());
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  return marks;
}

// Noise or silence between two voiced stretches gets marks at the pitch
// period, so that no interior period is longer than one and a half.
void FillGaps(std::vector<uint16_t>& marks, double period) {
  std::vector<uint16_t> filled;
  for (size_t i = 0; i < marks.size(); ++i) {
    filled.push_back(marks[i]);
    if (i + 1 == marks.size()) break;
    double gap = marks[i + 1] - marks[i];
    if (gap <= 1.5 * period) continue;
    int extra = static_cast<int>(std::lround(gap / period)) - 1;
    for (int k = 1; k <= extra; ++k)
      filled.push_back(static_cast<uint16_t>(marks[i] + std::lround(gap * k / (extra + 1))));
  }
  marks = filled;
}

// The head of a period ends where 97 % of its energy has passed; the tail
// begins a little after. Pitch changes then stretch or overlap the quiet
// part of the periods and leave their excitation whole.
void ChooseSplitPoints(HalfUnit& unit) {
  std::vector<double> energy(100, 0.0);
  for (size_t i = 0; i + 1 < unit.marks.size(); ++i) {
    const uint32_t from = unit.marks[i];
    const uint32_t length = unit.marks[i + 1] - from;
    for (uint32_t j = 0; j < length; ++j) {
      double x = unit.samples[from + j];
      energy[j * 100 / length] += x * x;
    }
  }
  double total = 0;
  for (double e : energy) total += e;
  int headEnd = 70;
  if (total > 0) {
    double running = 0;
    for (int p = 0; p < 100; ++p) {
      running += energy[static_cast<size_t>(p)];
      if (running >= 0.97 * total) {
        headEnd = p + 1;
        break;
      }
    }
  }
  headEnd = std::clamp(headEnd, 55, 85);
  unit.splitA = static_cast<int16_t>(headEnd);
  unit.splitB = static_cast<int16_t>(std::min(95, headEnd + 12));
}

uint16_t NearestMark(const HalfUnit& unit, double fraction) {
  const double target = fraction * static_cast<double>(unit.samples.size());
  if (unit.marks.empty()) return static_cast<uint16_t>(target);
  uint16_t best = unit.marks.front();
  for (uint16_t m : unit.marks)
    if (std::abs(m - target) < std::abs(best - target)) best = m;
  return best;
}

double CentreLevel(const HalfUnit& unit, double period) {
  const size_t span = std::min(unit.samples.size(), static_cast<size_t>(2 * period));
  if (unit.unitClass == 0) return LevelDb(Rms(unit.samples, 0, span));
  return LevelDb(Rms(unit.samples, unit.samples.size() - span, unit.samples.size()));
}

}  // namespace

CutPoint PlaceCut(const Utterance& utterance, uint32_t position, uint32_t lowest, uint32_t highest) {
  highest = std::min<uint32_t>(highest, static_cast<uint32_t>(utterance.samples.size()));
  position = std::clamp(position, lowest, std::max(lowest, highest));
  const bool voiced = IsVoiced(utterance, position) || (position > 0 && IsVoiced(utterance, position - 1));
  if (voiced) {
    if (auto cut = NearestPeriodCut(utterance, position, lowest, highest)) return {*cut, true};
  }
  if (auto cut = NearestUpwardCrossing(utterance, position, lowest, highest)) return {*cut, false};
  return {position, false};
}

void DecideRendering(HalfUnit& unit, double periodSamples, double voicedFraction) {
  const auto length = static_cast<uint32_t>(unit.samples.size());
  if (voicedFraction >= 0.5 && unit.marks.size() >= 3) {
    unit.kind = UnitKind::Voiced;
    FillGaps(unit.marks, periodSamples);
    ChooseSplitPoints(unit);
  } else {
    unit.kind = UnitKind::Unvoiced;
    unit.marks.clear();
  }
  // Shortening keeps the transition at the boundary (the end of a left
  // half, the start of a right half) and gives up the phone's middle;
  // lengthening repeats periods of that steady middle.
  if (unit.unitClass == 0) {
    unit.flags = FitKeepBefore | StretchAround;
    unit.fitAnchor = static_cast<uint16_t>(length > 0 ? length - 1 : 0);
    unit.stretchAnchor = NearestMark(unit, 0.3);
  } else {
    unit.flags = FitKeepAfter | StretchAround;
    unit.fitAnchor = 0;
    unit.stretchAnchor = NearestMark(unit, 0.7);
  }
}

HalfUnit CutUnit(const Utterance& utterance, CutPoint from, CutPoint to, uint16_t unitClass) {
  const auto total = static_cast<uint32_t>(utterance.samples.size());
  const uint32_t start = from.onPeriod && from.at > 0 ? from.at - 1 : from.at;
  const uint32_t end = std::min(total, to.onPeriod ? to.at + 1 : to.at);
  HalfUnit unit;
  unit.unitClass = unitClass;
  unit.sampleRate = utterance.sampleRate;
  unit.samples.assign(utterance.samples.begin() + start, utterance.samples.begin() + std::max(start, end));
  unit.marks = CandidateMarks(utterance, start, end);
  size_t voiced = 0;
  for (uint32_t s = start; s < end; ++s) voiced += IsVoiced(utterance, s) ? 1 : 0;
  const double fraction = end > start ? static_cast<double>(voiced) / (end - start) : 0;
  DecideRendering(unit, utterance.periodSamples, fraction);
  unit.centreLevelDb = CentreLevel(unit, utterance.periodSamples);
  return unit;
}

PairUnits CutPair(const Utterance& utterance, const std::vector<SegmentedPhone>& phones, size_t leftIndex) {
  const SegmentedPhone& left = phones[leftIndex];
  const SegmentedPhone& right = phones[leftIndex + 1];
  const uint32_t boundary = right.start;
  CutPoint leftCentre = PlaceCut(utterance, left.centre, left.start, boundary > 0 ? boundary - 1 : 0);
  CutPoint join = PlaceCut(utterance, boundary, leftCentre.at + 1, right.centre > 0 ? right.centre - 1 : 0);
  CutPoint rightCentre = PlaceCut(utterance, right.centre, join.at + 1, right.end);
  PairUnits pair{CutUnit(utterance, leftCentre, join, 0), CutUnit(utterance, join, rightCentre, 1)};
  for (HalfUnit* unit : {&pair.first, &pair.second}) {
    unit->left = left.code;
    unit->right = right.code;
  }
  return pair;
}

std::optional<size_t> FindPair(const std::vector<SegmentedPhone>& phones, const std::vector<uint8_t>& expected,
                               size_t left) {
  if (left + 1 >= expected.size()) return std::nullopt;
  // The same phones, but for the pair's own, which the library may say
  // otherwise in this context: its realisation is the pair's sound.
  if (phones.size() == expected.size()) {
    bool same = true;
    for (size_t i = 0; i < phones.size(); ++i)
      same = same && (phones[i].code == expected[i] || i == left || i == left + 1);
    if (same) return left;
  }
  // The library changed some other phone: any place where the pair stands
  // with the same left neighbour will do.
  for (size_t i = 0; i + 1 < phones.size(); ++i) {
    if (phones[i].code != expected[left] || phones[i + 1].code != expected[left + 1]) continue;
    if (left > 0 && (i == 0 || phones[i - 1].code != expected[left - 1])) continue;
    return i;
  }
  return std::nullopt;
}

}  // namespace german
