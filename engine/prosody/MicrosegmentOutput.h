#pragma once

#include <cstdint>

#include "engine/framework/Stream.h"
#include "engine/framework/Unit.h"
#include "engine/prosody/FeatureModel.h"

// The output of one processing call of Phon2MSegBase: the input units are
// walked again beside the segment table. Every phone with microsegment
// entries becomes one unit of microsegment records; the first of a word
// carries the word's other records, the one that closes the word its phrase
// ends (PCIP, PCAP, PCRP), and the first phone with entries after an IP end
// starts with a silence. A unit none of whose phones has entries goes on
// unchanged.

namespace snv {

class MicrosegmentOutput {
 public:
  static constexpr int32_t SilenceAfterIP = 125;  // milliseconds

  MicrosegmentOutput(const FeatureModel& features, UnitWriter& unit, Stream& out)
      : features_(features), unit_(unit), out_(out) {}

  // Appends the output units to `out`: 1, or 0 when a write fails.
  int Write(const uint8_t* units, uint32_t length);

 private:
  // The Info values of a word's phrase records, 0 when absent.
  struct PhraseInfo {
    uint32_t ip = 0;
    uint32_t ap = 0;
    uint32_t rp = 0;
  };

  int WriteWord(UnitReader& input, int32_t ordinal);
  int CopyRecords(UnitReader& input, PhraseInfo& phrases);
  int WriteSegment(const SegmentRecord& segment, int index, const PhraseInfo& phrases, bool& phraseEndWritten);
  int AppendEntries(const SegmentRecord& segment);
  bool ClosesWord(int index) const;
  int AppendPhraseEnd(const SegmentRecord& segment, const PhraseInfo& phrases);

  const FeatureModel& features_;
  UnitWriter& unit_;
  Stream& out_;
  int next_ = 1;  // the next segment, after the leading sentinel
  bool ipBoundaryWritten_ = false;
};

}  // namespace snv
