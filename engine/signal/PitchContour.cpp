/*
 * Turns the tone codes of a job list into a start and an end frequency per job, f1 and f2, written
 * into the caller's list. The walk draws base and top lines, reads the tone codes against them,
 * then fills the frequencies still at 0. Zero means unset, so the filling passes write just where
 * they find one. While codes are read, one ToneTargets carries the range factor and the last
 * frequency from job to job, so jobs must be taken in list order.
 */
#include "engine/signal/PitchContour.h"

#include <algorithm>

#include "engine/framework/Microsegments.h"
#include "engine/signal/VoiceConversions.h"

namespace snv {

namespace {

int16_t Saturate16(int64_t value) { return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX)); }

int PitchAt(const MSegJob& job, int64_t offset) {
  return Pitch(job.pitchBase, static_cast<int>(std::clamp<int64_t>(offset, INT16_MIN, INT16_MAX)));
}

}  // namespace

// With the default values, 50 and -30 start the base line at 20, -50 ends it at 0, and 80 starts
// the top line at 130. Sums beyond 16 bits stop at the limit instead of wrapping.
IpDefinition IpDefinition::FromValues(const std::array<int16_t, 8>& q) {
  auto fromStart = [&](int i) { return Saturate16(int64_t{q[0]} + q[i]); };
  IpDefinition d;
  d.start = q[0];
  d.baseStart = fromStart(1);
  d.baseEnd = fromStart(2);
  d.topStart = fromStart(3);
  d.topEnd = fromStart(4);
  d.levelMin = fromStart(5);
  d.levelEnd = fromStart(6);
  d.levelMax = fromStart(7);
  return d;
}

int ToneTargets::Remember(int frequency) {
  // A zero is passed on but not stored, so F(prev) keeps the last real frequency.
  if (frequency != 0) lastFrequency_ = frequency;
  return frequency;
}

int ToneTargets::Level(const MSegJob& job, int level) {
  return Remember(PitchAt(job, int64_t{level} * job.intonation / 100));
}

int ToneTargets::PhraseStart(const MSegJob& job, const IpDefinition& phrase) { return Level(job, phrase.start); }

int ToneTargets::Symbol(int v, const MSegJob& job, const IpDefinition& phrase) {
  switch (v) {
    case tone_field::SymbolMin:
      return Level(job, phrase.levelMin);
    case tone_field::SymbolMax:
      return Level(job, phrase.levelMax);
    case tone_field::SymbolStart:
      return Level(job, phrase.start);
    case tone_field::SymbolEnd:
      return Level(job, phrase.levelEnd);
    case tone_field::SymbolPrev:
      return lastFrequency_;
    default:
      return 0;
  }
}

int ToneTargets::Apply(uint16_t code, int lo, int hi, const MSegJob& job, const IpDefinition& phrase,
                       const ApDefinition& accentPhrase) {
  if (code == 0) return 0;
  int v = tone_field::Value(code);
  bool flat = lo == hi;
  // With lo 20, hi 130 and R 100 the range is 110: a boundary code of value 50 lands at 20 + 55 =
  // 75, while a high code adds its value to 130. On flat lines (lo == hi) the range is 0 and high
  // and low codes ignore their value, so both give lo.
  int64_t range = int64_t{hi - lo} * rangeFactor_ / 100;
  switch (tone_field::Kind(code)) {
    case tone_field::KindHigh:
      return Remember(PitchAt(job, lo + range + (flat ? 0 : v)));
    case tone_field::KindLow:
      return Remember(PitchAt(job, lo + (flat ? 0 : v)));
    case tone_field::KindBoundary:
      return Remember(PitchAt(job, lo + range * v / 100));
    case tone_field::KindUpstep: {
      // An upstep of 100 % or more would divide by nothing: R stays.
      int divisor = 100 - accentPhrase.upstep;
      // Division truncates: with both percentages at 10, an upstep takes R from 100 to 111, and a
      // downstep after it gives 99, not 100.
      if (divisor > 0) rangeFactor_ = Saturate16(int64_t{rangeFactor_} * 100 / divisor);
      return 0;
    }
    case tone_field::KindDownstep:
      rangeFactor_ = Saturate16(int64_t{rangeFactor_} * (100 - accentPhrase.downstep) / 100);
      return 0;
    case tone_field::KindSymbolic:
      return Symbol(v, job, phrase);
    default:
      return 0;
  }
}

