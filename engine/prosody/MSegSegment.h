#pragma once

#include <cstdint>
#include <vector>

#include "engine/framework/Catalogue.h"
#include "engine/prosody/ModelObject.h"

// A unit of a unit pool: one half of a diphone, a steady part of a phone, or
// a rule list that says which units make up a phone pair. This class holds
// what every unit has (kind, the parameters a renderer is given, the mouth
// track, the rule words); the waveform comes with the PCM unit class.
//
// Chunks of a unit (children of its MSG0 or RUL1 chunk):
//   BASE  u16 kind; kind 3: u16 n, n x u32 rule words;
//         other kinds: 6 x u16 (not read), u16 n, n x 8-byte mouth entries
//   MTH0  u16 n, u16 entry size (12), n x 12-byte mouth entries

namespace snv {

inline constexpr ChunkId ChunkIdBASE = MakeChunkId("BASE");
inline constexpr ChunkId ChunkIdMTH0 = MakeChunkId("MTH0");

class SegmentSink;

// One point of the mouth track: the mouth shape from this position of the
// unit on, and the viseme that starts there.
struct MouthEntry {
  static constexpr uint8_t FlagValid = 0x01;  // set on every entry of a usable track
  static constexpr uint8_t NoViseme = 255;
  static constexpr uint32_t Size = 12;

  uint8_t shape[8] = {};
  uint8_t flags = FlagValid;
  uint8_t viseme = NoViseme;
  uint8_t position = 0;  // percent of the unit
  uint8_t reserved = 0;

  friend bool operator==(const MouthEntry&, const MouthEntry&) = default;
};

// A rule word of a rule unit (kind 3); see CMSegPool::Run for how the
// selection run reads them.
using RuleWord = uint32_t;

namespace rule_word {
inline constexpr RuleWord Control = 0x80000000u;
inline constexpr uint8_t WidenRight = 0;
inline constexpr uint8_t WidenLeft = 1;
inline constexpr RuleWord LeftIsPosition = 1u << 16;
inline constexpr RuleWord RightIsPosition = 1u << 17;
inline constexpr int TargetShift = 18;   // 2 bits: context position 0-3
inline constexpr int WeightShift = 20;   // 5 bits: steps of 5 percent
inline constexpr int ClassShift = 25;    // 1 bit: unit class 0 or 1
inline constexpr RuleWord UnusedBits = 0x7C000000u;

inline constexpr uint8_t Left(RuleWord w) { return static_cast<uint8_t>(w); }
inline constexpr uint8_t Right(RuleWord w) { return static_cast<uint8_t>(w >> 8); }
inline constexpr int Target(RuleWord w) { return static_cast<int>(w >> TargetShift) & 3; }
inline constexpr int WeightSteps(RuleWord w) { return static_cast<int>(w >> WeightShift) & 31; }
inline constexpr int UnitClass(RuleWord w) { return static_cast<int>(w >> ClassShift) & 1; }
inline constexpr bool IsWiden(RuleWord w, uint8_t code) { return (w & Control) != 0 && Left(w) == code; }
}  // namespace rule_word

class CMSegSegment : public CMSegObject {
 public:
  static const ClassRecord classRecord;

  enum Kind : uint16_t {
    KindVoiced = 0,
    KindUnvoiced = 1,   // rendered without pitch change
    KindWaveform = 2,   // another unit with a waveform
    KindRuleList = 3,   // rule words, no waveform
  };
  static constexpr uint16_t KeepPitchEnd = 0xFFFF;  // pitch range end: the same as its start
  static constexpr int16_t KeepVolumeEnd = 0x7FFF;  // volume range end: the same as its start

  CMSegSegment() = default;

  const ClassRecord* GetClassRecord() const override;

