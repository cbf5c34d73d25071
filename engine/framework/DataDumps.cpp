#include "engine/framework/DataDumps.h"

#include <string>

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

void DumpAudioData(uint32_t length) { Trace(TraceUnits, TraceLevelUnits, "\t\t\t", "AudioData (%u bytes)\n", length); }

}  // namespace snv
