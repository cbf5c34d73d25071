#pragma once

#include <optional>
#include <string_view>

#include "platform/com/ComTypes.h"

// SSML attribute values in SAPI's terms. SAPI's rate adjustment runs from
// -10 to 10, each step a factor of the tenth root of 3 (10 is three times
// as fast); its pitch adjustment from -10 to 10, here one semitone a step;
// its volume from 0 to 100 (100 is the voice's full level). "current" is
// the value of the enclosing element, "base" the host's own; relative
// values change the current one, absolute values and labels set a value
// from the base. Nothing for a value that does not parse.

namespace sonvel {

inline constexpr LONG kLowestAdjustment = -10;
inline constexpr LONG kHighestAdjustment = 10;
// A break longer than this is cut to it: a pause of minutes is a mistake,
// and it would hold the listener until stopped.
inline constexpr ULONG kLongestBreakMs = 60000;

// break: the time ("500ms", "1.5s") if given, else the strength; a break
// without either is a medium one.
std::optional<ULONG> BreakMilliseconds(std::optional<std::u16string_view> time,
                                       std::optional<std::u16string_view> strength);
std::optional<LONG> RateAdjustment(std::u16string_view value, LONG current, LONG base);
std::optional<LONG> PitchAdjustment(std::u16string_view value, LONG current, LONG base);
std::optional<ULONG> VolumeLevel(std::u16string_view value, ULONG current, ULONG base);

// A rate factor (2 = twice as fast) as SAPI's adjustment, within -10..10.
LONG RateStepsOfFactor(double factor);

}  // namespace sonvel
