#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// ToBI labels as 16-bit codes: a leading tone with its prefix and connector,
// a main tone with its prefix and marker ("*" accent, "%" boundary), and a
// trailing tone with its connector and prefix.
//
//   bits 0-1  trailing tone      (1 H, 2 L, 3 undefined)
//   bits 2-3  trailing prefix    (1 "!", 2 "^", 3 undefined)
//   bit  4    trailing connector (0 "+", 1 "-")
//   bits 5-6  main marker        (1 "*", 2 "%", 3 undefined)
//   bits 7-8  main tone
//   bits 9-10 main prefix
//   bit  11   leading connector
//   bits 12-13 leading tone
//   bits 14-15 leading prefix

namespace snv {

using ToneCode = uint16_t;

// Reads a label from its last character to its first; nothing when the
// label is not well formed ("L+H*" gives 0x20A0, a bare "H" is rejected).
std::optional<ToneCode> ReadToneLabel(std::string_view label);

// The label text of a code, for dumps; empty when the code has none.
std::string ToneCodeText(ToneCode code);

}  // namespace snv
