#pragma once

#include <cstdio>
#include <string>

#include "platform/sapi/SapiTypes.h"

// The events of a speak call, one JSON object per line:
//   {"event":"SPEI_SENTENCE_BOUNDARY","offset":0,"wParam":11,"lParam":0}
// offset is the audio offset in bytes; a string parameter (a bookmark's
// name) is written as a string.

namespace sonvel {

// SAPI's name of the event ("SPEI_WORD_BOUNDARY"), or "SPEI_<number>".
std::string EventName(WORD eventId);
std::string EventLine(const SPEVENT& event);

class EventLog {
 public:
  // Throws std::runtime_error when the file cannot be written.
  explicit EventLog(const std::string& path);
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  void Add(const SPEVENT& event);
  void Finish();

 private:
  std::string path_;
  FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace sonvel
