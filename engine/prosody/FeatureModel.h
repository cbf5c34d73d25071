#pragma once

#include <cstdint>
#include <vector>

#include "engine/framework/ToneCode.h"
#include "engine/prosody/FeatureViews.h"
#include "engine/prosody/SegmentRecord.h"

// The feature model of one processing call of Phon2MSeg: the segment table
// (a leading sentinel, one record per phone with the inserted pauses, a
// trailing sentinel) and the syllable table. Phon2MSeg builds it in the
// order of the steps below and hands the models the three views it
// implements on itself. The tables keep their capacity from call to call;
// the tone view's registers ~0-~15 live as long as the model.

namespace snv {

class CMSegDuration;

class FeatureModel final : public UnitView, public DurationView, public ToneView {
 public:
  FeatureModel() = default;
  virtual ~FeatureModel() = default;
  FeatureModel(const FeatureModel&) = delete;
  FeatureModel& operator=(const FeatureModel&) = delete;

  // Building, in this order. Build runs steps 1-4; `duration` is the
  // duration model in use (its vowel class gives seg:pos), or none.
  void Build(const uint8_t* units, uint32_t length, const CMSegDuration* duration);
  void BuildSegmentTable(const uint8_t* units, uint32_t length);  // 1
  void MarkUtteranceEnd();                                         // 2
  void ComputeFeatures(const CMSegDuration* duration);             // 3
  void InsertPauses();                                             // 4
  // After the unit pool, only with a duration model in use.
  void MarkSentinels();  // 5
  // After the duration model.
  void RescaleEntryDurations();  // 6
  void BuildSyllableTable();     // 7

  // Presets the tone view for one run of the tone program on the word of
  // unit `unitOrdinal`: the tone code and ~0-~7. 0 when the word has no
  // phone in the table (then the run does not take place).
  int PrepareToneRun(int32_t unitOrdinal, ToneCode code);

  // The model as text through the engine's dump output (Phon2MSeg's DumpState).
  void DumpState() const;

  // What the output stage and the tests read.
  const SegmentRecord& Segment(int i) const { return segments_[static_cast<size_t>(i)]; }
  const SyllableRecord& Syllable(int i) const { return syllables_[static_cast<size_t>(i)]; }

  UnitView& Units() { return *this; }
  DurationView& Durations() { return *this; }
  ToneView& Tones() { return *this; }

  // The views, shared by all three where they coincide.
  void Release() override {}
  int SegmentCount() const override { return static_cast<int>(segments_.size()); }
  uint8_t Phone(int segment) const override;
  void AddEntry(int segment, uint16_t unitClass, uint16_t right, uint16_t left, uint16_t duration,
                uint16_t unitFlag) override;
  uint8_t FeatureBits(int segment, int byte, int shift, int width) const override;
  void SetDuration(int segment, uint16_t duration) override;
  bool LengthMarkIsOne(int segment) const override;
  bool LengthMarkIsTwo(int segment) const override;
  int SyllableCount() const override { return static_cast<int>(syllables_.size()); }
  void SetSyllableFeature(int syllable, int index, int32_t value) override;
  int32_t GetSyllableFeature(int syllable, int index) override;
  void AddToneTarget(int syllable, uint32_t target) override;
  uint32_t GetToneTarget(int syllable, int k) override;
  int EntryCount(int segment) const override;
  uint16_t EntryDuration(int segment, int entry) const override;
  uint16_t EntryUnitFlag(int segment, int entry) const override;
  void SetEntryTones(int segment, int entry, uint16_t tone1, uint16_t tone2, uint16_t step) override;
  int SplitEntry(int segment, int entry) override;
  bool InNucleus(int segment) const override;

 private:
  struct UnitFlags;
  // A run of syllables (a stress foot, an accent unit): its first and last
  // phone, its syllable count and the first phone of its last syllable.
  struct Group {
    int first;
    int last;
    int syllables;
    int lastSyllable;
  };

  bool Append(const SegmentRecord& record);
  void ReadUnit(int32_t ordinal, const uint8_t* data, uint32_t length, const UnitFlags& flags);
  const SegmentRecord* Find(int segment) const;
  SegmentRecord* Find(int segment);
  SyllableRecord* FindSyllable(int syllable);

  // The feature passes, in their order.
  void MarkPhraseStarts();
  void MarkSyllables();
  void CountWords();
  template <class IsStart, class Visit>
  bool ForEachGroup(IsStart isStart, Visit visit);
  void MarkGroup(const Group& group, FeatureField initial, FeatureField final, FeatureField segs,
                 FeatureField syllables);
  void MarkStressFeet();
  void MarkAccentUnits();
  void CountPhrases();
  void MarkPlacesInSyllable(const CMSegDuration& duration);

  // Runs of phones: words, and the syllables of the phone range [first, last].
  int LastPhone() const { return SegmentCount() - 2; }
  int WordEnd(int first) const;
  int SyllableEnd(int first) const;
  int SyllableHolding(int segment) const;

  std::vector<SegmentRecord> segments_;
  std::vector<SyllableRecord> syllables_;
};

}  // namespace snv
