#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/signal/MSegJob.h"

// The pitch contour of a speak request: from the symbolic tone codes of its
// jobs to start and end frequencies. Offsets are tenths of a semitone from a
// job's pitch base, frequencies 0.1 Hz.

namespace snv {

// An intonation phrase: its start level, base and top line at its start and
// end, and the levels F(min), F(end), F(max).
struct IpDefinition {
  // The VMDefineIP values q1..q8 before any such record.
  static constexpr std::array<int16_t, 8> DefaultValues = {50, -30, -50, 80, -10, -80, 0, 100};

  // From VMDefineIP (q1)(q2, q3)(q4, q5)(q6, q7, q8): all but q1 are
  // relative to q1.
  static IpDefinition FromValues(const std::array<int16_t, 8>& q);

  int16_t start = 0;
  int16_t baseStart = 0;
  int16_t baseEnd = 0;
  int16_t topStart = 0;
  int16_t topEnd = 0;
  int16_t levelMin = 0;
  int16_t levelEnd = 0;
  int16_t levelMax = 0;
};

// An accent phrase: the percentages by which ^ widens and ! narrows the
// pitch range.
struct ApDefinition {
  static constexpr std::array<int16_t, 2> DefaultValues = {10, 10};

  static ApDefinition FromValues(const std::array<int16_t, 2>& values) { return {values[0], values[1]}; }

  int16_t upstep = DefaultValues[0];
  int16_t downstep = DefaultValues[1];
};

// What the tone codes of one walk over the jobs share: the range factor R
// (percent, 100 at every intonation phrase start) and the last frequency
// produced (F(prev)).
class ToneTargets {
 public:
  // The frequency of a tone code for `job` with base line `lo` and top line
  // `hi` in the given phrases; 0 when the code yields none (no code, a step,
  // an unknown kind). A frequency becomes the last frequency.
  int Apply(uint16_t code, int lo, int hi, const MSegJob& job, const IpDefinition& phrase,
            const ApDefinition& accentPhrase);
  // F(start) of the phrase for the job.
  int PhraseStart(const MSegJob& job, const IpDefinition& phrase);

  void ResetRange() { rangeFactor_ = 100; }
  int RangeFactor() const { return rangeFactor_; }
  int LastFrequency() const { return lastFrequency_; }

 private:
  int Level(const MSegJob& job, int level);
  // F(min), F(max), F(start), F(end), F(prev); 0 for any other value.
  int Symbol(int v, const MSegJob& job, const IpDefinition& phrase);
  int Remember(int frequency);

  int rangeFactor_ = 100;
  int lastFrequency_ = 0;
};

// Runs the three steps over the whole job list, in order: base and top
// lines per intonation phrase, the tone targets, and the filling of every
// frequency left unset by time. `phrases` holds one definition per PCIP
// record, `accentPhrases` one per PCAP record, in the order met. Before any
// definition exists, F(...) codes read the default levels.
void RealisePitchContour(std::vector<MSegJob>& jobs, const std::vector<IpDefinition>& phrases,
                         const std::vector<ApDefinition>& accentPhrases);

}  // namespace snv
