/*
 * Turns input units into a table of phone records with their prosodic features, and later into a
 * table of syllables. Build reads the phones between two sentinels, closes the last phrases, runs
 * the feature passes and inserts pauses; the caller takes the remaining steps once durations
 * exist. The steps share segments_, where neighbouring records with the same unit index form a
 * word and real phones run from 1 to LastPhone(). Features of a word, syllable or phrase are
 * repeated on each of its phones, so later passes can ask any of them. PrepareToneRun then reads
 * both finished tables.
 */
#include "engine/prosody/FeatureModel.h"

#include <algorithm>
#include <new>

#include "engine/framework/ByteOrder.h"
#include "engine/framework/PhonemeUnits.h"
#include "engine/framework/Phonemes.h"
#include "engine/framework/Records.h"
#include "engine/framework/Unit.h"
#include "engine/prosody/DurationModel.h"

namespace snv {

namespace {

using namespace feature;

constexpr int MaxCount4 = 15;  // the 4-bit counts are capped, the byte counts wrap

// Unit index -1 differs from every ordinal given to a real unit, so a sentinel cannot be taken for
// part of a neighbouring word.
SegmentRecord Sentinel() {
  SegmentRecord sentinel;
  sentinel.features[0] = PhonemePause;
  sentinel.SetUnitIndex(-1);
  sentinel.SetCodePosition(-1);
  return sentinel;
}

bool IsPause(const SegmentRecord& segment) { return segment.Phone() == PhonemePause; }

}  // namespace

// What the INFO records of one input unit say about its word.
struct FeatureModel::UnitFlags {
  bool ipEnd = false;
  bool apEnd = false;
  bool rpEnd = false;
  bool accented = false;
  // Holds for the rest of the unit: an accent record that follows a no-accent record has no
  // effect.
  bool accentBlocked = false;
  bool function = false;
  bool emphasized = false;
};

// Pauses come last because they are copies of phones, marks included; any earlier and the passes
// would count them as phones and syllables.
void FeatureModel::Build(const uint8_t* units, uint32_t length, const CMSegDuration* duration) {
  BuildSegmentTable(units, length);
  MarkUtteranceEnd();
  ComputeFeatures(duration);
  InsertPauses();
}

// A phone is only added when the trailing sentinel will still fit, so that
// the table always ends with one.
bool FeatureModel::Append(const SegmentRecord& record) {
  try {
    // Room for two means this record and the trailing sentinel. Growing to twice the size plus 64
    // keeps reallocations rare.
    if (segments_.capacity() < segments_.size() + 2) segments_.reserve(segments_.size() * 2 + 64);
    segments_.push_back(record);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void FeatureModel::BuildSegmentTable(const uint8_t* units, uint32_t length) {
  segments_.clear();
  syllables_.clear();
  // Without even a leading sentinel the table stays empty and LastPhone() is -2, so the later
  // loops over phones do nothing.
  if (!Append(Sentinel())) return;
  // Lives across units: once set, it stops accent records in the rest of the input, but an accent
  // already taken stays.
  bool noMoreAccents = false;
  // Counts every unit, also those that add no phones, so a unit index is a position in the input
  // and may skip numbers within the table.
  int32_t ordinal = 0;
  for (UnitReader unit(units, length); !unit.Empty(); unit.NextUnit(), ++ordinal) {
    UnitFlags flags;
    Record r;
    for (bool more = unit.FirstRecord(r); more; more = unit.NextRecord(r)) {
      switch (r.kind) {
        // Phrase levels nest: the end of an IP also ends an AP and an RP, and the end of an AP
        // also ends an RP.
        case rec::PCIP: flags.ipEnd = flags.apEnd = flags.rpEnd = true; break;
        case rec::PCAP: flags.apEnd = flags.rpEnd = true; break;
        case rec::PCRP: flags.rpEnd = true; break;
        case rec::PCAccent: flags.accented = flags.accented || !(flags.accentBlocked || noMoreAccents); break;
        case rec::PCFunctional: flags.function = true; break;
        case rec::PCNoAccent:
          flags.accented = false;
          flags.accentBlocked = true;
          break;
        case rec::PCNoMoreAccent: noMoreAccents = true; break;
        case rec::PCEmphasize: flags.emphasized = true; break;
        default: break;
      }
    }
    if (HoldsPhonemeItems(unit.DataLength())) ReadUnit(ordinal, unit.Data(), unit.DataLength(), flags);
  }
  segments_.push_back(Sentinel());  // room was kept by Append
}

void FeatureModel::ReadUnit(int32_t ordinal, const uint8_t* data, uint32_t length, const UnitFlags& flags) {
  using namespace phoneme_item;
  // An odd last byte is ignored.
  const uint32_t codes = length / 2;
  for (uint32_t n = 0; n < codes; ++n) {
    const uint16_t code = LoadU16(data + 2 * n);
    // A zero code gives no phone but still uses up its position. If it comes first, no phone gets
    // the marks for n == 0, and MarkSyllables supplies them later.
    if (code == 0) continue;
    SegmentRecord r;
    r.features[0] = static_cast<uint8_t>(code & CodeMask);
    r.SetUnitIndex(ordinal);
    r.SetCodePosition(static_cast<int32_t>(n));
    r.Set(SegLong, (code & LengthMask) >> 12);
    if ((code & BoundaryMask) != 0 || n == 0) r.Mark(SegISyl);
    if (n == 0) r.Mark(SylIWord);
    // Stress in a function word is dropped, so such a word starts a stress foot only at the
    // beginning of a phrase.
    if ((code & StressMask) != 0 && !flags.function) r.Set(SylStress, 1);
    if (flags.ipEnd) r.Mark(WordFIP);
    if (flags.apEnd) r.Mark(WordFAP);
    if (flags.rpEnd) r.Mark(WordFRP);
    if (flags.function) r.Mark(WordFunc);
    // Emphasis outranks an accent and counts even where accents are blocked.
    r.Set(WordAccL, flags.emphasized ? 2 : flags.accented ? 1 : 0);
    r.Set(WordAccP, flags.accented || flags.emphasized ? 1 : 0);
    Append(r);  // without memory the phone is dropped
  }
}

// Makes the last word close all three phrase levels whatever the input says. CountPhrases writes
// its totals only at a phrase end, so an open last phrase would get none.
void FeatureModel::MarkUtteranceEnd() {
  if (SegmentCount() <= 2) return;
  const int32_t unit = segments_[LastPhone()].UnitIndex();
  for (int i = LastPhone(); i >= 1 && segments_[i].UnitIndex() == unit; --i) {
    segments_[i].Mark(WordFIP);
    segments_[i].Mark(WordFAP);
    segments_[i].Mark(WordFRP);
  }
}

// The order matters. Feet and accent units need the phrase starts and the syllable marks, and
// CountPhrases counts the foot and unit starts that those two passes leave behind.
void FeatureModel::ComputeFeatures(const CMSegDuration* duration) {
  MarkPhraseStarts();
  MarkSyllables();
  CountWords();
  MarkStressFeet();
  MarkAccentUnits();
  CountPhrases();
  if (duration != nullptr) MarkPlacesInSyllable(*duration);
}

int FeatureModel::WordEnd(int first) const {
  const int32_t unit = segments_[first].UnitIndex();
  int last = first;
  while (last < LastPhone() && segments_[last + 1].UnitIndex() == unit) ++last;
  return last;
}

// Relies on SegFSyl, so it gives true syllable ends only once MarkSyllables has set those marks.
int FeatureModel::SyllableEnd(int first) const {
  int last = first;
  while (last < LastPhone() && !segments_[last].Has(SegFSyl)) ++last;
  return last;
}

// A word starts a phrase when the word before it ended one, or when it is the first. If the second
// of three words ends an IP, words one and three start IPs.
void FeatureModel::MarkPhraseStarts() {
  int previousLast = 0;
  for (int first = 1; first <= LastPhone(); first = previousLast + 1) {
    const int last = WordEnd(first);
    const SegmentRecord* before = previousLast >= 1 ? &segments_[previousLast] : nullptr;
    const bool ip = before == nullptr || before->Has(WordFIP);
    const bool ap = before == nullptr || before->Has(WordFAP);
    const bool rp = before == nullptr || before->Has(WordFRP);
    for (int i = first; i <= last; ++i) {
      if (ip) segments_[i].Mark(WordIIP);
      if (ap) segments_[i].Mark(WordIAP);
      if (rp) segments_[i].Mark(WordIRP);
    }
    previousLast = last;
  }
}

void FeatureModel::MarkSyllables() {
  // The leading sentinel's unit is -1, so the first phone starts a syllable too.
  for (int i = 1; i <= LastPhone(); ++i)
    if (segments_[i].UnitIndex() != segments_[i - 1].UnitIndex()) segments_[i].Mark(SegISyl);
  // Needs every syllable start in place, because a phone is final when the next one starts a
  // syllable.
  for (int i = 1; i <= LastPhone(); ++i)
    if (i == LastPhone() || segments_[i + 1].Has(SegISyl)) segments_[i].Mark(SegFSyl);

  for (int first = 1; first <= LastPhone();) {
    const int last = WordEnd(first);
    // Steps back to the start of the word's last syllable. In a word of one syllable this is the
    // first phone, and the syllable becomes both initial and final.
    int lastSyllable = last;
    while (lastSyllable > first && !segments_[lastSyllable].Has(SegISyl)) --lastSyllable;
    for (int i = first; i <= SyllableEnd(first); ++i) segments_[i].Mark(SylIWord);
    for (int i = lastSyllable; i <= last; ++i) segments_[i].Mark(SylFWord);
    first = last + 1;
  }

  for (int first = 1; first <= LastPhone();) {
    const int last = SyllableEnd(first);
    bool stressed = false;
    // Stress on one phone counts for the whole syllable, and a stressed syllable is also marked as
    // starting a foot.
    for (int i = first; i <= last; ++i) stressed = stressed || segments_[i].Has(SylStress);
    for (int i = first; i <= last; ++i) {
      segments_[i].Set(SylNSegs, std::min(last - first + 1, MaxCount4));
      if (!stressed) continue;
      segments_[i].Set(SylStress, 1);
      segments_[i].Mark(SylISfoot);
    }
    first = last + 1;
  }
}

void FeatureModel::CountWords() {
  for (int first = 1; first <= LastPhone();) {
    const int last = WordEnd(first);
    int syllables = 0;
    // Only a syllable's first phone carries SegISyl at this point, so counting the marks counts
    // the syllables.
    for (int i = first; i <= last; ++i) syllables += segments_[i].Has(SegISyl) ? 1 : 0;
    for (int i = first; i <= last; ++i) {
      segments_[i].Set(WordNSegs, last - first + 1);
      segments_[i].Set(WordNSyl, syllables);
    }
    first = last + 1;
  }
}

// Stress feet and accent units are both runs of syllables from one start to
// the syllable before the next; `isStart` is asked at a syllable's first phone.
template <class IsStart, class Visit>
bool FeatureModel::ForEachGroup(IsStart isStart, Visit visit) {
  // A first of -1 means that no group is open; syllables before the first start belong to none.
  // With syllables at phones 1, 4 and 6, starts at 1 and 6 and a last phone of 8, the groups are
  // 1-5 with two syllables and 6-8 with one.
  Group group{-1, -1, 0, -1};
  for (int first = 1; first <= LastPhone();) {
    const int last = SyllableEnd(first);
    if (isStart(segments_[first])) {
      if (group.first >= 0) {
        group.last = first - 1;
        visit(group);
      }
      group = Group{first, -1, 0, -1};
    }
    if (group.first >= 0) {
      ++group.syllables;
      group.lastSyllable = first;
    }
    first = last + 1;
  }
  if (group.first < 0) return false;
  group.last = LastPhone();
  visit(group);
  return true;
}

// The initial mark goes on the whole first syllable and the final mark on the whole last one, so a
// group of one syllable gets both. The counts go on every phone.
void FeatureModel::MarkGroup(const Group& group, FeatureField initial, FeatureField final, FeatureField segs,
                             FeatureField syllables) {
  for (int i = group.first; i <= SyllableEnd(group.first); ++i) segments_[i].Mark(initial);
  for (int i = group.lastSyllable; i <= group.last; ++i) segments_[i].Mark(final);
  for (int i = group.first; i <= group.last; ++i) {
    segments_[i].Set(segs, group.last - group.first + 1);
    segments_[i].Set(syllables, std::min(group.syllables, MaxCount4));
  }
}

void FeatureModel::MarkStressFeet() {
  auto isStart = [](const SegmentRecord& s) {
    // Besides stress, the first syllable of a phrase-initial word starts a foot, so a foot does
    // not run on across a phrase start.
    return s.Has(SylStress) || (s.Has(SylIWord) && (s.Has(WordIIP) || s.Has(WordIAP) || s.Has(WordIRP)));
  };
  const bool any = ForEachGroup(isStart, [this](const Group& foot) {
    MarkGroup(foot, SylISfoot, SylFSfoot, SfootNSegs, SfootNSyl);
    // The phrase marks come from the word in which the foot starts, even when the foot runs on
    // into later words.
    const SegmentRecord& word = segments_[foot.first];
    for (int i = foot.first; i <= foot.last; ++i) {
      segments_[i].Set(SfootIIP, word.Get(WordIIP));
      segments_[i].Set(SfootFIP, word.Get(WordFIP));
      segments_[i].Set(SfootIAP, word.Get(WordIAP));
      segments_[i].Set(SfootFAP, word.Get(WordFAP));
    }
  });
  if (any) segments_[0].Mark(SylFSfoot);  // the empty foot before the first
}

void FeatureModel::MarkAccentUnits() {
  auto isStart = [](const SegmentRecord& s) {
    // Only a word's first syllable can start an accent unit: the word must be accented, emphasized
    // or first in its IP.
    return s.Has(SylIWord) && (s.Get(WordAccL) != 0 || s.Has(WordIIP));
  };
  const bool any = ForEachGroup(isStart, [this](const Group& unit) {
    MarkGroup(unit, SylIAunit, SylFAunit, AunitNSegs, AunitNSyl);
    const SegmentRecord& word = segments_[unit.first];
    for (int i = unit.first; i <= unit.last; ++i) {
      segments_[i].Set(AunitIIP, word.Get(WordIIP));
      segments_[i].Set(AunitFIP, word.Get(WordFIP));
    }
  });
  if (any) segments_[0].Mark(SylFAunit);
}

namespace {

// The counts of the phrase being walked at one level.
struct PhraseCount {
  int start = -1;
  int syllables = 0;
  int words = 0;
  int feet = 0;
  int accentUnits = 0;
};

}  // namespace

void FeatureModel::CountPhrases() {
  PhraseCount ip, ap, rp;
  // Writes the totals back over the phrase's phones and resets the counter. A phrase with no start
  // writes nothing. Only IPs have a field for accent units, so the other levels pass null.
  auto close = [this](PhraseCount& phrase, int end, FeatureField nSyl, FeatureField nWords, FeatureField nSFs,
                      const FeatureField* nAUs) {
    for (int i = phrase.start; phrase.start >= 1 && i <= end; ++i) {
      segments_[i].Set(nSyl, phrase.syllables);
      segments_[i].Set(nWords, phrase.words);
      segments_[i].Set(nSFs, phrase.feet);
      if (nAUs != nullptr) segments_[i].Set(*nAUs, phrase.accentUnits);
    }
    phrase = PhraseCount{};
  };
  for (int i = 1; i <= LastPhone(); ++i) {
    const SegmentRecord& s = segments_[i];
    // Counting happens at a syllable's first phone only, since word, foot and unit marks are
    // repeated on all its phones.
    if (s.Has(SegISyl)) {
      for (PhraseCount* p : {&ip, &ap, &rp}) ++p->syllables;
      if (s.Has(SylIWord)) {
        for (PhraseCount* p : {&ip, &ap, &rp}) ++p->words;
        if (s.Has(WordIIP)) ip.start = i;
        if (s.Has(WordIAP)) ap.start = i;
        if (s.Has(WordIRP)) rp.start = i;
      }
      if (s.Has(SylIAunit)) ++ip.accentUnits;
      if (s.Has(SylISfoot))
        for (PhraseCount* p : {&ip, &ap, &rp}) ++p->feet;
    }
    // Phrase-end marks sit on every phone of the word, so the phrase may close only at the word's
    // very last phone; otherwise it would close at the first.
    if (!s.Has(SegFSyl) || !s.Has(SylFWord)) continue;
    if (s.Has(WordFIP)) close(ip, i, IpNSyl, IpNWords, IpNSFs, &IpNAUs);
    if (s.Has(WordFAP)) close(ap, i, ApNSyl, ApNWords, ApNSFs, nullptr);
    if (s.Has(WordFRP)) close(rp, i, RpNSyl, RpNWords, RpNSFs, nullptr);
  }
}

// Within a syllable the state only moves forward: consonant, vowel, consonant, vowel gives Onset,
// Nucleus, Coda, Coda. A syllable without a vowel stays Onset throughout.
void FeatureModel::MarkPlacesInSyllable(const CMSegDuration& duration) {
  int state = Onset;
  for (int i = 1; i <= LastPhone(); ++i) {
    SegmentRecord& s = segments_[i];
    if (s.Has(SegISyl)) state = Onset;
    const bool vowel = duration.IsVowel(s.Phone());
    if (state == Onset && vowel) state = Nucleus;
    else if (state == Nucleus && !vowel) state = Coda;
    s.Set(SegPos, state);
  }
}

void FeatureModel::InsertPauses() {
  // Taken before the table grows, because closesRP must keep judging by the old positions while
  // records move.
  const int lastPhone = LastPhone();
  auto closesRP = [&](int i) {
    const SegmentRecord& s = segments_[static_cast<size_t>(i)];
    // The last phone is left out, so no pause is put before the trailing sentinel.
    return i >= 1 && i < lastPhone && s.Has(WordFRP) && s.Has(SylFWord) && s.Has(SegFSyl);
  };
  size_t pauses = 0;
  for (int i = 1; i < lastPhone; ++i) pauses += closesRP(i) ? 1 : 0;
  if (pauses == 0) return;
  const size_t oldCount = segments_.size();
  try {
    segments_.resize(oldCount + pauses);
  } catch (const std::bad_alloc&) {
    return;  // no memory: the pauses are dropped
  }
  // From the back, so that every record moves once.
  size_t write = segments_.size();
  // With five records and a pause after record 2, records 4 and 3 move to 5 and 4, the pause goes
  // to 3 and record 2 stays. Writing never overtakes reading, so no unread record is lost.
  for (size_t read = oldCount; read-- > 0;) {
    if (closesRP(static_cast<int>(read))) {
      // The pause keeps the unit index and marks of the phone it follows; BuildSyllableTable needs
      // them to put the pause into that syllable.
      SegmentRecord pause = segments_[read];
      pause.features[0] = PhonemePause;
      pause.Set(SegLong, 0);
      segments_[--write] = pause;
    }
    segments_[--write] = segments_[read];
  }
}

// The leading sentinel counts as the start of every kind of group and the trailing one as the end.
void FeatureModel::MarkSentinels() {
  if (SegmentCount() < 2) return;
  SegmentRecord& leading = segments_.front();
  for (FeatureField f : {SegISyl, SylIWord, SylIAunit, SylISfoot, SfootIIP, SfootIAP, AunitIIP, WordIIP, WordIAP,
                         WordIRP})
    leading.Mark(f);
  SegmentRecord& trailing = segments_.back();
  for (FeatureField f : {SegFSyl, SylFWord, SylFAunit, SylFSfoot, SfootFIP, SfootFAP, AunitFIP, WordFIP, WordFAP,
                         WordFRP})
    trailing.Mark(f);
}

// The sum of the weights is taken in 32 bits: a share is then never more
// than the phone's duration.
void FeatureModel::RescaleEntryDurations() {
  for (SegmentRecord& s : segments_) {
    uint32_t sum = 0;
    for (uint32_t k = 0; k < s.entryCount; ++k) sum += s.entries[k].duration;
    // Avoids dividing by zero; the entries then keep their zero durations.
    if (sum == 0) continue;
    // Stored entry durations serve as weights: 1 and 3 share a duration of 700 as 175 and 525.
    // Shares round down, so 100 over three equal weights gives 33 each. The largest product, 65535
    // squared, still fits in 32 bits.
    for (uint32_t k = 0; k < s.entryCount; ++k)
      s.entries[k].duration = static_cast<uint16_t>(uint32_t{s.duration} * s.entries[k].duration / sum);
  }
}

void FeatureModel::BuildSyllableTable() {
  syllables_.clear();
  const int count = SegmentCount();
  int start = -1, end = -1, stress = 0;
  int32_t unit = 0;
  int places[3] = {0, 0, 0};
  for (int i = 1; i < count; ++i) {
    const SegmentRecord& s = segments_[i];
    const bool pause = IsPause(s);
    // A pause copied from a syllable of one phone carries SegISyl too, and must not move the
    // start.
    if (s.Has(SegISyl) && !pause) start = i;
    if (s.Has(SegFSyl)) {
      // With phones 3-5 and a pause at 6, the end is withdrawn at 5 and set at 6 by the pause's
      // own copied mark. The trailing sentinel is also a pause, but its unit differs, so it does
      // not delay the last syllable.
      unit = s.UnitIndex();
      end = i;
      // A pause after the syllable's last phone closes the syllable.
      if (i + 1 < count && IsPause(segments_[i + 1]) && segments_[i + 1].UnitIndex() == unit) end = -1;
    }
    // Pauses are left out, as their copied place would count the last phone twice. The range check
    // keeps the index inside places.
    if (!pause && s.Get(SegPos) <= Coda) ++places[s.Get(SegPos)];
    if (s.Get(SylStress) != 0) stress = s.Get(SylStress);
    if (start < 0 || end < 0) continue;
    if (end < count - 1) {
      SyllableRecord syllable;
      syllable.features[SyllableRecord::Unit] = unit;
      syllable.features[SyllableRecord::Stress] = stress;
      syllable.features[SyllableRecord::FirstSegment] = start;
      syllable.features[SyllableRecord::LastSegment] = end;
      syllable.features[SyllableRecord::OnsetCount] = places[Onset];
      syllable.features[SyllableRecord::NucleusCount] = places[Nucleus];
      syllable.features[SyllableRecord::CodaCount] = places[Coda];
      try {
        syllables_.push_back(syllable);
      } catch (const std::bad_alloc&) {
        // no memory: the syllable is dropped
      }
    }
    // Reset also when the syllable was not stored, so its counts do not reach the next one.
    start = end = -1;
    stress = 0;
    places[0] = places[1] = places[2] = 0;
  }
}

int FeatureModel::SyllableHolding(int segment) const {
  for (size_t s = 0; s < syllables_.size(); ++s) {
    const int32_t* f = syllables_[s].features;
    if (f[SyllableRecord::FirstSegment] <= segment && segment <= f[SyllableRecord::LastSegment])
      return static_cast<int>(s);
  }
  return -1;
}

// Registers 0 and 1 hold the word's first and last syllable, 2 and 3 those of the table, 4 and 5
// those of the IP, 6 and 7 those of the AP. When the word has no phone they span the whole table
// and the result is 0.
int FeatureModel::PrepareToneRun(int32_t unitOrdinal, ToneCode code) {
  toneCode = code;
  int first = -1, last = -1;
  for (int i = 1; i <= LastPhone(); ++i) {
    if (segments_[i].UnitIndex() != unitOrdinal) continue;
    if (first < 0) first = i;
    last = i;
  }
  const int lastSyllable = SyllableCount() - 1;
  int32_t* tilde = tildeRegisters;
  const int firstSyllable = first >= 0 ? SyllableHolding(first) : -1;
  const int finalSyllable = last >= 0 ? SyllableHolding(last) : -1;
  tilde[0] = firstSyllable >= 0 ? firstSyllable : 0;
  tilde[1] = finalSyllable >= 0 ? finalSyllable : lastSyllable;
  tilde[2] = 0;
  tilde[3] = lastSyllable;
  // The phrases around the word: where the last IP (AP) that starts at or
  // before it begins, and where the first that ends at or after it ends.
  auto beginning = [&](FeatureField initial) {
    // Finds the nearest phone at or before the word with the mark, then goes back to the start of
    // its word, since the mark is on all the word's phones.
    for (int i = first; i >= 1; --i) {
      if (!segments_[i].Has(initial)) continue;
      const int32_t unit = segments_[i].UnitIndex();
      while (i > 1 && segments_[i - 1].UnitIndex() == unit) --i;
      return std::max(SyllableHolding(i), 0);
    }
    return 0;
  };
  auto ending = [&](FeatureField final) {
    // The mirror image: goes on to the last record of the marked word, which may be its inserted
    // pause. Without a match the table's last syllable is used.
    for (int i = std::max(last, 1); i <= LastPhone(); ++i) {
      if (!segments_[i].Has(final)) continue;
      const int32_t unit = segments_[i].UnitIndex();
      while (i < LastPhone() && segments_[i + 1].UnitIndex() == unit) ++i;
      const int s = SyllableHolding(i);
      return s >= 0 ? s : lastSyllable;
    }
    return lastSyllable;
  };
  tilde[4] = first >= 0 ? beginning(WordIIP) : 0;
  tilde[6] = first >= 0 ? beginning(WordIAP) : 0;
  tilde[5] = first >= 0 ? ending(WordFIP) : lastSyllable;
  tilde[7] = first >= 0 ? ending(WordFAP) : lastSyllable;
  return first >= 0 ? 1 : 0;
}

}  // namespace snv
