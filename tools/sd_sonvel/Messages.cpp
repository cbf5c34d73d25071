/*
 * Builds the protocol's event texts, where a line break has a meaning of its own and so must not
 * come from a name or a sample. Names have theirs blanked, while audio is laid out as bytes first
 * and then escaped byte by byte.
 */
#include "tools/sd_sonvel/Messages.h"

namespace sonvel::module {

namespace {

constexpr uint8_t kEscape = 0x7D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kEscapedBit = 0x20;

std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

}  // namespace

std::string IndexMarkEvent(std::string_view name) { return "700-" + OneLine(name) + "\n700 INDEX MARK\n"; }

std::string SoundIconEvent(std::string_view name) { return "706-" + OneLine(name) + "\n706 ICON\n"; }

std::string EscapeAudio(const uint8_t* data, size_t bytes) {
  std::string out;
  // Room for one escape in 64 bytes; more escapes cost only a reallocation.
  out.reserve(bytes + bytes / 64 + 1);
  for (size_t i = 0; i < bytes; ++i) {
    uint8_t byte = data[i];
    if (byte == kLineFeed || byte == kEscape) {
      out += static_cast<char>(kEscape);
      // 0x0A goes out as 0x7D 0x2A, and 0x7D as 0x7D 0x5D.
      byte ^= kEscapedBit;
    }
    out += static_cast<char>(byte);
  }
  return out;
}

std::string AudioEvent(const int16_t* samples, size_t count, uint32_t sampleRate) {
  uint8_t bytes[2];
  std::string data;
  data.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    // Split by shifts, so the low byte comes first on any host: -2 is 0xFFFE and gives FE FF.
    auto value = static_cast<uint16_t>(samples[i]);
    bytes[0] = static_cast<uint8_t>(value & 0xFF);
    bytes[1] = static_cast<uint8_t>(value >> 8);
    data.append(reinterpret_cast<const char*>(bytes), 2);
  }
  std::string message = "705-bits=16\n705-num_channels=1\n705-sample_rate=" + std::to_string(sampleRate) +
                        "\n705-num_samples=" + std::to_string(count) + "\n705-big_endian=0\n705-AUDIO";
  message += '\0';
  message += EscapeAudio(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  message += "\n705 AUDIO\n";
  return message;
}

}  // namespace sonvel::module
