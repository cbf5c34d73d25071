#include "engine/framework/DataDumps.h"

#include <string>

#include "engine/framework/Microsegments.h"
#include "engine/framework/PhonemeUnits.h"
#include "engine/framework/Phonemes.h"
#include "engine/framework/TextReference.h"
#include "engine/framework/Trace.h"

namespace snv {

namespace {

constexpr size_t LongLine = 200;

// Each line of the text behind four tabs; a line ends after a line feed, or
// at the first space once it has grown beyond 200 characters.
void TraceTextLines(const char* text, uint32_t length, int level) {
  std::string line;
  auto emit = [&] {
    if (line.back() != '\n') line += '\n';
    Trace(TraceUnits, level, "\t\t\t\t", "%s", line.c_str());
    line.clear();
  };
  for (uint32_t i = 0; i < length; ++i) {
    char c = text[i];
    line += c;
    if (c == '\n' || (c == ' ' && line.size() > LongLine)) emit();
  }
  if (!line.empty()) emit();
}

void DumpTextReferences(const uint8_t* data, uint32_t length, int level) {
  size_t count = TextReferenceCount(length);
  for (size_t i = 0; i < count; ++i) {
    TextReference ref = ReadTextReference(data, i);
    Trace(TraceUnits, level, "\t\t\t", "pointer (%p)(%u)->\n", static_cast<const void*>(ref.text), ref.length);
    Trace(TraceUnits, level, "\t\t\t", "{\n");
    if (ref.text != nullptr) TraceTextLines(ref.text, ref.length, level);
    Trace(TraceUnits, level, "\t\t\t", "}\n");
  }
  uint32_t rest = length - static_cast<uint32_t>(count * TextReferenceSize);
  if (rest > 0) TraceHex(TraceUnits, level, "\t\t\t", data + count * TextReferenceSize, rest);
}

}  // namespace

void DumpTextData(const uint8_t* data, uint32_t length) { DumpTextReferences(data, length, TraceLevelUnits); }

// A word the parser could not analyse travels on with its text reference:
// it is shown as the text, never as phonemes.
void DumpPhonemeData(const uint8_t* data, uint32_t length, int level) {
  if (!TraceWanted(TraceUnits, level)) return;
  if (!HoldsPhonemeItems(length) && IsTextReference(length)) {
    DumpTextReferences(data, length, level);
    return;
  }
  Trace(TraceUnits, level, "\t\t\t", "%s\n", PhonemeItemsText(data, length).c_str());
}

std::string MicrosegmentText(uint16_t unitClass, uint16_t left, uint16_t right, uint16_t duration) {
  const std::string leftPhone = SampaOf(static_cast<uint8_t>(left));
  const std::string rightPhone = SampaOf(static_cast<uint8_t>(right));
  std::string text = unitClass == 0   ? "[" + leftPhone + "]" + rightPhone
                     : unitClass == 1 ? leftPhone + "[" + rightPhone + "]"
                                      : leftPhone + rightPhone;
  return text + " d=" + std::to_string(duration / 10) + "." + std::to_string(duration % 10) + "ms";
}

// A reader goes on by each record's own size; a size too small to go on
// by, or bytes that hold no whole record, end the records and show as hex.
void DumpMicrosegmentData(const uint8_t* data, uint32_t length) {
  uint32_t at = 0;
  MicrosegmentRecord r;
  while (ReadMicrosegmentRecord(data + at, length - at, r)) {
    if (r.size < MicrosegmentRecord::Size || r.size > length - at) break;
    const std::string text = MicrosegmentText(r.unitClass, r.left, r.right, r.duration);
    Trace(TraceUnits, TraceLevelUnits, "\t\t\t", "%s\n", text.c_str());
    at += r.size;
  }
  if (at < length) TraceHex(TraceUnits, TraceLevelUnits, "\t\t\t", data + at, length - at);
}

void DumpAudioData(uint32_t length) { Trace(TraceUnits, TraceLevelUnits, "\t\t\t", "AudioData (%u bytes)\n", length); }

}  // namespace snv
