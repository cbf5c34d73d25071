#pragma once

#include <cstdint>

// The three narrow views through which the voice models see the feature
// model of one processing call: the unit pool through UnitView, the duration
// model through DurationView, the tone program and its finishing pass through
// ToneView. The feature model implements all three on itself. Indexes out of
// range never touch memory: reads give 0 and writes are ignored; the tone
// view also sets its error flag for a syllable number or feature index out of
// range. A view is valid only during the model call that receives it, and
// hands out values, never pointers into the model.

namespace snv {

class UnitView {
 public:
  virtual void Release() = 0;  // no effect on the model
  // Records in the segment table, sentinels and pauses included.
  virtual int SegmentCount() const = 0;
  // Byte 0 of segment i (its phoneme code), 0 out of range.
  virtual uint8_t Phone(int segment) const = 0;
  // Appends a microsegment entry with zero tone fields; ignored when the
  // segment already holds four.
  virtual void AddEntry(int segment, uint16_t unitClass, uint16_t right, uint16_t left, uint16_t duration,
                        uint16_t unitFlag) = 0;

 protected:
  ~UnitView() = default;
};

class DurationView {
 public:
  virtual void Release() = 0;
  virtual int SegmentCount() const = 0;
  virtual uint8_t Phone(int segment) const = 0;
  // (byte `byte` of the segment record >> shift) masked to `width` bits; only
  // the low 16 bits of `byte` are used.
  virtual uint8_t FeatureBits(int segment, int byte, int shift, int width) const = 0;
  virtual void SetDuration(int segment, uint16_t duration) = 0;  // 0.1 ms
  virtual bool LengthMarkIsOne(int segment) const = 0;
  virtual bool LengthMarkIsTwo(int segment) const = 0;

 protected:
  ~DurationView() = default;
};

// The tone view carries, besides its operations, the part of the rule
// machine's state that outlives a run: the registers ~0-~15 (zero when the
// module is created, never cleared by a run), the error flag (cleared at the
// start of a run) and the tone code of the run.
class ToneView {
 public:
  static constexpr int SyllableFeatureCount = 32;
  static constexpr int FirstTargetFeature = 22;
  static constexpr int MaxTargets = 10;
  static constexpr int TildeRegisterCount = 16;

  virtual void Release() = 0;
  virtual int SyllableCount() const = 0;
  // Records in the segment table: the bound of a syllable's segment range,
  // which tone programs can overwrite.
  virtual int SegmentCount() const = 0;
  virtual void SetSyllableFeature(int syllable, int index, int32_t value) = 0;
  virtual int32_t GetSyllableFeature(int syllable, int index) = 0;
  // Stores the target at feature 22 + feature 3 and increments feature 3;
  // with ten targets already held nothing is stored, the error flag is set
  // and feature 3 is still incremented.
  virtual void AddToneTarget(int syllable, uint32_t target) = 0;
  virtual uint32_t GetToneTarget(int syllable, int k) = 0;  // feature 22 + k
  virtual int EntryCount(int segment) const = 0;
  virtual uint16_t EntryDuration(int segment, int entry) const = 0;
  virtual uint16_t EntryUnitFlag(int segment, int entry) const = 0;
  virtual void SetEntryTones(int segment, int entry, uint16_t tone1, uint16_t tone2, uint16_t step) = 0;
  // Splits an entry to gain room for a target: 1 on success, 0 on failure.
  virtual int SplitEntry(int segment, int entry) = 0;
  // Whether the segment's place in its syllable is the nucleus.
  virtual bool InNucleus(int segment) const = 0;

  int32_t tildeRegisters[TildeRegisterCount] = {};
  bool errorFlag = false;
  uint16_t toneCode = 0;

 protected:
  ~ToneView() = default;
};

}  // namespace snv
