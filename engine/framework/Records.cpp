/*
 * Turns typed values into INFO records and back, and prints a record as one line of text. A writer
 * lays out its fields in a local buffer and hands it to AddRecord, or, where texts or a bookmark
 * name make the length vary, lets AddPieces write kind, size and bytes straight into INFO. Readers
 * walk the payload front to back with a PayloadReader, so a writer and its reader must agree on
 * field order. TraceLine picks the decoding by kind and formats the result. No state is kept
 * between calls.
 */
#include "engine/framework/Records.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/framework/ByteOrder.h"
#include "engine/framework/PackedNumber.h"
#include "engine/framework/ToneCode.h"
#include "platform/debug/PrintfFormat.h"

namespace snv::rec {

// Returns string literals, so the pointer stays valid. A caller that formats the name with %s must
// first be sure that the kind has one.
const char* Name(uint32_t kind) {
  switch (kind) {
    case SysAction: return "SysAction";
    case SysSpeaker: return "SysSpeaker";
    case SysLanguage: return "SysLanguage";
    case UserSampa: return "UserSampa";
    case SpellOut: return "SpellOut";
    case MsgFinish: return "MsgFinish";
    case MsgBookMark: return "MsgBookMark";
    case MsgPhon: return "MsgPhon";
    case MsgWord: return "MsgWord";
    case MsgSentence: return "MsgSentence";
    case MsgSentenceEnd: return "MsgSentenceEnd";
    case MsgViseme: return "MsgViseme";
    case MsgMouth: return "MsgMouth";
    case AudioFormat: return "AudioFormat";
    case AudioFX: return "AudioFX";
    case AudioSilence: return "AudioSilence";
    case PCSentence: return "PCSentence";
    case PCIP: return "PCIP";
    case PCAP: return "PCAP";
    case PCRP: return "PCRP";
    case PCWORD: return "PCWORD";
    case PCAccent: return "PCAccent";
    case PCFunctional: return "PCFunctional";
    case PCNoAccent: return "PCNoAccent";
    case PCNoMoreAccent: return "PCNoMoreAccent";
    case PCNoIP: return "PCNoIP";
    case PCNoAP: return "PCNoAP";
    case PCNoRP: return "PCNoRP";
    case PCEmphasize: return "PCEmphasize";
    case PCDownStep: return "PCDownStep";
    case PCUpStep: return "PCUpStep";
    case VMBaseVolumeDefault: return "VMBaseVolumeDefault";
    case VMBaseVolume: return "VMBaseVolume";
    case VMVolume: return "VMVolume";
    case VMBasePitchDefault: return "VMBasePitchDefault";
    case VMBasePitch: return "VMBasePitch";
    case VMPitch: return "VMPitch";
    case VMBaseSpeedDefault: return "VMBaseSpeedDefault";
    case VMBaseSpeed: return "VMBaseSpeed";
    case VMSpeed: return "VMSpeed";
    case VMBaseIntonationDefault: return "VMBaseIntonationDefault";
    case VMBaseIntonation: return "VMBaseIntonation";
    case VMIntonation: return "VMIntonation";
    case VMBaseRoughnessDefault: return "VMBaseRoughnessDefault";
    case VMBaseRoughness: return "VMBaseRoughness";
    case VMRoughness: return "VMRoughness";
    case VMRangeDefault: return "VMRangeDefault";
    case VMRangeStart: return "VMRangeStart";
    case VMRangeBaseStart: return "VMRangeBaseStart";
    case VMRangeBaseEnd: return "VMRangeBaseEnd";
    case VMRangeTopStart: return "VMRangeTopStart";
    case VMRangeTopStop: return "VMRangeTopStop";
    case VMRangeMin: return "VMRangeMin";
    case VMRangeMid: return "VMRangeMid";
    case VMRangeMax: return "VMRangeMax";
    case VMRangeDownStep: return "VMRangeDownStep";
    case VMRangeUpStep: return "VMRangeUpStep";
    case VMTone: return "VMTone";
    case VMDefineIP: return "VMDefineIP";
    case VMDefineAP: return "VMDefineAP";
    default: return nullptr;
  }
}

// The Default kinds are left out because they are traced without a value, and VMTone, VMDefineIP
// and VMDefineAP because their payloads have other shapes. TraceLine decodes a kind accepted here
// with ReadVM, so adding one commits it to the five-byte layout of AddVM.
bool IsVMValueKind(uint32_t kind) {
  switch (kind) {
    case VMBaseVolume: case VMVolume: case VMBasePitch: case VMPitch: case VMBaseSpeed:
    case VMSpeed: case VMBaseIntonation: case VMIntonation: case VMBaseRoughness:
    case VMRoughness: case VMRangeStart: case VMRangeBaseStart: case VMRangeBaseEnd:
    case VMRangeTopStart: case VMRangeTopStop: case VMRangeMin: case VMRangeMid:
    case VMRangeMax: case VMRangeDownStep: case VMRangeUpStep:
      return true;
    default:
      return false;
  }
}

// ---- writers ----

int AddEmpty(UnitWriter& w, Kind kind) { return w.AddRecord(kind, nullptr, 0); }

int AddU8(UnitWriter& w, Kind kind, uint8_t value) { return w.AddRecord(kind, &value, 1); }

// Storing byte by byte fixes the order in the payload whatever the byte order of the machine.
int AddU16(UnitWriter& w, Kind kind, uint16_t value) {
  uint8_t p[2];
  StoreU16(p, value);
  return w.AddRecord(kind, p, sizeof p);
}

int AddU32(UnitWriter& w, Kind kind, uint32_t value) {
  uint8_t p[4];
  StoreU32(p, value);
  return w.AddRecord(kind, p, sizeof p);
}

// The conversion keeps the bit pattern: -1 is stored as FF FF FF FF and ReadS32 gets -1 back.
int AddS32(UnitWriter& w, Kind kind, int32_t value) { return AddU32(w, kind, static_cast<uint32_t>(value)); }

// The value follows the type byte directly, with no alignment gap. A relative change of -10 with
// unit 0 is stored as 80 F6 FF FF FF.
int AddVM(UnitWriter& w, Kind kind, uint8_t type, int32_t value) {
  uint8_t p[5] = {type};
  StoreU32(p + 1, static_cast<uint32_t>(value));
  return w.AddRecord(kind, p, sizeof p);
}

int AddOffsetLength(UnitWriter& w, Kind kind, int32_t offset, int32_t length) {
  uint8_t p[8];
  StoreU32(p, static_cast<uint32_t>(offset));
  StoreU32(p + 4, static_cast<uint32_t>(length));
  return w.AddRecord(kind, p, sizeof p);
}

namespace {

// Writes kind and size, then the pieces, straight into INFO.
int AddPieces(UnitWriter& w, uint32_t kind, std::initializer_list<std::pair<const void*, uint32_t>> pieces) {
  // The size stands before the payload in INFO, so it has to be summed before any piece is
  // written. For the text "abc" it is 4.
  uint32_t size = 0;
  for (const auto& piece : pieces) size += piece.second;
  Stream& info = w.Info();
  if (!info.WritePacked(kind) || !info.WritePacked(size)) return 0;
  // Empty pieces are skipped, so a bookmark of size 0 may come with a null name without that
  // pointer reaching Write.
  for (const auto& piece : pieces)
    if (piece.second > 0 && !info.Write(piece.first, piece.second)) return 0;
  return 1;
}

// Counts the closing NUL that c_str() supplies, so an empty text still takes one byte and a
// following text can be found.
uint32_t TextSize(const std::string& text) { return static_cast<uint32_t>(text.size() + 1); }

}  // namespace

int AddText(UnitWriter& w, Kind kind, const std::string& text) {
  return AddPieces(w, kind, {{text.c_str(), TextSize(text)}});
}

// The payload holds its own byte count ahead of the name, so the name needs no NUL and may contain
// any byte. A three-byte name gives a payload of seven bytes.
int AddBookMark(UnitWriter& w, const void* name, uint32_t size) {
  uint8_t n[4];
  StoreU32(n, size);
  return AddPieces(w, MsgBookMark, {{n, 4}, {name, size}});
}

int AddAudioFormat(UnitWriter& w, uint32_t sampleRate, uint8_t bitsPerSample, uint8_t channels) {
  uint8_t p[6];
  StoreU32(p, sampleRate);
  p[4] = bitsPerSample;
  p[5] = channels;
  return w.AddRecord(AudioFormat, p, sizeof p);
}

int AddViseme(UnitWriter& w, uint32_t audioOffset, uint8_t viseme) {
  uint8_t p[5];
  StoreU32(p, audioOffset);
  p[4] = viseme;
  return w.AddRecord(MsgViseme, p, sizeof p);
}

// The array parameter is really a pointer, so the caller must supply eight readable bytes; the 8
// in the declaration is not enforced.
int AddMouth(UnitWriter& w, uint32_t audioOffset, const uint8_t shape[8]) {
  uint8_t p[12];
  StoreU32(p, audioOffset);
  std::memcpy(p + 4, shape, 8);
  return w.AddRecord(MsgMouth, p, sizeof p);
}

int AddSpeaker(UnitWriter& w, const Speaker& s) {
  // Fixed part of the payload: id at 0, guid at 4, languageId at 20, gender at 22, age at 23.
  // Bytes 2 and 3 stay zero through the initializer, and ReadSysSpeaker skips them. With both
  // names empty the whole payload is 26 bytes.
  uint8_t head[24] = {};
  StoreU16(head, s.id);
  std::memcpy(head + 4, s.guid.bytes, 16);
  StoreU16(head + 20, s.languageId);
  head[22] = s.gender;
  head[23] = s.age;
  return AddPieces(w, SysSpeaker, {{head, 24}, {s.name1.c_str(), TextSize(s.name1)}, {s.name2.c_str(), TextSize(s.name2)}});
}

// Both texts are written even when empty, because the reader tells them apart only by order.
int AddUserSampa(UnitWriter& w, const std::string& sampa, const std::string& partOfSpeech) {
  return AddPieces(w, UserSampa, {{sampa.c_str(), TextSize(sampa)}, {partOfSpeech.c_str(), TextSize(partOfSpeech)}});
}

int AddDefineIP(UnitWriter& w, const DefineIP& values) {
  uint8_t p[16];
  // Eight values of two bytes fill the 16 bytes exactly; the cast keeps the bits of negative
  // values for S16 to restore.
  for (int i = 0; i < 8; ++i) StoreU16(p + 2 * i, static_cast<uint16_t>(values.q[i]));
  return w.AddRecord(VMDefineIP, p, sizeof p);
}

int AddDefineAP(UnitWriter& w, const DefineAP& values) {
  uint8_t p[4];
  for (int i = 0; i < 2; ++i) StoreU16(p + 2 * i, static_cast<uint16_t>(values.a[i]));
  return w.AddRecord(VMDefineAP, p, sizeof p);
}

std::string Encode(uint32_t kind, const void* payload, uint32_t size) {
  uint8_t number[PackedNumber::MaxSize];
  std::string out;
  // The inner Encode runs before append is entered, so number is filled by the time it is copied,
  // and the buffer can serve again for the size. Kind 16 with a four-byte payload begins 10 04 in
  // hex.
  out.append(reinterpret_cast<const char*>(number), PackedNumber::Encode(kind, number));
  out.append(reinterpret_cast<const char*>(number), PackedNumber::Encode(size, number));
  if (size > 0) out.append(static_cast<const char*>(payload), size);
  return out;
}

// ---- readers ----

namespace {

PayloadReader ReaderOf(const Record& r) { return PayloadReader(r.payload, r.size); }

}  // namespace

// As in the other fixed-shape readers, the output is assigned before the check, so a failed read
// overwrites the caller's old value. Bytes beyond the shape are not looked at and do not cause a
// failure.
bool ReadU8(const Record& r, uint8_t& value) {
  PayloadReader in = ReaderOf(r);
  value = in.U8();
  return in.Ok();
}

bool ReadU16(const Record& r, uint16_t& value) {
  PayloadReader in = ReaderOf(r);
  value = in.U16();
  return in.Ok();
}

bool ReadU32(const Record& r, uint32_t& value) {
  PayloadReader in = ReaderOf(r);
  value = in.U32();
  return in.Ok();
}

bool ReadS32(const Record& r, int32_t& value) {
  PayloadReader in = ReaderOf(r);
  value = in.S32();
  return in.Ok();
}

// Type first, then value, matching the order in AddVM.
bool ReadVM(const Record& r, VMValue& value) {
  PayloadReader in = ReaderOf(r);
  value.type = in.U8();
  value.value = in.S32();
  return in.Ok();
}

bool ReadOffsetLength(const Record& r, OffsetLength& value) {
  PayloadReader in = ReaderOf(r);
  value.offset = in.S32();
  value.length = in.S32();
  return in.Ok();
}

// The result is true for any payload, so it tells the caller nothing about whether a text was
// present.
bool ReadText(const Record& r, std::string& text) {
  PayloadReader in = ReaderOf(r);
  text = in.Text();
  return true;
}

bool ReadBookMark(const Record& r, BookMark& value) {
  PayloadReader in = ReaderOf(r);
  uint32_t n = in.U32();
  // The stored count is compared with what is left after it: in a seven-byte payload a count of 3
  // passes and 4 fails. On failure the bookmark is reset, so no stale pointer remains.
  if (!in.Ok() || n > in.Remaining()) {
    value = BookMark{};
    return false;
  }
  // The name is not copied; it may be used only as long as the record's payload exists.
  value = BookMark{in.Here(), n};
  return true;
}

bool ReadAudioFormat(const Record& r, Format& value) {
  PayloadReader in = ReaderOf(r);
  value.sampleRate = in.U32();
  value.bitsPerSample = in.U8();
  value.channels = in.U8();
  return in.Ok();
}

bool ReadViseme(const Record& r, Viseme& value) {
  PayloadReader in = ReaderOf(r);
  value.audioOffset = in.U32();
  value.viseme = in.U8();
  return in.Ok();
}

bool ReadMouth(const Record& r, Mouth& value) {
  PayloadReader in = ReaderOf(r);
  value.audioOffset = in.U32();
  in.Bytes(value.shape, 8);
  return in.Ok();
}

bool ReadSysSpeaker(const Record& r, Speaker& value) {
  PayloadReader in = ReaderOf(r);
  value.id = in.U16();
  // Steps over the two unused bytes between id and guid.
  in.U16();
  in.Bytes(value.guid.bytes, 16);
  value.languageId = in.U16();
  value.gender = in.U8();
  value.age = in.U8();
  // Taken before the names are read, so the result depends on the 24 fixed bytes alone and not on
  // the texts after them.
  bool ok = in.Ok();
  value.name1 = in.Text();
  value.name2 = in.Text();
  return ok;
}

bool ReadUserSampa(const Record& r, Sampa& value) {
  PayloadReader in = ReaderOf(r);
  value.sampa = in.Text();
  value.partOfSpeech = in.Text();
  return true;
}

bool ReadDefineIP(const Record& r, DefineIP& value) {
  PayloadReader in = ReaderOf(r);
  for (int16_t& q : value.q) q = in.S16();
  return in.Ok();
}

bool ReadDefineAP(const Record& r, DefineAP& value) {
  PayloadReader in = ReaderOf(r);
  for (int16_t& a : value.a) a = in.S16();
  return in.Ok();
}

// ---- trace lines ----

namespace {

std::string Formatted(const char* format, ...) SONVEL_PRINTF_FORMAT(1, 2);

std::string Formatted(const char* format, ...) {
  // vsnprintf ends the text within this buffer, so a line with long names or texts is cut to 2047
  // characters.
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Must be given a kind that Name knows, which IsVMValueKind ensures in TraceLine. With
// valueAsLow16 only the low 16 bits are shown, unsigned: -1 prints as 65535.
std::string VMLine(const Record& r, bool valueAsLow16) {
  VMValue v;
  ReadVM(r, v);
  int value = valueAsLow16 ? static_cast<int>(static_cast<uint16_t>(v.value)) : v.value;
  return Formatted("%s (Type %d, Value %d)\n", Name(r.kind), v.type, value);
}

std::string SpeakerLine(const Record& r) {
  Speaker s;
  ReadSysSpeaker(r, s);
  // The first three GUID groups are printed as little-endian numbers and the last eight bytes in
  // stored order, so leading bytes 33 22 11 00 appear as 00112233.
  const uint8_t* g = s.guid.bytes;
  return Formatted(
      "SysSpeaker (ID %d, GUID{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}, LanguageID %04X, "
      "Gender %d, Age %d, Name1 \"%s\", Name2 \"%s\")\n",
      s.id, LoadU32(g), LoadU16(g + 4), LoadU16(g + 6), g[8], g[9], g[10], g[11], g[12], g[13], g[14],
      g[15], s.languageId, s.gender, s.age, s.name1.c_str(), s.name2.c_str());
}

}  // namespace

std::string TraceLine(const Record& r) {
  // Handled ahead of the switch, which therefore has no cases for these kinds. The results of the
  // readers are ignored throughout: a payload that is too short still gets its line, with zeros
  // for missing numbers.
  if (IsVMValueKind(r.kind)) return VMLine(r, r.kind == VMRangeMax || r.kind == VMRangeDownStep);
  uint8_t u8 = 0;
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  int32_t s32 = 0;
  switch (r.kind) {
    case SysAction:
      ReadS32(r, s32);
      return Formatted("SysAction (ID %d)\n", s32);
    case SysSpeaker:
      return SpeakerLine(r);
    case SysLanguage:
      ReadU16(r, u16);
      return Formatted("SysLanguage (LanguageID %04X)\n", u16);
    case UserSampa: {
      Sampa s;
      ReadUserSampa(r, s);
      return Formatted("UserSampa (Sampa %s, POS %s)\n", s.sampa.c_str(), s.partOfSpeech.c_str());
    }
    case MsgFinish:
      return "MsgFinish ()\n";
    case MsgBookMark: {
      // Read by hand because ReadBookMark would clear a count that exceeds the payload, while here
      // it is shown as stored. Mark is the memory address of the name bytes, not their content.
      PayloadReader in = ReaderOf(r);
      uint32_t n = in.U32();
      return Formatted("MsgBookMark (Mark %08" PRIXPTR ", Size %d)\n", reinterpret_cast<uintptr_t>(in.Here()),
                    static_cast<int>(n));
    }
    case MsgPhon:
      ReadU8(r, u8);
      return Formatted("MsgPhon (Phon %02X)\n", u8);
    case MsgWord:
    case MsgSentence: {
      OffsetLength v;
      ReadOffsetLength(r, v);
      return Formatted("%s (Offset %d, Length %d)\n", Name(r.kind), v.offset, v.length);
    }
    case MsgViseme: {
      Viseme v;
      ReadViseme(r, v);
      return Formatted("MsgViseme (AudioOffset: %d, Visem %02X)\n", static_cast<int>(v.audioOffset), v.viseme);
    }
    case MsgMouth: {
      Mouth m;
      ReadMouth(r, m);
      const uint8_t* s = m.shape;
      return Formatted("MsgMouth (AudioOffset %d, Mouth=%d,%d,%d,%d,%d,%d,%d)\n", static_cast<int>(m.audioOffset),
                    s[0], s[1], s[2], s[3], s[4], s[5], s[6]);
    }
    case AudioFormat: {
      rec::Format f;
      ReadAudioFormat(r, f);
      return Formatted("AudioFormat (SampleRate %d, BitsPerSample %d, Channels %d)\n",
                    static_cast<int>(f.sampleRate), f.bitsPerSample, f.channels);
    }
    case AudioFX: {
      std::string text;
      ReadText(r, text);
      return Formatted("AudioFX (Effect \"%s\")\n", text.c_str());
    }
    case AudioSilence:
      ReadS32(r, s32);
      return Formatted("AudioSilence (Time %d)\n", s32);
    case PCSentence: case PCIP: case PCAP: case PCRP: case PCWORD: case PCAccent:
      ReadU32(r, u32);
      return Formatted("%s (Info %08X)\n", Name(r.kind), u32);
    // These kinds are shown by name alone; a payload, if there is one, is not read.
    case PCFunctional: case PCNoAccent: case PCNoMoreAccent: case PCNoIP: case PCNoAP:
    case PCNoRP: case PCEmphasize: case PCDownStep: case PCUpStep: case VMBaseVolumeDefault:
    case VMBasePitchDefault: case VMBaseSpeedDefault: case VMBaseIntonationDefault:
    case VMBaseRoughnessDefault: case VMRangeDefault:
      return Formatted("%s ()\n", Name(r.kind));
    case VMTone: {
      ReadU32(r, u32);
      // The payload is 32 bits wide, but only the low half is the tone code: 0x00010005 is traced
      // as 0x0005.
      uint16_t code = static_cast<uint16_t>(u32);
      return Formatted("VMTone (ToBI: 0x%04x %s)\n", code, ToneCodeText(code).c_str());
    }
    case VMDefineIP: {
      DefineIP v;
      ReadDefineIP(r, v);
      const int16_t* q = v.q;
      return Formatted("VMDefineIP (%d)(%d,%d)(%d,%d)(%d,%d,%d)\n", q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
    }
    case VMDefineAP: {
      DefineAP v;
      ReadDefineAP(r, v);
      return Formatted("VMDefineAP (%d)(%d)\n", v.a[0], v.a[1]);
    }
    default:
      // Name can return nullptr for a kind that ends up here, so the number is printed instead:
      // 200 appears as 000000c8.
      return Formatted("Unknown (%08x)\n", r.kind);
  }
}

}  // namespace snv::rec
