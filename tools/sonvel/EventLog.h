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

// Writes into a file the caller has opened (and closes); name is the file's
// name in messages.
class EventLog {
 public:
  EventLog(FILE* file, std::string name) : name_(std::move(name)), file_(file) {}
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  void Add(const SPEVENT& event);
  // Throws std::runtime_error when an event could not be written.
  void Finish();

 private:
  std::string name_;
  FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace sonvel