namespace {

class ContourWalk {
 public:
  ContourWalk(std::vector<MSegJob>& jobs, const std::vector<IpDefinition>& phrases,
              const std::vector<ApDefinition>& accentPhrases)
      : jobs_(jobs), phrases_(phrases), accentPhrases_(accentPhrases) {}

  void Run() {
    DrawLines();
    PlaceTargets();
    FillFromNeighbours();
    Interpolate();
    TakeOverFromNeighbours();
    CarryForward();
  }

 private:
  size_t Count() const { return jobs_.size(); }

  // Step 1: each intonation phrase takes its definition in turn; its base
  // and top lines run by time from their start to their end values.
  void DrawLines() {
    size_t first = 0;
    size_t phrase = 0;
    for (size_t k = 0; k < Count(); ++k) {
      if (!jobs_[k].phraseEnd) continue;
      // A phrase beyond the last definition gets null and so zero lines, while its symbolic codes
      // still read the last definition, or the defaults if there is none.
      DrawPhrase(first, k, phrase < phrases_.size() ? &phrases_[phrase] : nullptr);
      ++phrase;
      first = k + 1;
    }
  }

  void DrawPhrase(size_t first, size_t last, const IpDefinition* definition) {
    int64_t total = 0;
    for (size_t k = first; k <= last; ++k) total += jobs_[k].duration;
    int64_t t = 0;
    for (size_t k = first; k <= last; ++k) {
      MSegJob& job = jobs_[k];
      if (definition == nullptr || total == 0) {
        job.base1 = job.top1 = job.base2 = job.top2 = 0;
        continue;
      }
      int64_t intonation = job.intonation;
      int64_t o = definition->baseStart * intonation / 100;
      int64_t u = definition->topStart * intonation / 100;
      int64_t v = (definition->baseEnd - definition->baseStart) * intonation / 100;
      int64_t w = (definition->topEnd - definition->topStart) * intonation / 100;
      // Here t is the time before this job; for the end values below it includes the job. With a
      // base line from 20 to 0, intonation 100 and durations 100 and 300, the first job runs from
      // 20 to 15 and the second from 15 to 0.
      job.base1 = Saturate16(o + t * v / total);
      job.top1 = Saturate16(u + t * w / total);
      t += job.duration;
      job.base2 = Saturate16(o + v * t / total);
      job.top2 = Saturate16(u + w * t / total);
    }
  }

  const IpDefinition& Phrase(int index) const {
    static const IpDefinition defaults = IpDefinition::FromValues(IpDefinition::DefaultValues);
    return index < 0 ? defaults : phrases_[static_cast<size_t>(index)];
  }
  const ApDefinition& AccentPhrase(int index) const {
    static const ApDefinition defaults;
    return index < 0 ? defaults : accentPhrases_[static_cast<size_t>(index)];
  }
  // Stays on the last definition once they run out: with two, the index goes 0, 1, 1. With none it
  // stays at -1, which selects the defaults.
  static int Advance(int index, size_t count) { return std::min(index + 1, static_cast<int>(count) - 1); }

  // Step 2: the tone codes of every job, in order.
  void PlaceTargets() {
    ToneTargets tones;
    int phrase = -1;
    int accentPhrase = -1;
    bool phraseStarts = true;
    bool accentPhraseStarts = true;
    for (size_t k = 0; k < Count(); ++k) {
      MSegJob& job = jobs_[k];
      // This must run before the job's own tones: the job before ends on the last frequency
      // reached ahead of the pitch change, not on the start frequency that this job is about to
      // get.
      if (job.pitchChange && k > 0 && jobs_[k - 1].f2 == 0) {
        jobs_[k - 1].f2 = static_cast<uint16_t>(tones.LastFrequency());
      }
      // This f1 is provisional, as a start tone below replaces it. A new phrase also moves on to
      // the next accent phrase, even when the job before did not mark the end of one.
      if (phraseStarts) {
        phrase = Advance(phrase, phrases_.size());
        job.f1 = static_cast<uint16_t>(tones.PhraseStart(job, Phrase(phrase)));
        tones.ResetRange();
        accentPhraseStarts = true;
        phraseStarts = false;
      }
      if (accentPhraseStarts) {
        accentPhrase = Advance(accentPhrase, accentPhrases_.size());
        accentPhraseStarts = false;
      }
      const IpDefinition& ip = Phrase(phrase);
      const ApDefinition& ap = AccentPhrase(accentPhrase);
      // The step code goes first so that this job's own tones already use the changed range.
      tones.Apply(job.stepCode, job.base1, job.top1, job, ip, ap);
      // A code without a frequency leaves what the job has.
      if (int f = tones.Apply(job.startTone, job.base1, job.top1, job, ip, ap)) job.f1 = static_cast<uint16_t>(f);
      if (int f = tones.Apply(job.endTone, job.base2, job.top2, job, ip, ap)) job.f2 = static_cast<uint16_t>(f);
      if (job.phraseEnd) {
        if (job.f2 == 0) job.f2 = static_cast<uint16_t>(tones.LastFrequency());
        phraseStarts = true;
      }
      accentPhraseStarts = job.accentPhraseEnd != 0;
      if (job.pitchChange && job.f1 == 0) job.f1 = static_cast<uint16_t>(tones.PhraseStart(job, ip));
    }
  }

