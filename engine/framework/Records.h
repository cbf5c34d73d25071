#pragma once

#include <cstdint>
#include <string>

#include "engine/framework/Unit.h"
#include "engine/framework/Uuid.h"

// The record kinds that travel in the INFO part of units, with a typed way
// to write and read each payload shape. Payload numbers are little-endian;
// texts are 8-bit text ending in a NUL.

namespace snv::rec {

enum Kind : uint32_t {
  SysAction = 16,
  SysSpeaker = 17,
  SysLanguage = 18,
  UserSampa = 32,
  SpellOut = 33,
  MsgFinish = 48,
  MsgBookMark = 49,
  MsgPhon = 50,
  MsgWord = 51,
  MsgSentence = 52,
  MsgSentenceEnd = 53,
  MsgViseme = 54,
  MsgMouth = 55,
  AudioFormat = 64,
  AudioFX = 65,
  AudioSilence = 66,
  PCSentence = 80,
  PCIP = 81,
  PCAP = 82,
  PCRP = 83,
  PCWORD = 84,
  PCAccent = 85,
  PCFunctional = 86,
  PCNoAccent = 96,
  PCNoMoreAccent = 97,
  PCNoIP = 98,
  PCNoAP = 99,
  PCNoRP = 100,
  PCEmphasize = 101,
  PCDownStep = 102,
  PCUpStep = 103,
  VMBaseVolumeDefault = 128,
  VMBaseVolume = 129,
  VMVolume = 130,
  VMBasePitchDefault = 132,
  VMBasePitch = 133,
  VMPitch = 134,
  VMBaseSpeedDefault = 136,
  VMBaseSpeed = 137,
  VMSpeed = 138,
  VMBaseIntonationDefault = 139,
  VMBaseIntonation = 140,
  VMIntonation = 141,
  VMBaseRoughnessDefault = 142,
  VMBaseRoughness = 143,
  VMRoughness = 144,
  VMRangeDefault = 145,
  VMRangeStart = 146,
  VMRangeBaseStart = 147,
  VMRangeBaseEnd = 148,
  VMRangeTopStart = 149,
  VMRangeTopStop = 150,
  VMRangeMin = 151,
  VMRangeMid = 152,
  VMRangeMax = 153,
  VMRangeDownStep = 154,
  VMRangeUpStep = 155,
  VMTone = 160,
  VMDefineIP = 161,
  VMDefineAP = 162,
};

// Bit 7 of a VM type byte: the value is added to the current setting.
inline constexpr uint8_t VMRelative = 0x80;

// The record's name as the trace shows it, or nullptr for kinds without one.
const char* Name(uint32_t kind);
// Whether the kind carries a type byte and a value.
bool IsVMValueKind(uint32_t kind);

struct VMValue {
  uint8_t type = 0;
  int32_t value = 0;
  bool Relative() const { return (type & VMRelative) != 0; }
  uint8_t Unit() const { return type & 0x7F; }
};

struct OffsetLength {
  int32_t offset = 0;
  int32_t length = 0;
};

struct Format {
  uint32_t sampleRate = 0;
  uint8_t bitsPerSample = 0;
  uint8_t channels = 0;

  friend bool operator==(const Format&, const Format&) = default;
};

struct Viseme {
  uint32_t audioOffset = 0;
  uint8_t viseme = 0;
};

struct Mouth {
  uint32_t audioOffset = 0;
  uint8_t shape[8] = {};
};

struct Speaker {
  uint16_t id = 0;
  Uuid guid;
  uint16_t languageId = 0;
  uint8_t gender = 0;
  uint8_t age = 0;
  std::string name1;
  std::string name2;
};

struct Sampa {
  std::string sampa;
  std::string partOfSpeech;
};

struct BookMark {
  const uint8_t* name = nullptr;  // points into the record's payload
  uint32_t size = 0;
};

struct DefineIP {
  int16_t q[8] = {};
};

struct DefineAP {
  int16_t a[2] = {};
};

// Writers append one record to the unit's INFO; 0 when a write fails.
int AddEmpty(UnitWriter& w, Kind kind);
int AddU8(UnitWriter& w, Kind kind, uint8_t value);
int AddU16(UnitWriter& w, Kind kind, uint16_t value);
int AddU32(UnitWriter& w, Kind kind, uint32_t value);
int AddS32(UnitWriter& w, Kind kind, int32_t value);
int AddVM(UnitWriter& w, Kind kind, uint8_t type, int32_t value);
int AddOffsetLength(UnitWriter& w, Kind kind, int32_t offset, int32_t length);
int AddText(UnitWriter& w, Kind kind, const std::string& text);
int AddBookMark(UnitWriter& w, const void* name, uint32_t size);
int AddAudioFormat(UnitWriter& w, uint32_t sampleRate, uint8_t bitsPerSample, uint8_t channels);
int AddViseme(UnitWriter& w, uint32_t audioOffset, uint8_t viseme);
int AddMouth(UnitWriter& w, uint32_t audioOffset, const uint8_t shape[8]);
int AddSpeaker(UnitWriter& w, const Speaker& speaker);
int AddUserSampa(UnitWriter& w, const std::string& sampa, const std::string& partOfSpeech);
int AddDefineIP(UnitWriter& w, const DefineIP& values);
int AddDefineAP(UnitWriter& w, const DefineAP& values);

// Encodes a record (kind, size, payload) on its own, as it appears in INFO.
std::string Encode(uint32_t kind, const void* payload, uint32_t size);

// Readers decode a payload; false when it is shorter than its shape (the
// missing fields then read as zero).
bool ReadU8(const Record& r, uint8_t& value);
bool ReadU16(const Record& r, uint16_t& value);
bool ReadU32(const Record& r, uint32_t& value);
bool ReadS32(const Record& r, int32_t& value);
bool ReadVM(const Record& r, VMValue& value);
bool ReadOffsetLength(const Record& r, OffsetLength& value);
bool ReadText(const Record& r, std::string& text);
bool ReadBookMark(const Record& r, BookMark& value);
bool ReadAudioFormat(const Record& r, Format& value);
bool ReadViseme(const Record& r, Viseme& value);
bool ReadMouth(const Record& r, Mouth& value);
bool ReadSysSpeaker(const Record& r, Speaker& value);
bool ReadUserSampa(const Record& r, Sampa& value);
bool ReadDefineIP(const Record& r, DefineIP& value);
bool ReadDefineAP(const Record& r, DefineAP& value);

// The record's trace line, ending in a line feed.
std::string TraceLine(const Record& r);

}  // namespace snv::rec
