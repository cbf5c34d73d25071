/*
 * Translates one control tag, such as "#VOL=80#", into stream records and a result. Interpret
 * finds the longest tag name that fits, cuts out the value, decides from the name where the
 * records belong, and then passes the value to the writer or reader for that kind of tag. Output
 * goes to two members: records_ for what enters the stream, result_ for placement, voice, part of
 * speech and context. Both are reset at the start of each call, so a caller must use them before
 * interpreting the next tag.
 */
#include "engine/text/TagInterpreter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/framework/Records.h"
#include "engine/framework/ToneCode.h"

namespace snv {

namespace {

// The values index TagNames, so both lists must keep the same order. A tag added here but not
// there would leave a null name at the end of the table, which FindTagName would then turn into a
// string_view.
enum Tag : int {
  LANG, MARK, PHONE, SAMPA, AFX, PAU, STYPE, IPTYPE, APTYPE, IP, AP, RP, NOIP, NOAP, NORP, ACC, FW,
  NOACC, LASTACC, EMPH, DS, US, RST, BVOL, VOL, BPIT, PIT, BSPD, SPD, RNG, DSRNG, USRNG, INT, BINT,
  COM, MIDI, ROUGH, BROUGH, VOICE, POS, CTX, TagCount
};

constexpr std::array<const char*, TagCount> TagNames = {
    "LANG",  "MARK",  "PHONE", "SAMPA", "AFX",  "PAU",   "STYPE",   "IPTYPE", "APTYPE", "IP",
    "AP",    "RP",    "NOIP",  "NOAP",  "NORP", "ACC",   "FW",      "NOACC",  "LASTACC", "EMPH",
    "DS",    "US",    "RST",   "BVOL",  "VOL",  "BPIT",  "PIT",     "BSPD",   "SPD",    "RNG",
    "DSRNG", "USRNG", "INT",   "BINT",  "COM",  "MIDI",  "ROUGH",   "BROUGH", "VOICE",  "POS",
    "CTX"};

constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
constexpr bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// The character at i, or NUL beyond the end.
char At(std::string_view text, size_t i) { return i < text.size() ? text[i] : '\0'; }

// substr throws for a start beyond the end. Callers add fixed offsets to positions in short
// values, so such a start can happen and gives an empty view here.
std::string_view From(std::string_view text, size_t i) { return i < text.size() ? text.substr(i) : std::string_view(); }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Upper(text[i]) != Upper(prefix[i])) return false;
  return true;
}

