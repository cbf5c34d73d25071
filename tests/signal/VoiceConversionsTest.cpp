/*
 * Checks the voice conversions against a table of worked values, then sweeps Pitch across its
 * offset range. Each table row becomes a test of its own: the row's function pointer is called
 * with its input and the result compared with the expected integer. A row holds an int(int)
 * function, so Pitch, which also takes a base, is reached through wrappers that fix the base.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/signal/VoiceConversions.h"

namespace snv {
namespace {

struct Conversion {
  const char* name;
  int (*convert)(int);
  int input;
  int expected;
};

// GoogleTest prints a failing parameter through this operator; without it the message would show
// the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const Conversion& c) { return out << c.name; }

// Bases are in 0.1 Hz, so 1000 is 100 Hz. The offset is clamped to -360 before the result is: 1000
// with -400 gives 1000 / 8 = 125, where the unclamped offset would give about 99 and end at the
// lower limit of 100.
int PitchOf1000(int offset) { return Pitch(1000, offset); }
int PitchOf4400(int offset) { return Pitch(4400, offset); }
int PitchOf8000(int offset) { return Pitch(8000, offset); }
int PitchOf100(int offset) { return Pitch(100, offset); }

// Each line can be checked with a calculator: pitch is base x 2^(offset/120)
// in 0.1 Hz, MIDI note 69 is 440 Hz, 200 % is +6.0 dB.
const Conversion Conversions[] = {
    {"PitchWithoutOffsetIsTheBase", PitchOf1000, 0, 1000},
    {"PitchOneOctaveUpDoubles", PitchOf1000, 120, 2000},
    {"PitchOneOctaveDownHalves", PitchOf1000, -120, 500},
    {"PitchHalfAnOctaveUpIsTheSquareRootOfTwo", PitchOf1000, 60, 1414},
    {"PitchOffsetMinus400IsClampedToThreeOctavesDown", PitchOf4400, -400, 550},
    {"PitchOffsetIsClampedBeforeTheResult", PitchOf1000, -400, 125},
    {"PitchAbove800HzIsClamped", PitchOf8000, 120, 8000},
    {"PitchBelow10HzIsClamped", PitchOf100, -120, 100},
    {"MidiNote69Is440Hz", MidiNoteToPitch, 69, 4400},
    {"MidiNote81IsAnOctaveUp", MidiNoteToPitch, 81, 8800},
    {"MidiNote57IsAnOctaveDown", MidiNoteToPitch, 57, 2200},
    {"MidiNote0IsClampedTo10Hz", MidiNoteToPitch, 0, 100},
    {"MidiNote127IsClampedTo3200Hz", MidiNoteToPitch, 127, 32000},
    {"MidiNoteUsesTheLowSevenBits", MidiNoteToPitch, 128 + 69, 4400},
    {"Percent200IsPlus6Decibels", PercentToDecibels, 200, 60},
    {"Percent100IsNoChange", PercentToDecibels, 100, 0},
    {"Percent50IsMinus6Decibels", PercentToDecibels, 50, -60},
    {"Percent400IsTheMaximum", PercentToDecibels, 400, 120},
    {"Percent0IsSilence", PercentToDecibels, 0, -1000},
    {"NegativePercentIsSilence", PercentToDecibels, -5, -1000},
    {"Minus6DecibelsIs50Percent", DecibelsToPercent, -60, 50},
    {"Plus6DecibelsIs200Percent", DecibelsToPercent, 60, 200},
    {"SilenceIs0Percent", DecibelsToPercent, -1000, 0},
    {"Plus12DecibelsIs400Percent", DecibelsToPercent, 120, 400},
};

class ConversionTest : public ::testing::TestWithParam<Conversion> {};

TEST_P(ConversionTest, GivesTheExpectedValue) {
  const Conversion& c = GetParam();
  EXPECT_EQ(c.convert(c.input), c.expected);
}

INSTANTIATE_TEST_SUITE_P(VoiceConversions, ConversionTest, ::testing::ValuesIn(Conversions),
                         [](const ::testing::TestParamInfo<Conversion>& param) {
                           // GoogleTest wants unique names of letters, digits and underscores, so
                           // the name of a new row has to follow this.
                           return std::string(param.param.name);
                         });

TEST(PitchTest, RisesWithTheOffsetOverTheWholeRange) {
  int previous = Pitch(1000, -360);
  for (int offset = -359; offset <= 360; ++offset) {
    int pitch = Pitch(1000, offset);
    // Neighbours may be equal because the results are whole numbers: near 125 one step adds only
    // about 0.7.
    EXPECT_GE(pitch, previous) << "offset " << offset;
    previous = pitch;
  }
}

}  // namespace
}  // namespace snv
