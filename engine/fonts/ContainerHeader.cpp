/*
 * Converts between the 24 header bytes of a container file and ContainerHeader, and between twelve
 * time digits and CreationTime. The header keeps its time as raw text and interprets it only in
 * Time(), so odd characters survive decoding and encoding. Time() tolerates such characters, while
 * ParseCreationTime refuses them.
 */
#include "engine/fonts/ContainerHeader.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace snv {

namespace {

constexpr uint8_t NormalMagic[4] = {'S', 'N', 'V', 0};
constexpr uint8_t ReversedMagic[4] = {0, 'V', 'N', 'S'};

uint16_t DigitsValue(const std::string& text, size_t from, size_t count) {
  unsigned value = 0;
  for (size_t i = from; i < from + count; ++i) {
    char c = i < text.size() ? text[i] : '0';
    // A missing or non-digit character counts as 0 but keeps its place: "2 24" gives 2024.
    value = value * 10 + (c >= '0' && c <= '9' ? static_cast<unsigned>(c - '0') : 0);
  }
  return static_cast<uint16_t>(value);
}

void PutField(const std::string& text, size_t width, uint8_t* out) {
  for (size_t i = 0; i < width; ++i) out[i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}

}  // namespace

bool ParseCreationTime(const std::string& digits, CreationTime& out) {
  if (digits.size() != 12) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  // Only the digits are checked, not the ranges, so month 13 is accepted.
  out = {DigitsValue(digits, 0, 4), DigitsValue(digits, 4, 2), DigitsValue(digits, 6, 2), DigitsValue(digits, 8, 2),
         DigitsValue(digits, 10, 2)};
  return true;
}

std::string FormatCreationTime(const CreationTime& t) {
  char text[32];
  // The remainders hold each field to its width, so the text has exactly twelve characters: year
  // 12024 is written as 2024.
  std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u", t.year % 10000u, t.month % 100u, t.day % 100u,
                t.hour % 100u, t.minute % 100u);
  return text;
}

CreationTime LocalTimeNow() {
  std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  if (local == nullptr) return {};
  // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  return {static_cast<uint16_t>(local->tm_year + 1900), static_cast<uint16_t>(local->tm_mon + 1),
          static_cast<uint16_t>(local->tm_mday), static_cast<uint16_t>(local->tm_hour),
          static_cast<uint16_t>(local->tm_min)};
}

CreationTime ContainerHeader::Time() const {
  return {DigitsValue(time, 0, 4), DigitsValue(time, 4, 2), DigitsValue(time, 6, 2), DigitsValue(time, 8, 2),
          DigitsValue(time, 10, 2)};
}

bool DecodeContainerHeader(const uint8_t* bytes, ContainerHeader& out) {
  if (std::memcmp(bytes, NormalMagic, 4) == 0)
    out.reversed = false;
  else if (std::memcmp(bytes, ReversedMagic, 4) == 0)
    out.reversed = true;
  else
    return false;
  const char* text = reinterpret_cast<const char*>(bytes);
  // The fields follow each other without a NUL between them, so each needs its explicit length.
  out.type.assign(text + 4, 4);
  out.version.assign(text + 8, 4);
  out.time.assign(text + 12, 12);
  return true;
}

void EncodeContainerHeader(const ContainerHeader& header, uint8_t* out) {
  std::memcpy(out, header.reversed ? ReversedMagic : NormalMagic, 4);
  PutField(header.type, 4, out + 4);
  PutField(header.version, 4, out + 8);
  PutField(header.time, 12, out + 12);
}

}  // namespace snv
