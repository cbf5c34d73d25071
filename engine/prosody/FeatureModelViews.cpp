/*
 * Carries out the model's reads and changes of segments, microsegment entries and syllable
 * features. Methods resolve their index through Find or FindSyllable, whose null result stands for
 * an index out of range. A segment's entries form a packed array of entryCount elements: AddEntry
 * appends to it, SplitEntry inserts into it, and the entry accessors refuse numbers at or past the
 * count. Tone targets have no storage of their own; they and their count lie among the syllable
 * features, so SetSyllableFeature can overwrite both.
 */
#include <algorithm>

#include "engine/prosody/FeatureModel.h"

// The three views of the feature model. Indexes out of range never touch
// memory: reads give 0, writes are ignored, and the tone view sets its error
// flag for syllable numbers and feature indexes out of range.

namespace snv {

namespace {

// The diphthongs and vowel-plus-r phones of the code table: never split.
bool IsCompoundPhone(uint16_t code) { return code >= 208 && code <= 236; }

}  // namespace

const SegmentRecord* FeatureModel::Find(int segment) const {
  if (segment < 0 || segment >= SegmentCount()) return nullptr;
  return &segments_[static_cast<size_t>(segment)];
}

SegmentRecord* FeatureModel::Find(int segment) {
  if (segment < 0 || segment >= SegmentCount()) return nullptr;
  return &segments_[static_cast<size_t>(segment)];
}

SyllableRecord* FeatureModel::FindSyllable(int syllable) {
  if (syllable < 0 || syllable >= SyllableCount()) return nullptr;
  return &syllables_[static_cast<size_t>(syllable)];
}

uint8_t FeatureModel::Phone(int segment) const {
  const SegmentRecord* s = Find(segment);
  return s != nullptr ? s->Phone() : 0;
}

void FeatureModel::AddEntry(int segment, uint16_t unitClass, uint16_t right, uint16_t left, uint16_t duration,
                            uint16_t unitFlag) {
  SegmentRecord* s = Find(segment);
  if (s == nullptr || s->entryCount >= SegmentRecord::MaxEntries) return;
  // The right phone stands before the left one, as in the parameter list. Both have the same type,
  // so a swap would compile unnoticed.
  s->entries[s->entryCount++] = MicrosegmentEntry{unitClass, right, left, duration, unitFlag, 0, 0, 0};
}

uint8_t FeatureModel::FeatureBits(int segment, int byte, int shift, int width) const {
  const SegmentRecord* s = Find(segment);
  // Keeping the low 16 bits rules out a negative index, so the upper bound is the only check
  // needed: -1 becomes 65535, and 65536 reads byte 0.
  const int index = byte & 0xFFFF;
  if (s == nullptr || index >= SegmentRecord::FeatureBytes || shift < 0 || shift > 7 || width <= 0) return 0;
  // Widths of 8 and more take whatever the shift leaves of the byte, without shifting 1 by a large
  // width. Byte 0x5C with shift 2 and width 3 gives 0x17 & 7 = 7.
  const int mask = width >= 8 ? 0xFF : (1 << width) - 1;
  return static_cast<uint8_t>((s->features[index] >> shift) & mask);
}

void FeatureModel::SetDuration(int segment, uint16_t duration) {
  if (SegmentRecord* s = Find(segment)) s->duration = duration;
}

// False does not imply a mark of two: other marks and segments out of range answer false both here
// and in LengthMarkIsTwo.
bool FeatureModel::LengthMarkIsOne(int segment) const {
  const SegmentRecord* s = Find(segment);
  return s != nullptr && s->Get(feature::SegLong) == 1;
}

bool FeatureModel::LengthMarkIsTwo(int segment) const {
  const SegmentRecord* s = Find(segment);
  return s != nullptr && s->Get(feature::SegLong) == 2;
}

void FeatureModel::SetSyllableFeature(int syllable, int index, int32_t value) {
  SyllableRecord* s = FindSyllable(syllable);
  if (s == nullptr || index < 0 || index >= SyllableRecord::FeatureCount) {
    errorFlag = true;
    return;
  }
  s->features[index] = value;
}

// Not const, because a bad index sets errorFlag. The flag is also what tells such a 0 from a
// stored 0.
int32_t FeatureModel::GetSyllableFeature(int syllable, int index) {
  SyllableRecord* s = FindSyllable(syllable);
  if (s == nullptr || index < 0 || index >= SyllableRecord::FeatureCount) {
    errorFlag = true;
    return 0;
  }
  return s->features[index];
}

void FeatureModel::AddToneTarget(int syllable, uint32_t target) {
  SyllableRecord* s = FindSyllable(syllable);
  if (s == nullptr) {
    errorFlag = true;
    return;
  }
  // A reference into the feature array, so the increment at the end changes the stored feature
  // itself.
  int32_t& count = s->features[SyllableRecord::TargetCount];
  if (count >= 0 && count < SyllableRecord::MaxTargets)
    s->features[SyllableRecord::FirstTarget + count] = static_cast<int32_t>(target);
  else
    errorFlag = true;
  // Added as unsigned because INT32_MAX + 1 would overflow a signed integer. The count rises even
  // when no target was stored, so whoever reads it must limit it to MaxTargets.
  count = static_cast<int32_t>(static_cast<uint32_t>(count) + 1);  // a program may have set it to anything
}

uint32_t FeatureModel::GetToneTarget(int syllable, int k) {
  // Checked here because GetSyllableFeature alone would accept k = -1 and read feature 21, which
  // is no target slot. The stored target count is not consulted.
  if (k < 0 || k >= SyllableRecord::MaxTargets) {
    errorFlag = true;
    return 0;
  }
  return static_cast<uint32_t>(GetSyllableFeature(syllable, SyllableRecord::FirstTarget + k));
}

int FeatureModel::EntryCount(int segment) const {
  const SegmentRecord* s = Find(segment);
  return s != nullptr ? static_cast<int>(s->entryCount) : 0;
}

uint16_t FeatureModel::EntryDuration(int segment, int entry) const {
  const SegmentRecord* s = Find(segment);
  if (s == nullptr || entry < 0 || entry >= static_cast<int>(s->entryCount)) return 0;
  return s->entries[entry].duration;
}

uint16_t FeatureModel::EntryUnitFlag(int segment, int entry) const {
  const SegmentRecord* s = Find(segment);
  if (s == nullptr || entry < 0 || entry >= static_cast<int>(s->entryCount)) return 0;
  return s->entries[entry].unitFlag;
}

void FeatureModel::SetEntryTones(int segment, int entry, uint16_t tone1, uint16_t tone2, uint16_t step) {
  SegmentRecord* s = Find(segment);
  if (s == nullptr || entry < 0 || entry >= static_cast<int>(s->entryCount)) return;
  MicrosegmentEntry& e = s->entries[entry];
  e.tone1 = tone1;
  e.tone2 = tone2;
  e.step = step;
}

// A class-0 entry gains a steady part of its left phone before it, a
// class-1 entry one of its right phone after it; both halves share the
// duration.
int FeatureModel::SplitEntry(int segment, int entry) {
  SegmentRecord* s = Find(segment);
  if (s == nullptr || entry < 0 || entry >= static_cast<int>(s->entryCount)) return 0;
  // Tested before the class, so in a full segment even an entry that needs no splitting returns 0.
  if (s->entryCount >= SegmentRecord::MaxEntries) return 0;
  MicrosegmentEntry& split = s->entries[entry];
  // Entries of higher classes stay whole and still count as success, so a result of 1 does not
  // promise that EntryCount has grown.
  if (split.unitClass > 1) return 1;
  const uint16_t phone = split.unitClass == 0 ? split.left : split.right;
  if (IsCompoundPhone(phone)) return 0;
  // Halved before the steady entry copies it. An odd duration loses its last tenth: 801 becomes
  // 400 and 400.
  split.duration = static_cast<uint16_t>(split.duration / 2);
  const MicrosegmentEntry steady{1, phone, phone, split.duration, split.unitFlag, 0, 0, 0};
  const int at = split.unitClass == 0 ? entry : entry + 1;
  // Copied from the back because source and target overlap. With three entries, splitting a
  // class-0 entry 1 moves entries 1 and 2 to 2 and 3 and puts the steady part in slot 1; a class-1
  // entry 1 stays, and the steady part goes to slot 2. After the move the reference split may name
  // another entry, so position and steady part are worked out beforehand.
  std::copy_backward(s->entries + at, s->entries + s->entryCount, s->entries + s->entryCount + 1);
  s->entries[at] = steady;
  ++s->entryCount;
  return 1;
}

bool FeatureModel::InNucleus(int segment) const {
  const SegmentRecord* s = Find(segment);
  return s != nullptr && s->Get(feature::SegPos) == feature::Nucleus;
}

}  // namespace snv
