#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/framework/Unit.h"

// Turns one inline tag text ("#" NAME ["="] value) into the records it
// stands for. It decides nothing about units: it tells the caller where the
// records belong and which module state the tag changes.

namespace snv {

// Where the records of a tag go in the sentence being built.
enum class TagPlacement {
  None,          // the tag touches no unit (POS, unknown names)
  NextWord,      // a pending word is flushed first; the records join the next word
  PreviousWord,  // the records join the unit of the word just emitted, which is then flushed
  OwnUnit,       // like NextWord, and the unit is flushed after the records (SAMPA)
};

struct VoiceRequest {
  std::string name;
  int gender = 0;
  int age = 0;
  int language = 0;
};

struct TagResult {
  TagPlacement placement = TagPlacement::None;
  // Characters of the tag text the source position moves over (with accounting).
  uint32_t sourceAdvance = 0;
  std::optional<bool> spellMode;
  std::optional<bool> noSentencePause;
  std::optional<std::string> partOfSpeech;
  std::optional<VoiceRequest> voice;
};

// A value of a voice-modification record: type byte and value.
struct ParameterValue {
  uint8_t type = 0;
  int32_t value = 0;
  bool hasUnit = false;  // "%" or a unit letter was given
  size_t length = 0;     // characters read
};

class TagInterpreter {
 public:
  static constexpr size_t MaxPartOfSpeech = 9;
  static constexpr size_t MaxVoiceName = 63;

  TagInterpreter() = default;
  TagInterpreter(const TagInterpreter&) = delete;
  TagInterpreter& operator=(const TagInterpreter&) = delete;

  // Interprets a tag text beginning with "#". With accounting, `position` is
  // the source offset of the "#" (SAMPA reports its word from it). The
  // records written are left in Records() until the next call.
  const TagResult& Interpret(std::string_view tag, bool accounting, uint32_t position);
  UnitWriter& Records() { return records_; }

  // The index of the longest tag name the text begins with (case folded),
  // or -1; `length` receives the name's length.
  static int FindTagName(std::string_view text, size_t& length);
  static const char* TagName(int index);

  // "r" for relative, a decimal number in tenths, then "%" or a unit letter.
  static ParameterValue ReadParameter(std::string_view text);
  // The MIDI note of a number or a note name with octave; nothing when no
  // name matches or the note is out of range.
  static std::optional<uint32_t> ReadMidiNote(std::string_view text);

 private:
  // How a value without "%" or a unit letter reads for each parameter.
  enum class NaturalUnit { Percent, Hertz, Roughness };

  void WriteParameter(uint32_t kind, NaturalUnit natural, std::string_view value);
  void WriteResets(std::string_view value);
  void WriteRanges(std::string_view value);
  void WriteTone(std::string_view label, bool accent);
  void WriteSampa(std::string_view value, bool accounting, uint32_t valuePosition);
  void ReadVoice(std::string_view value);
  void ReadContext(std::string_view value);

  UnitWriter records_;
  TagResult result_;
};

}  // namespace snv