  // Step 3.1: a start frequency also ends the job before, an end frequency
  // also starts the job after.
  void FillFromNeighbours() {
    for (size_t k = 1; k < Count(); ++k) {
      if (jobs_[k].f1 != 0 && jobs_[k - 1].f2 == 0) jobs_[k - 1].f2 = jobs_[k].f1;
    }
    for (size_t k = 0; k + 1 < Count(); ++k) {
      if (jobs_[k].f2 != 0 && jobs_[k + 1].f1 == 0) jobs_[k + 1].f1 = jobs_[k].f2;
    }
  }

  // Step 3.2: up to each job with an end frequency, the missing start
  // frequencies lie on a straight line by time.
  void Interpolate() {
    size_t first = 0;
    for (size_t k = 0; k < Count(); ++k) {
      if (jobs_[k].f2 == 0) continue;
      InterpolateSpan(first, k);
      first = k + 1;
    }
  }

  void InterpolateSpan(size_t first, size_t last) {
    int64_t s0 = jobs_[first].f1;
    int64_t s1 = jobs_[last].f2;
    int64_t total = 0;
    for (size_t j = first; j <= last; ++j) total += jobs_[j].duration;
    int64_t t = 0;
    for (size_t j = first; j <= last; ++j) {
      MSegJob& job = jobs_[j];
      if (job.f1 == 0) {
        // With s0 1000, s1 1300 and durations 100 and 200, the second job starts at 1000 + 100 *
        // 300 / 300 = 1100, which also becomes the first job's end. The clamp keeps the line
        // within 10 to 800 Hz; a span without duration stays at s0.
        int64_t f = total > 0 ? std::clamp<int64_t>(s0 + t * (s1 - s0) / total, 100, 8000) : s0;
        job.f1 = static_cast<uint16_t>(f);
      }
      if (j > first && jobs_[j - 1].f2 == 0) jobs_[j - 1].f2 = job.f1;
      t += job.duration;
    }
  }

  // Step 3.3: what is still unset takes its neighbour's value.
  void TakeOverFromNeighbours() {
    for (size_t k = 1; k < Count(); ++k) {
      if (jobs_[k].f1 == 0) jobs_[k].f1 = jobs_[k - 1].f2;
    }
    for (size_t k = 0; k + 1 < Count(); ++k) {
      if (jobs_[k].f2 == 0) jobs_[k].f2 = jobs_[k + 1].f1;
    }
  }

  // A list without any end frequency (no end target, no phrase end) still
  // has zeros here, and a zero would make the renderer glide down to nothing:
  // every frequency still unset holds the one before it.
  void CarryForward() {
    // Going left to right and settling f1 before f2 lets one frequency travel through a whole run
    // of zeros: a list with 1200 at its start and nothing after it comes out flat at 1200.
    for (size_t k = 0; k < Count(); ++k) {
      MSegJob& job = jobs_[k];
      if (job.f1 == 0 && k > 0) job.f1 = jobs_[k - 1].f2;
      if (job.f2 == 0) job.f2 = job.f1;
    }
  }

  std::vector<MSegJob>& jobs_;
  const std::vector<IpDefinition>& phrases_;
  const std::vector<ApDefinition>& accentPhrases_;
};

}  // namespace

void RealisePitchContour(std::vector<MSegJob>& jobs, const std::vector<IpDefinition>& phrases,
                         const std::vector<ApDefinition>& accentPhrases) {
  ContourWalk walk(jobs, phrases, accentPhrases);
  walk.Run();
}

}  // namespace snv
