#pragma once

#include <cstdint>

// Conversions between the caller's measures and the engine's: volume in
// percent and in 0.1 dB, pitch offsets in tenths of a semitone (120 per
// octave) applied to a base pitch in 0.1 Hz, and MIDI notes. Integer
// arithmetic, truncating towards zero.

namespace snv {

// 0 or less gives -1000; 200 % gives +6.0 dB (60). Clamped to -1000..120.
int PercentToDecibels(int percent);
// Below -999 gives 0, 120 or more gives 400; at most 400.
int DecibelsToPercent(int tenthsOfDecibel);

// base x 2^(offset / 120) in 0.1 Hz. The offset is clamped to three octaves
// either way (-360..360), the result to 100..8000 (10..800 Hz).
int Pitch(int base, int offset);

// The frequency of a MIDI note (its low seven bits; 69 is 440 Hz) in
// 0.1 Hz, clamped to 100..32000.
int MidiNoteToPitch(int note);

}  // namespace snv
