#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// ToneTarget: the 32-bit pitch target a tone program attaches to a syllable.
//
//   bits 28-31 kind      1 H, 2 L, 3 boundary %, 4 upstep ^, 5 downstep !, 6 symbolic
//   bits 18-27 value     signed 10 bits; symbolic: 1 min, 2 max, 3 start, 4 end, 5 prev
//   bits 16-17 anchor    0 syllable, 1 sonorant part, 2 rhyme, 3 sonorant rhyme
//   bits 11-15 position  in steps of 5 % of the anchor
//   bits 6-10  priority  in steps of 5; lower ones are given up first
//   bits 0-5   width     of a level stretch, in steps of 5 ms
//
// Bits 18-31 are the tone field written to microsegment entries.

namespace snv::tone_target {

inline constexpr int AnchorSyllable = 0;
inline constexpr int AnchorSonorant = 1;
inline constexpr int AnchorRhyme = 2;
inline constexpr int AnchorSonorantRhyme = 3;

inline constexpr int Kind(uint32_t t) { return static_cast<int>(t >> 28); }
inline constexpr int Value(uint32_t t) {
  const int raw = static_cast<int>((t >> 18) & 0x3FF);
  return raw >= 0x200 ? raw - 0x400 : raw;
}
inline constexpr uint16_t ToneField(uint32_t t) { return static_cast<uint16_t>((t >> 18) & 0x3FFF); }
inline constexpr int Anchor(uint32_t t) { return static_cast<int>((t >> 16) & 0x3); }
inline constexpr int PositionSteps(uint32_t t) { return static_cast<int>((t >> 11) & 0x1F); }
inline constexpr int PrioritySteps(uint32_t t) { return static_cast<int>((t >> 6) & 0x1F); }
inline constexpr int WidthSteps(uint32_t t) { return static_cast<int>(t & 0x3F); }

// Fields in their own units (percent, priority, ms), each a multiple of 5.
inline constexpr uint32_t Make(int kind, int value, int anchor, int positionPercent, int priority, int widthMs) {
  return static_cast<uint32_t>(kind & 0xF) << 28 | static_cast<uint32_t>(value & 0x3FF) << 18 |
         static_cast<uint32_t>(anchor & 0x3) << 16 | static_cast<uint32_t>((positionPercent / 5) & 0x1F) << 11 |
         static_cast<uint32_t>((priority / 5) & 0x1F) << 6 | static_cast<uint32_t>((widthMs / 5) & 0x3F);
}

// The target line of the feature model's dump: the kind and value ("H(20),",
// "F(min),"), the anchor with its position ("sonorant(50),"), the width and
// the priority: "H(20),sonorant(50),0,100".
std::string Text(uint32_t target);

// Reads the text form back; nothing when the text is not one that Text
// writes for some target.
std::optional<uint32_t> Parse(std::string_view text);

}  // namespace snv::tone_target

namespace snv::tone_field {

// The text of a tone field in an entry line: "H(12)", "L(-3)", "%(0)",
// "F(min)"...; empty for other kinds and values.
std::string Text(uint16_t field);

}  // namespace snv::tone_field
