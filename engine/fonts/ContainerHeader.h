#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>

// The 24-byte header of a container file: magic "SNV\0" (or reversed,
// "\0VNS"), a four-character file type, a four-character file version and
// the creation time as twelve digits YYYYMMDDhhmm.

namespace snv {

inline constexpr size_t ContainerHeaderSize = 24;
inline constexpr size_t ChunkHeaderSize = 8;
inline constexpr uint32_t ContainerSizeBit = 0x80000000;
inline constexpr uint32_t ChunkLengthMask = 0x7FFFFFFF;

struct CreationTime {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;

  // Year, then month, day, hour and minute.
  friend auto operator<=>(const CreationTime&, const CreationTime&) = default;
};

// Twelve digits YYYYMMDDhhmm; nullopt-like false for anything else.
bool ParseCreationTime(const std::string& digits, CreationTime& out);
std::string FormatCreationTime(const CreationTime& time);
// The local time now, to the minute.
CreationTime LocalTimeNow();

struct ContainerHeader {
  bool reversed = false;        // the file starts with "\0VNS"
  std::string type = "    ";    // four characters
  std::string version = "    "; // four characters
  std::string time = "000000000000";  // the twelve header characters as written

  // The time fields; a character that is not a digit counts as 0.
  CreationTime Time() const;
  void SetTime(const CreationTime& t) { time = FormatCreationTime(t); }
};

// Reads a header; false when the magic is neither the normal nor the
// reversed one.
bool DecodeContainerHeader(const uint8_t* bytes, ContainerHeader& out);
// Writes a header; type and version are padded with spaces (or cut) to four
// characters, the time to twelve.
void EncodeContainerHeader(const ContainerHeader& header, uint8_t* out);

}  // namespace snv
