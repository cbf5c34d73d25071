#pragma once

#include <cstdint>

// One microsegment of a speak request as MSeg2AudioBase collects it: where
// it came from, what to render, the voice parameters in effect at its place
// in the text, and the pitch contour worked out for it.

namespace snv {

struct MSegJob {
  int32_t unitIndex = 0;   // the input unit the entry came from
  int32_t entryIndex = 0;  // the entry within that unit
  uint16_t segmentClass = 0;
  uint16_t rightPhone = 0;
  uint16_t leftPhone = 0;
  uint16_t duration = 0;  // 0.1 ms
  // Tone fields: bits 10-13 the kind, bits 0-9 a signed value.
  uint16_t startTone = 0;
  uint16_t endTone = 0;
  uint16_t stepCode = 0;
  // Base and top line at the job's start and end, tenths of a semitone.
  int16_t base1 = 0;
  int16_t top1 = 0;
  int16_t base2 = 0;
  int16_t top2 = 0;
  uint16_t pitchBase = 0;   // effective pitch, 0.1 Hz
  uint16_t speed = 0;       // effective speed, percent
  uint16_t intonation = 0;  // effective intonation, percent
  uint16_t roughness = 0;   // effective roughness
  int16_t volume = 0;       // effective volume, 0.1 dB
  uint16_t f1 = 0;          // start and end frequency, 0.1 Hz; 0 = not set
  uint16_t f2 = 0;
  uint8_t phraseEnd = 0;        // last job of a unit with a PCIP record
  uint8_t accentPhraseEnd = 0;  // last job of a unit with a PCAP record
  uint8_t pitchChange = 0;      // first job of a unit with a pitch record
};

}  // namespace snv