// Optional "-" and digits; what does not parse is 0. Saturates instead of
// overflowing.
int64_t ReadDecimal(std::string_view text) {
  // Reading stops at the first character that is no digit, so "12ab" gives 12, and a lone "-"
  // gives 0.
  size_t i = 0;
  bool negative = At(text, 0) == '-';
  if (negative) ++i;
  int64_t value = 0;
  for (; i < text.size() && IsDigitChar(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping after each digit keeps the next multiplication far inside 64 bits. "99999999999"
    // gives 2147483647, and with a "-" it gives -2147483647, so the result fits an int32_t.
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  }
  return negative ? -value : value;
}

int32_t TruncateToInt32(float v) {
  if (!std::isfinite(v)) return 0;
  // Converting a float outside the int32_t range is undefined. 2147483520 is the largest float
  // below 2^31, so from there on the maximum is returned without a cast.
  if (v >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

struct NoteName {
  const char* name;
  uint32_t semitone;
};

// Sharps and flats are listed both as signs and as syllables, so some names occur twice, with the
// same semitone. "b" and "h" are both 11, while "bb" is 10.
constexpr std::array<NoteName, 34> NoteNames = {{
    {"c", 0},  {"c#", 1},  {"db", 1},  {"d", 2},  {"d#", 3},  {"eb", 3},  {"e", 4},  {"f", 5},
    {"f#", 6}, {"gb", 6},  {"g", 7},   {"g#", 8}, {"ab", 8},  {"a", 9},   {"a#", 10}, {"bb", 10},
    {"b", 11}, {"c", 0},   {"cis", 1}, {"des", 1}, {"d", 2},  {"dis", 3}, {"es", 3},  {"e", 4},
    {"f", 5},  {"fis", 6}, {"ges", 6}, {"g", 7},  {"gis", 8}, {"as", 8},  {"a", 9},   {"ais", 10},
    {"bb", 10}, {"h", 11},
}};

}  // namespace

const char* TagInterpreter::TagName(int index) {
  return index >= 0 && index < TagCount ? TagNames[static_cast<size_t>(index)] : nullptr;
}

// The longest name wins whatever the table order: "IPTYPE=1" also begins with "IP", but gives
// IPTYPE with length 6. Without a match the result is -1 and the length 0.
int TagInterpreter::FindTagName(std::string_view text, size_t& length) {
  int best = -1;
  length = 0;
  for (int i = 0; i < TagCount; ++i) {
    std::string_view name = TagNames[static_cast<size_t>(i)];
    if (name.size() > length && StartsWithNoCase(text, name)) {
      best = i;
      length = name.size();
    }
  }
  return best;
}

// Numbers come back in tenths, except percentages, which are whole. "R-2.5St" gives the relative
// flag with unit 2, value -25 and length 7. A number without a unit stays in tenths with hasUnit
// false, and the caller decides what it means.
ParameterValue TagInterpreter::ReadParameter(std::string_view text) {
  ParameterValue p;
  size_t i = 0;
  if (Upper(At(text, i)) == 'R') {
    p.type |= rec::VMRelative;
    ++i;
  }
  size_t numberStart = i;
  if (At(text, i) == '-') ++i;
  while (IsDigitChar(At(text, i))) ++i;
  if (At(text, i) == '.') {
    ++i;
    while (IsDigitChar(At(text, i))) ++i;
  }
  float number = 0.0f;
  // The scan above has already fixed the end of the number. With no digits the conversion fails
  // and number stays 0.
  std::from_chars(text.data() + numberStart, text.data() + i, number, std::chars_format::fixed);
  p.value = TruncateToInt32(number * 10.0f);

  char unit = Upper(At(text, i));
  if (unit == '%') {
    // Takes back the scaling to tenths, dropping the fraction: "12.5%" is 125 first, then 12.
    p.value /= 10;
    p.hasUnit = true;
    ++i;
  } else if (unit == 'H' || unit == 'S' || unit == 'D') {
    p.type |= unit == 'H' ? 1 : unit == 'S' ? 2 : 3;
    p.hasUnit = true;
    // These units are skipped as two letters although just the first is looked at. With a lone "H"
    // at the end, i goes past the text, which is why the length is clamped below.
    i += 2;
  }
  p.length = i < text.size() ? i : text.size();
  return p;
}

std::optional<uint32_t> TagInterpreter::ReadMidiNote(std::string_view text) {
  int64_t note = 0;
  if (IsDigitChar(At(text, 0))) {
    note = ReadDecimal(text);
  } else {
    const NoteName* best = nullptr;
    size_t bestLength = 0;
    // The longest name is needed because "c" also fits the start of "c#4" and "cis4". Of two equal
    // entries the first stays, which makes no difference to the semitone.
    for (const NoteName& n : NoteNames) {
      std::string_view name = n.name;
      if (name.size() > bestLength && StartsWithNoCase(text, name)) {
        best = &n;
        bestLength = name.size();
      }
    }
    if (best == nullptr) return std::nullopt;
    // "a3" gives 9 + 12 * 5 = 69 and "c-2" gives 0. A missing octave reads as 0, so "c" is 24,
    // while "c-3" comes to -12 and is refused below.
    note = best->semitone + 12 * (ReadDecimal(From(text, bestLength)) + 2);
  }
  if (note < 0 || note >= 65535) return std::nullopt;
  return static_cast<uint32_t>(note);
}

// An empty tag, one without a leading "#" or one with an unknown name returns the freshly reset
// result and leaves no records.
const TagResult& TagInterpreter::Interpret(std::string_view tag, bool accounting, uint32_t position) {
  records_.Discard();
  result_ = TagResult{};
  if (tag.empty() || tag[0] != '#') return result_;
  size_t nameLength = 0;
  int name = FindTagName(tag.substr(1), nameLength);
  if (name < 0) return result_;

  // In "#VOL=80#" the name ends at 4 and the value starts at 5, after the "=". The "=" may be
  // absent: "#VOL80#" yields the same value.
  size_t valueStart = 1 + nameLength;
  if (At(tag, valueStart) == '=') ++valueStart;
  std::string_view value = From(tag, valueStart);
  // The closing "#" of a tag is no part of its value.
  if (!value.empty() && value.back() == '#') value.remove_suffix(1);

  // Placement depends on the name alone, so it is set even when the value turns out unreadable and
  // no record follows.
  switch (name) {
    case STYPE: case IPTYPE: case APTYPE: case IP: case AP: case RP:
      result_.placement = TagPlacement::PreviousWord;
      break;
    case SAMPA:
      result_.placement = TagPlacement::OwnUnit;
      break;
    case POS:
      result_.placement = TagPlacement::None;
      break;
    default:
      result_.placement = TagPlacement::NextWord;
      break;
  }

  switch (name) {
    case LANG:
      rec::AddU16(records_, rec::SysLanguage, static_cast<uint16_t>(ReadDecimal(value)));
      break;
    case MARK: {
      std::string mark(value);
      // The length counts the closing NUL as well.
      rec::AddBookMark(records_, mark.c_str(), static_cast<uint32_t>(mark.size() + 1));
      break;
    }
    case SAMPA:
      // Moves the position from the tag's start to the value's start, which WriteSampa counts
      // from.
      WriteSampa(value, accounting, position + static_cast<uint32_t>(valueStart));
      break;
    case AFX:
      rec::AddText(records_, rec::AudioFX, std::string(value));
      break;
    case PAU:
      rec::AddS32(records_, rec::AudioSilence, static_cast<int32_t>(ReadDecimal(value)));
      break;
    case STYPE: case IPTYPE: case APTYPE:
      rec::AddU32(records_, rec::PCSentence, static_cast<uint32_t>(ReadDecimal(value)) & 0xFFFF);
      break;
    case IP: case AP:
      WriteTone(value, false);
      break;
    case ACC:
      WriteTone(value, true);
      break;
    case RP:
      rec::AddU32(records_, rec::PCRP, 1);
      break;
    case NOIP: rec::AddEmpty(records_, rec::PCNoIP); break;
    case NOAP: rec::AddEmpty(records_, rec::PCNoAP); break;
    case NORP: rec::AddEmpty(records_, rec::PCNoRP); break;
    case FW: rec::AddEmpty(records_, rec::PCFunctional); break;
    case NOACC: rec::AddEmpty(records_, rec::PCNoAccent); break;
    case LASTACC: rec::AddEmpty(records_, rec::PCNoMoreAccent); break;
    case EMPH: rec::AddEmpty(records_, rec::PCEmphasize); break;
    case DS: rec::AddEmpty(records_, rec::PCDownStep); break;
    case US: rec::AddEmpty(records_, rec::PCUpStep); break;
    case RST:
      WriteResets(value);
      break;
    case BVOL: WriteParameter(rec::VMBaseVolume, NaturalUnit::Percent, value); break;
    case VOL: WriteParameter(rec::VMVolume, NaturalUnit::Percent, value); break;
    case BPIT: WriteParameter(rec::VMBasePitch, NaturalUnit::Hertz, value); break;
    case PIT: WriteParameter(rec::VMPitch, NaturalUnit::Hertz, value); break;
    case BSPD: WriteParameter(rec::VMBaseSpeed, NaturalUnit::Percent, value); break;
    case SPD: WriteParameter(rec::VMSpeed, NaturalUnit::Percent, value); break;
    case BINT: WriteParameter(rec::VMBaseIntonation, NaturalUnit::Percent, value); break;
    case INT: WriteParameter(rec::VMIntonation, NaturalUnit::Percent, value); break;
    case BROUGH: WriteParameter(rec::VMBaseRoughness, NaturalUnit::Roughness, value); break;
    case ROUGH: WriteParameter(rec::VMRoughness, NaturalUnit::Roughness, value); break;
    case RNG:
      WriteRanges(value);
      break;
    case DSRNG: case USRNG: {
      // The value is a reduction from 100: "20" writes 80, "-20" writes 120, and above 100 the
      // result is held at 0.
      int64_t v = 100 - ReadDecimal(value);
      rec::AddVM(records_, name == DSRNG ? rec::VMRangeDownStep : rec::VMRangeUpStep, rec::VMRelative,
                 static_cast<int32_t>(v < 0 ? 0 : v));
      break;
    }
    case MIDI:
      // A note that cannot be read, or is out of range, writes no record.
      if (auto note = ReadMidiNote(value)) rec::AddVM(records_, rec::VMBasePitch, 4, static_cast<int32_t>(*note));
      break;
    case VOICE:
      ReadVoice(value);
      break;
    case POS:
      result_.partOfSpeech = std::string(value.substr(0, MaxPartOfSpeech));
      break;
    case CTX:
      ReadContext(value);
      break;
    default:  // PHONE, COM
      break;
  }
  return result_;
}

// Supplies the tag's natural unit when the value names none. For VOL, "80" is read as 800 tenths
// and becomes 80, the same as "80%"; for PIT, "120" stays 1200 with unit 1, the same as "120Hz".
// The unit is or-ed in so that a relative flag survives.
void TagInterpreter::WriteParameter(uint32_t kind, NaturalUnit natural, std::string_view value) {
  ParameterValue p = ReadParameter(value);
  if (!p.hasUnit) {
    switch (natural) {
      case NaturalUnit::Percent:
        p.value /= 10;
        break;
      case NaturalUnit::Hertz:
        p.type |= 1;
        break;
      case NaturalUnit::Roughness:
        p.type |= 1;
        p.value /= 10;
        break;
    }
  }
  rec::AddVM(records_, static_cast<rec::Kind>(kind), p.type, p.value);
}

void TagInterpreter::WriteResets(std::string_view value) {
  // An empty value resets all six settings; otherwise just the ones named are reset.
  if (value.empty()) {
    for (rec::Kind kind : {rec::VMBaseVolumeDefault, rec::VMBasePitchDefault, rec::VMBaseSpeedDefault,
                           rec::VMRangeDefault, rec::VMBaseRoughnessDefault, rec::VMBaseIntonationDefault})
      rec::AddEmpty(records_, kind);
    return;
  }
  size_t i = 0;
  while (i < value.size()) {
    // Items are told apart by their first letter and skipped by a fixed length. In "VOL ROUGH RNG"
    // they begin at 0, 4 and 10: three letters and a blank, then five and a blank. An unknown
    // letter also skips three characters, so the loop moves forward in every case.
    size_t itemLength = 3;
    switch (Upper(value[i])) {
      case 'V': rec::AddEmpty(records_, rec::VMBaseVolumeDefault); break;
      case 'P': rec::AddEmpty(records_, rec::VMBasePitchDefault); break;
      case 'S': rec::AddEmpty(records_, rec::VMBaseSpeedDefault); break;
      case 'I': rec::AddEmpty(records_, rec::VMBaseIntonationDefault); break;
      case 'R':
        if (Upper(At(value, i + 1)) == 'N') {
          rec::AddEmpty(records_, rec::VMRangeDefault);
        } else {
          rec::AddEmpty(records_, rec::VMBaseRoughnessDefault);
          itemLength = 5;
        }
        break;
      default:
        break;
    }
    i += itemLength;
    if (At(value, i) == ' ') ++i;
  }
}

void TagInterpreter::WriteRanges(std::string_view value) {
  // Until an item names its unit, range values read as pitches in 0.1 Hz.
  uint8_t unit = 1;
  size_t i = 0;
  while (i < value.size()) {
    char second = Upper(At(value, i + 1));
    rec::Kind kind;
    // The distance from an item's first letter to its number, which depends on the name the
    // letters stand for.
    size_t offset = 4;
    switch (Upper(value[i])) {
      case 'B':
        kind = second == 'S' ? rec::VMRangeBaseStart : rec::VMRangeBaseEnd;
        offset = second == 'S' ? 4 : 5;
        break;
      case 'M':
        kind = second != 'I' ? rec::VMRangeMax
               : Upper(At(value, i + 2)) == 'N' ? rec::VMRangeMin
                                                : rec::VMRangeMid;
        break;
      case 'S':
        kind = rec::VMRangeStart;
        offset = 6;
        break;
      case 'T':
        kind = second == 'S' ? rec::VMRangeTopStart : rec::VMRangeTopStop;
        offset = second == 'S' ? 4 : 5;
        break;
      default:
        // An unknown character is passed over singly, so reading picks up again at the next letter
        // that can begin an item.
        ++i;
        continue;
    }
    size_t start = i + offset;
    ParameterValue p = ReadParameter(From(value, start));
    if (p.hasUnit) {
      // A named unit holds for the later items too. In "MAX=80% MIN=20" the first sets unit 0, so
      // the 200 tenths of the second are divided back to 20. In "MAX=200Hz MIN=100" the second
      // stays 1000 with unit 1.
      unit = p.type & 0x7F;
    } else {
      p.type |= unit;
      if (unit == 0) p.value /= 10;
    }
    rec::AddVM(records_, kind, p.type, p.value);
    // Even if no number was read and the length is 0, the offset moves i on, so the loop ends.
    i = start + p.length;
    if (At(value, i) == ' ') ++i;
  }
}

void TagInterpreter::WriteTone(std::string_view label, bool accent) {
  std::optional<ToneCode> code = ReadToneLabel(label);
  // An unreadable label writes nothing, so an accent record does not appear without its tone.
  if (!code) return;
  if (accent) rec::AddU32(records_, rec::PCAccent, 1);
  rec::AddU32(records_, rec::VMTone, *code);
}

// Splits "transcription;word;part of speech", where the later fields may be missing. For
// "haUs;Haus;N" the semicolons are at 4 and 9, so the word record gets valuePosition + 5 and
// length 4. Without a semicolon the whole value is the transcription.
void TagInterpreter::WriteSampa(std::string_view value, bool accounting, uint32_t valuePosition) {
  size_t first = value.find(';');
  std::string_view transcription = value.substr(0, first);
  std::string_view word;
  std::string_view partOfSpeech;
  if (first != std::string_view::npos) {
    size_t second = value.find(';', first + 1);
    word = value.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
    if (second != std::string_view::npos) partOfSpeech = value.substr(second + 1);
  }
  // A word that is not empty implies that a first semicolon was found, so first + 1 is a real
  // offset here.
  if (accounting && !word.empty())
    rec::AddOffsetLength(records_, rec::MsgWord, static_cast<int32_t>(valuePosition + first + 1),
                         static_cast<int32_t>(word.size()));
  rec::AddUserSampa(records_, std::string(transcription), std::string(partOfSpeech));
}

// Items are known by their first letter, and their values are read at fixed distances: in
// "Age=Teen" the letter at 4 selects age 2 and the item is 8 long. Spellings of another length
// would shift what follows.
void TagInterpreter::ReadVoice(std::string_view value) {
  VoiceRequest voice;
  size_t i = 0;
  auto itemEnd = [&](size_t from) {
    size_t blank = value.find(' ', from);
    return blank == std::string_view::npos ? value.size() : blank;
  };
  while (i < value.size()) {
    switch (Upper(value[i])) {
      case 'A':
        switch (Upper(At(value, i + 4))) {
          case 'A': voice.age = 3; i += 9; break;
          case 'C': voice.age = 1; i += 9; break;
          case 'S': voice.age = 4; i += 10; break;
          case 'T': voice.age = 2; i += 8; break;
          default: i = itemEnd(i); break;
        }
        break;
      case 'G':
        // Whatever is not "M", a missing letter included, gives 2.
        voice.gender = Upper(At(value, i + 7)) == 'M' ? 1 : 2;
        i = itemEnd(i);
        break;
      case 'L':
        // At most four characters are read, matching the 9 skipped below: five up to the number,
        // then four.
        voice.language = static_cast<int>(ReadDecimal(From(value, i + 5).substr(0, 4)));
        i += 9;
        break;
      case 'N': {
        std::string_view name = From(value, i + 5);
        name = name.substr(0, name.find(' '));
        // The name ends at the first blank and is cut to MaxVoiceName, but the skip below goes by
        // the full name, so a cut-off rest is not read as further items.
        voice.name = std::string(name.substr(0, MaxVoiceName));
        i = itemEnd(i + 5 < value.size() ? i + 5 : value.size());
        break;
      }
      default:
        ++i;
        continue;
    }
    if (At(value, i) == ' ') ++i;
  }
  // Assigned even when no item was recognised; fields that were not named keep the defaults of
  // VoiceRequest.
  result_.voice = std::move(voice);
}

void TagInterpreter::ReadContext(std::string_view value) {
  // A value that does not begin with "S", an empty one included, sets both modes to false. "SP"
  // and "SI" each switch on one mode and leave the other field as the reset result has it; another
  // second letter changes neither.
  if (Upper(At(value, 0)) != 'S') {
    result_.spellMode = false;
    result_.noSentencePause = false;
    return;
  }
  char second = Upper(At(value, 1));
  if (second == 'P') result_.spellMode = true;
  if (second == 'I') result_.noSentencePause = true;
}

}  // namespace snv
