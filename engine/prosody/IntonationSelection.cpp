/*
 * Replaces the marks that ask for a choice with type values from the data set, in two passes over
 * the units. CountPhrases first counts the phrases per level, because a row of positions is picked
 * by its length, which must be known before the first choice. TypeSelector then walks the same
 * units in order, carries the current IP type, AP type and positions from unit to unit, and writes
 * its choices into the marks. The counts have to be taken before the walk, since the walk
 * overwrites the marks they are made from.
 */
#include "engine/prosody/IntonationSelection.h"

#include <algorithm>

namespace snv {

namespace {

using intonation_mark::Choose;
using intonation_mark::IsPhrase;

// An ordinal as a slot index: 15 and above read as 0.
int Slot(int ordinal) { return ordinal >= 0 && ordinal < PhraseCounts::Slots ? ordinal : 0; }

// The walk of one selection, in the order of the units.
class TypeSelector {
 public:
  TypeSelector(const IntonationTables& tables, const PhraseCounts& counts, uint32_t seed)
      : tables_(tables), counts_(counts), random_(seed) {}

  const SentenceTypeRecord* Run(IntonationMarks& marks);

 private:
  void ChooseSentenceType(uint8_t sentenceType);
  void ChooseIPType(UnitMarks& unit);
  void ChooseAPType(UnitMarks& unit);
  void ChooseBoundaryTone(UnitMarks& unit);
  void ChooseAccent(UnitMarks& unit, int accentCount, int candidate);
  // The word's accent count, then the next word slot.
  int TakeWordSlot();
  int RandomCandidate();

  const IntonationTables& tables_;
  const PhraseCounts& counts_;
  IntonationRandom random_;

