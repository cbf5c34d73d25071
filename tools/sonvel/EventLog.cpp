/*
 * Turns the events of a speak call into lines of JSON in a file the caller owns. EventLine builds
 * a line from EventName and JsonString, and Add writes it. A failed write throws nothing at that
 * point: failed_ keeps it until Finish, which therefore has to come after the last Add and before
 * the file is closed.
 */
#include "tools/sonvel/EventLog.h"

#include <stdexcept>

#include "tools/enginehost/Utf16.h"

namespace sonvel {

namespace {

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::string EventName(WORD eventId) {
  static const char* const kNames[] = {
      "SPEI_UNDEFINED",    "SPEI_START_INPUT_STREAM", "SPEI_END_INPUT_STREAM", "SPEI_VOICE_CHANGE",
      "SPEI_TTS_BOOKMARK", "SPEI_WORD_BOUNDARY",      "SPEI_PHONEME",          "SPEI_SENTENCE_BOUNDARY",
      "SPEI_VISEME",       "SPEI_TTS_AUDIO_LEVEL",
  };
  // The event's number is the index, so the order of the names matters: 5 gives
  // SPEI_WORD_BOUNDARY.
  if (eventId < std::size(kNames)) return kNames[eventId];
  if (eventId == SPEI_TTS_PRIVATE) return "SPEI_TTS_PRIVATE";
  return "SPEI_" + std::to_string(eventId);
}

std::string EventLine(const SPEVENT& event) {
  std::string line = "{\"event\":" + JsonString(EventName(event.eEventId)) +
                     ",\"offset\":" + std::to_string(event.ullAudioStreamOffset) +
                     ",\"wParam\":" + std::to_string(event.wParam) + ",\"lParam\":";
  if (event.elParamType == SPET_LPARAM_IS_STRING) {
    const auto* text = reinterpret_cast<const WCHAR*>(event.lParam);
    line += text != nullptr ? JsonString(Utf8FromUtf16(text)) : "null";
  } else {
    line += std::to_string(event.lParam);
  }
  return line + "}";
}

void EventLog::Add(const SPEVENT& event) {
  std::string line = EventLine(event) + "\n";
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) failed_ = true;
}

void EventLog::Finish() {
  // The flush comes first because buffered lines may fail only here.
  if (std::fflush(file_) != 0 || failed_) throw std::runtime_error("cannot write " + name_);
}

}  // namespace sonvel
