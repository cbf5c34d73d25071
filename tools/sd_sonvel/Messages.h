#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The module protocol's messages to speech-dispatcher: the events (7xx)
// and the encoding of audio blocks.

namespace sonvel::module {

inline constexpr std::string_view kBeginEvent = "701 BEGIN\n";
inline constexpr std::string_view kEndEvent = "702 END\n";
inline constexpr std::string_view kStopEvent = "703 STOP\n";
inline constexpr std::string_view kPauseEvent = "704 PAUSE\n";

// "700-name\n700 INDEX MARK\n". A line break inside the name would end the
// message early; it becomes a blank.
std::string IndexMarkEvent(std::string_view name);

// "706-name\n706 ICON\n", the server plays the sound icon.
std::string SoundIconEvent(std::string_view name);

// Audio bytes escaped for the protocol: a line feed or 0x7D becomes 0x7D
// followed by the byte with its bit 5 inverted.
std::string EscapeAudio(const uint8_t* data, size_t bytes);

// One "705" block of 16-bit mono little-endian samples.
std::string AudioEvent(const int16_t* samples, size_t count, uint32_t sampleRate);

}  // namespace sonvel::module
