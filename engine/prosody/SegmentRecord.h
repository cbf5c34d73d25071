#pragma once

#include <cstdint>
#include <span>

// The records of the feature model: one SegmentRecord per phone (framed by
// two sentinels), one SyllableRecord per syllable. The first 32 bytes of a
// segment record have fixed places, because duration trees address them by
// byte, shift and width: bytes 0-21 the packed features, 22-23 zero, 24-27
// the unit index and 28-31 the code position (little-endian, signed).

namespace snv {

// One part of a phone's sound: half a diphone or a steady part.
struct MicrosegmentEntry {
  uint16_t unitClass = 0;  // 0 first half of the diphone left->right, 1 second half
  uint16_t right = 0;
  uint16_t left = 0;
  uint16_t duration = 0;  // a weight in percent until rescaled, then 0.1 ms
  uint16_t unitFlag = 0;  // 1 when the chosen unit is voiced
  uint16_t tone1 = 0;
  uint16_t tone2 = 0;
  uint16_t step = 0;

  friend bool operator==(const MicrosegmentEntry&, const MicrosegmentEntry&) = default;
};

// A bit field of the feature bytes.
struct FeatureField {
  uint8_t byte;
  uint8_t shift;
  uint8_t width;
};

namespace feature {
inline constexpr FeatureField Phone{0, 0, 8};
inline constexpr FeatureField SegLong{1, 0, 2};
inline constexpr FeatureField SegISyl{1, 2, 1};
inline constexpr FeatureField SegFSyl{1, 3, 1};
inline constexpr FeatureField SegPos{1, 4, 2};
inline constexpr FeatureField SylIWord{2, 0, 1};
inline constexpr FeatureField SylFWord{2, 1, 1};
inline constexpr FeatureField SylIAunit{2, 2, 1};
inline constexpr FeatureField SylFAunit{2, 3, 1};
inline constexpr FeatureField SylISfoot{2, 4, 1};
inline constexpr FeatureField SylFSfoot{2, 5, 1};
inline constexpr FeatureField SylStress{2, 6, 2};
inline constexpr FeatureField SylNSegs{3, 0, 4};
inline constexpr FeatureField SfootIIP{4, 0, 1};
inline constexpr FeatureField SfootFIP{4, 1, 1};
inline constexpr FeatureField SfootIAP{4, 2, 1};
inline constexpr FeatureField SfootFAP{4, 3, 1};
inline constexpr FeatureField SfootNSyl{4, 4, 4};
inline constexpr FeatureField SfootNSegs{5, 0, 8};
inline constexpr FeatureField AunitIIP{6, 0, 1};
inline constexpr FeatureField AunitFIP{6, 1, 1};
inline constexpr FeatureField AunitNSyl{6, 2, 4};
inline constexpr FeatureField AunitNSegs{7, 0, 8};
inline constexpr FeatureField WordIIP{8, 0, 1};
inline constexpr FeatureField WordFIP{8, 1, 1};
inline constexpr FeatureField WordIAP{8, 2, 1};
inline constexpr FeatureField WordFAP{8, 3, 1};
inline constexpr FeatureField WordIRP{8, 4, 1};
inline constexpr FeatureField WordFRP{8, 5, 1};
inline constexpr FeatureField WordFunc{8, 6, 1};
inline constexpr FeatureField WordAccL{9, 0, 2};
inline constexpr FeatureField WordAccP{9, 2, 2};
inline constexpr FeatureField WordNSyl{10, 0, 8};
inline constexpr FeatureField WordNSegs{11, 0, 8};
inline constexpr FeatureField IpNSyl{12, 0, 8};
inline constexpr FeatureField ApNSyl{13, 0, 8};
inline constexpr FeatureField RpNSyl{14, 0, 8};
inline constexpr FeatureField IpNAUs{15, 0, 8};
inline constexpr FeatureField IpNSFs{16, 0, 8};
inline constexpr FeatureField ApNSFs{17, 0, 8};
inline constexpr FeatureField RpNSFs{18, 0, 8};
inline constexpr FeatureField IpNWords{19, 0, 8};
inline constexpr FeatureField ApNWords{20, 0, 8};
inline constexpr FeatureField RpNWords{21, 0, 8};

// Places in the syllable (SegPos).
inline constexpr int Onset = 0;
inline constexpr int Nucleus = 1;
inline constexpr int Coda = 2;
}  // namespace feature

// A feature by its name, in the order of the dump's attribute list. A flag
// is shown by its name when set; a valued feature always, with its value.
struct NamedFeature {
  const char* name;
  FeatureField field;
  bool valued;
};
std::span<const NamedFeature> NamedFeatures();

struct SegmentRecord {
  static constexpr int FeatureBytes = 32;
  static constexpr int MaxEntries = 4;
  static constexpr int UnitIndexByte = 24;
  static constexpr int CodePositionByte = 28;

  uint8_t features[FeatureBytes] = {};
  uint32_t entryCount = 0;
  uint16_t duration = 0;  // 0.1 ms
  MicrosegmentEntry entries[MaxEntries] = {};

  uint8_t Phone() const { return features[0]; }
  int Get(FeatureField f) const { return (features[f.byte] >> f.shift) & ((1 << f.width) - 1); }
  bool Has(FeatureField f) const { return Get(f) != 0; }
  // Stores the value's low `width` bits.
  void Set(FeatureField f, int value) {
    const int mask = ((1 << f.width) - 1) << f.shift;
    features[f.byte] = static_cast<uint8_t>((features[f.byte] & ~mask) | ((value << f.shift) & mask));
  }
  void Mark(FeatureField f) { Set(f, 1); }

  int32_t UnitIndex() const { return LoadS32(UnitIndexByte); }
  int32_t CodePosition() const { return LoadS32(CodePositionByte); }
  void SetUnitIndex(int32_t unit) { StoreS32(UnitIndexByte, unit); }
  void SetCodePosition(int32_t position) { StoreS32(CodePositionByte, position); }

 private:
  int32_t LoadS32(int at) const {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | features[at + i];
    return static_cast<int32_t>(v);
  }
  void StoreS32(int at, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) features[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
};

struct SyllableRecord {
  static constexpr int FeatureCount = 32;
  // Indexes of the features the module sets; 9-21 belong to tone programs.
  static constexpr int Unit = 1;
  static constexpr int Stress = 2;
  static constexpr int TargetCount = 3;
  static constexpr int FirstSegment = 4;
  static constexpr int LastSegment = 5;
  static constexpr int OnsetCount = 6;
  static constexpr int NucleusCount = 7;
  static constexpr int CodaCount = 8;
  static constexpr int FirstTarget = 22;
  static constexpr int MaxTargets = 10;

  int32_t features[FeatureCount] = {};
};

}  // namespace snv