  // BASE, then MTH0 when present.
  int Load(ChunkNode& chunk) override;
  // Copies the kind, the parameters a renderer is given (not roughness,
  // stereo flag or natural length) and deep-copies the mouth track and the
  // rule words into target, or into a new unit when target is nullptr.
  // Returns the target; nullptr with lastStatus on failure.
  virtual CMSegSegment* CloneInto(CMSegSegment* target) const;
  // A unit without a waveform renders nothing: 0.
  virtual int Render(SegmentSink& sink, void* sinkContext);
  // Records the output rate and format; the PCM unit converts its samples.
  virtual int Convert(uint16_t rate, uint16_t format);
  virtual int SetPitchRange(uint16_t start, uint16_t end);  // 0.1 Hz
  virtual int SetVolumeRange(int16_t start, int16_t end);   // 0.1 dB
  // Stored divided by the speed, as duration x 100 / speed.
  virtual int SetTargetDuration(uint16_t duration);
  // Rescales the stored duration by 100 / speed; a speed of 0 is refused.
  virtual int SetSpeed(uint16_t speed);
  virtual int SetRoughness(uint16_t roughness);
  virtual int SetStereo(uint16_t stereo);
  // speed x natural length / 100 (the PCM unit keeps its duration
  // remainder there).
  virtual int32_t ScaledNaturalLength() const;
  // In milliseconds; a unit without a waveform has none.
  virtual uint16_t NaturalDuration() const;
  // Marks the unit as part of a pool; a second attach fails with StatusBadData.
  virtual int Attach();
  // BASE (with no old-style mouth entries) and MTH0 when there is a mouth track.
  int Store(ChunkNode& chunk) override;

  uint16_t Kind() const { return kind_; }
  void SetKind(uint16_t kind) { kind_ = kind; }
  uint16_t PitchStart() const { return pitchStart_; }
  uint16_t PitchEnd() const { return pitchEnd_; }
  int16_t VolumeStart() const { return volumeStart_; }
  int16_t VolumeEnd() const { return volumeEnd_; }
  uint16_t TargetDuration() const { return targetDuration_; }
  uint16_t Speed() const { return speed_; }
  uint16_t Roughness() const { return roughness_; }
  uint16_t SampleRate() const { return sampleRate_; }
  uint16_t SampleFormat() const { return sampleFormat_; }
  uint16_t Stereo() const { return stereo_; }
  int32_t NaturalLength() const { return naturalLength_; }
  void SetNaturalLength(int32_t length) { naturalLength_ = length; }
  bool Attached() const { return attached_; }

  const std::vector<MouthEntry>& MouthTrack() const { return mouthTrack_; }
  std::vector<MouthEntry>& MouthTrack() { return mouthTrack_; }
  const std::vector<RuleWord>& Rules() const { return rules_; }
  std::vector<RuleWord>& Rules() { return rules_; }

 protected:
  ~CMSegSegment() override;

  void SetSampleRate(uint16_t rate) { sampleRate_ = rate; }
  void SetSampleFormat(uint16_t format) { sampleFormat_ = format; }
  // The stored target duration as it stands, not divided by the speed
  // (rendering at natural length replaces it).
  void SetStoredTargetDuration(uint16_t duration) { targetDuration_ = duration; }

 private:
  int LoadBase(const ChunkNode& base);
  int LoadMouthTrack(const ChunkNode& mth0);

  uint16_t kind_ = KindVoiced;
  uint16_t pitchStart_ = 0;
  uint16_t pitchEnd_ = 0;
  int16_t volumeStart_ = 0;
  int16_t volumeEnd_ = 0;
  uint16_t targetDuration_ = 0;
  uint16_t speed_ = 100;
  uint16_t roughness_ = 0;
  uint16_t sampleRate_ = 0;
  uint16_t sampleFormat_ = 0;
  uint16_t stereo_ = 0;
  int32_t naturalLength_ = 0;
  bool attached_ = false;
  std::vector<MouthEntry> mouthTrack_;
  std::vector<RuleWord> rules_;
};

}  // namespace snv