  const SentenceTypeRecord* sentence_ = nullptr;
  int ipRows_ = 0;  // F: the rows of the sentence type in use
  const IPTypeRecord* ip_ = nullptr;
  const APTypeRecord* ap_ = nullptr;
  // An index into the sentence type's row. It jumps back when the stretch repeats, whereas
  // ipOrdinal_ only counts up.
  int ipPosition_ = 0;  // h
  int ipsChosen_ = 0;
  int ipOrdinal_ = -1;  // m
  int apOrdinal_ = -1;  // k
  int apPosition_ = 0;  // o
  int apsChosen_ = 0;
  int apRows_ = 0;
  int apSlots_ = 0;
  int wordSlot_ = 0;  // t
  int rpSlotBound_ = 0;
};

const SentenceTypeRecord* TypeSelector::Run(IntonationMarks& marks) {
  ChooseSentenceType(marks.SentenceType());
  for (UnitMarks& unit : marks.Units()) {
    if (IsPhrase(unit.ip)) ChooseIPType(unit);
    if (IsPhrase(unit.ap)) ChooseAPType(unit);
    // Units ahead of the first IP, or between a new IP and its first AP, belong to no counted
    // phrase and keep their accent and boundary marks.
    if (ipOrdinal_ < 0 || apOrdinal_ < 0) continue;
    const int accentCount = TakeWordSlot();
    // Drawn before the accent mark is looked at, so a word without an accent can use up a number
    // too. Moving or skipping this draw would change the candidates of later words.
    const int candidate = RandomCandidate();
    ChooseBoundaryTone(unit);
    ChooseAccent(unit, accentCount, candidate);
  }
  return sentence_;
}

void TypeSelector::ChooseSentenceType(uint8_t sentenceType) {
  sentence_ = MatchingRecord(tables_.sentenceTypes, sentenceType);
  // The smaller of the two picks the row: with rows up to 5 entries and 3 IP slots the three-entry
  // row serves. When there are more slots than entries, AdvancePosition fills them by repeating.
  ipRows_ = sentence_ != nullptr ? std::min<int>(sentence_->rowLevel, counts_.ipSlots) : 0;
}

void TypeSelector::ChooseIPType(UnitMarks& unit) {
  if (unit.ip == Choose) {
    // Without rows the previous IP type serves again (the first record
    // before there is one).
    if (ipRows_ > 0)
      ip_ = RecordAt(tables_.ipTypes, sentence_->rows.At(ipRows_, ipPosition_));
    else if (ip_ == nullptr)
      ip_ = RecordAt(tables_.ipTypes, 0);
    if (ip_ != nullptr) unit.ip = ip_->TypeValue();
    apSlots_ = counts_.apSlots[Slot(ipPosition_)];
    apRows_ = std::min(ip_ != nullptr ? int{ip_->rowLevel} : 0, apSlots_);
    const int start = sentence_ != nullptr ? sentence_->rows.repeatStart : 0;
    const int end = sentence_ != nullptr ? sentence_->rows.repeatEnd : 0;
    ipPosition_ = AdvancePosition(ipPosition_, start, end, ipRows_, counts_.ipSlots, ipsChosen_);
    ++ipsChosen_;
  } else {
    ip_ = MatchingRecord(tables_.ipTypes, unit.ip);
    // With as many slots as entries nothing repeats: the APs to choose read the type's longest row
    // from its start and then stay on its last entry.
    apRows_ = apSlots_ = ip_ != nullptr ? ip_->rowLevel : 0;
  }
  apPosition_ = 0;
  apsChosen_ = 0;
  ++ipOrdinal_;
  apOrdinal_ = -1;
}

void TypeSelector::ChooseAPType(UnitMarks& unit) {
  if (unit.ap == Choose) {
    // Without rows the previous AP type serves again (the first record
    // before there is one, as for an AP ahead of every IP type).
    if (apRows_ > 0 && ip_ != nullptr)
      ap_ = RecordAt(tables_.apTypes, ip_->rows.At(apRows_, apPosition_));
    else if (ap_ == nullptr)
      ap_ = RecordAt(tables_.apTypes, 0);
    if (ap_ != nullptr) unit.ap = ap_->TypeValue();
    const int start = ip_ != nullptr ? ip_->rows.repeatStart : 0;
    const int end = ip_ != nullptr ? ip_->rows.repeatEnd : 0;
    apPosition_ = AdvancePosition(apPosition_, start, end, apRows_, apSlots_, apsChosen_);
    ++apsChosen_;
  } else {
    ap_ = MatchingRecord(tables_.apTypes, unit.ap);
  }
  ++apOrdinal_;
  wordSlot_ = 0;
  rpSlotBound_ = counts_.rpSlots[Slot(ipPosition_)][Slot(apPosition_)];
}

int TypeSelector::TakeWordSlot() {
  const int count = counts_.accents[Slot(ipOrdinal_)][Slot(apOrdinal_)][wordSlot_];
  // With a bound of 3 successive words read slots 0, 1, 2, 2; with a bound of 0 they all read slot
  // 0.
  wordSlot_ = std::min({wordSlot_ + 1, rpSlotBound_ > 0 ? rpSlotBound_ - 1 : 0, PhraseCounts::Slots});
  return count;
}

// An index into the AP type's candidates. For a seed of 1 the first number is 41, so three
// candidates give 41 % 3 = 2. A fixed AP type gives 0 without using up a number.
int TypeSelector::RandomCandidate() {
  if (ap_ == nullptr || ap_->fixed != 0 || ap_->candidates.empty()) return 0;
  return random_.Next() % static_cast<int>(ap_->candidates.size());
}

void TypeSelector::ChooseBoundaryTone(UnitMarks& unit) {
  if (unit.boundaryTone == 0 || tables_.boundaryTones.empty()) return;
  // A given mark that no record matches falls back to the table's first record, so it too can be
  // rewritten here.
  const BoundaryToneRecord* tone =
      unit.boundaryTone == Choose ? RecordAt(tables_.boundaryTones, ap_ != nullptr ? ap_->boundaryIndex : 0)
                                  : MatchingRecord(tables_.boundaryTones, unit.boundaryTone);
  if (tone != nullptr) unit.boundaryTone = tone->TypeValue();
}

void TypeSelector::ChooseAccent(UnitMarks& unit, int accentCount, int candidate) {
  if (unit.accent == 0) return;
  if (!tables_.accents.empty()) {
    const AccentRecord* accent = nullptr;
    if (unit.accent == Choose) {
      // An AP type without candidates gives its default accent to every word.
      size_t index = ap_ != nullptr ? ap_->defaultAccent : 0;
      // A single accent in the slot keeps the default. For a fixed AP type the candidate is 0, so
      // its words in fuller slots get the first one in the list.
      if (accentCount >= 2 && ap_ != nullptr && !ap_->candidates.empty())
        index = ap_->candidates[static_cast<size_t>(candidate)];
      accent = RecordAt(tables_.accents, index);
    } else {
      accent = MatchingRecord(tables_.accents, unit.accent);
    }
    if (accent != nullptr) unit.accent = accent->TypeValue();
  }
  // The number is dropped; the call only moves the generator on, which later candidates depend on.
  if (ap_ != nullptr && ap_->fixed == 0) random_.Next();
}

}  // namespace

// Plays the row up to repeatEnd, loops back to repeatStart while slots are left over, and leaves
// in time to end on the row's last entry. With 4 rows, a stretch from 1 to 2 and 6 slots, the loop
// holds while chosen < 2 - 4 + 6 = 4, so the positions are 0, 1, 2, 1, 2, 3. `chosen` excludes the
// choice just made.
int AdvancePosition(int position, int repeatStart, int repeatEnd, int rows, int slots, int chosen) {
  if (chosen < repeatEnd - rows + slots)
    position = position < repeatEnd ? position + 1 : repeatStart;
  else
    position = position >= repeatEnd ? position + 1 : repeatEnd + 1;
  return std::min(position, slots > 0 ? slots - 1 : 0);
}

PhraseCounts CountPhrases(const IntonationMarks& marks) {
  PhraseCounts counts;
  int ipIndex = 0, apIndex = 0, rpIndex = 0;
  int ipsMet = 0, apsInIP = 0, rpsInAP = 0;
  uint8_t lastIP = 0, lastAP = 0;
  for (const UnitMarks& unit : marks.Units()) {
    if (IsPhrase(unit.ip)) {
      // A given AP at the end of an IP takes a slot as well: two APs to choose and then a given
      // one make 3 once the next IP starts.
      if (ipsMet > 0 && lastAP != Choose) ++counts.apSlots[ipIndex];
      ipIndex = Slot(ipsMet++);
      if (unit.ip == Choose) ++counts.ipSlots;
      lastIP = unit.ip;
      apsInIP = 0;
    }
    if (IsPhrase(unit.ap)) {
      apIndex = Slot(apsInIP++);
      if (unit.ap == Choose) ++counts.apSlots[ipIndex];
      lastAP = unit.ap;
      rpsInAP = 0;
    }
    if (IsPhrase(unit.rp)) {
      rpIndex = Slot(rpsInAP++);
      if (unit.rp == Choose) ++counts.rpSlots[ipIndex][apIndex];
    }
    if (unit.accent == Choose) ++counts.accents[ipIndex][apIndex][rpIndex];
  }
  if (ipsMet > 0 && lastIP != Choose) ++counts.ipSlots;
  return counts;
}

const SentenceTypeRecord* SelectTypes(const IntonationTables& tables, IntonationMarks& marks, uint32_t seed) {
  const PhraseCounts counts = CountPhrases(marks);
  return TypeSelector(tables, counts, seed).Run(marks);
}

}  // namespace snv
