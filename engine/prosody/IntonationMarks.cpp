/*
 * Turns the records of a call into one set of marks per unit and reworks these in place. Read
 * comes first; Normalise then fills in missing phrase starts while the marks still stand on the
 * first units of their phrases. MovePhraseMarksToPhraseEnds carries them to the last units, and
 * Suppress runs after that, because it takes an IP mark as the end of a phrase.
 */
#include "engine/prosody/IntonationMarks.h"

#include "engine/framework/PhonemeUnits.h"
#include "engine/framework/Records.h"
#include "engine/framework/Unit.h"

namespace snv {

namespace {

constexpr size_t IPStartEveryAPs = 6;

// A phrase record's mark: the low byte of Info, 255 when that is 0.
uint8_t PhraseMark(uint32_t info) {
  const auto low = static_cast<uint8_t>(info & 0xFF);
  return low != 0 ? low : intonation_mark::Untyped;
}

// The first nonzero request wins, so a later record or a default from Normalise fills only a gap.
void TakeIfNone(uint8_t& mark, uint8_t value) {
  if (mark == intonation_mark::None) mark = value;
}

}  // namespace

bool IntonationMarks::Read(const uint8_t* units, uint32_t length) {
  units_.clear();
  sentenceType_ = 0;
  for (UnitReader unit(units, length); !unit.Empty(); unit.NextUnit()) {
    // A unit without records gets its element too, since IntonationOutput::Write pairs units and
    // marks by position.
    UnitMarks& marks = units_.emplace_back();
    marks.word = HoldsPhonemeItems(unit.DataLength());
    Record r;
    for (bool more = unit.FirstRecord(r); more; more = unit.NextRecord(r)) {
      uint32_t info = 0;
      rec::ReadU32(r, info);
      ReadRecords(marks, r.kind, info);
    }
  }
  return !units_.empty();
}

void IntonationMarks::ReadRecords(UnitMarks& marks, uint32_t kind, uint32_t info) {
  const auto low = static_cast<uint8_t>(info & 0xFF);
  switch (kind) {
    // Unlike the marks, the sentence type is overwritten: the last such record of the call counts.
    case rec::PCSentence: sentenceType_ = low; break;
    case rec::PCIP: TakeIfNone(marks.ip, PhraseMark(info)); break;
    case rec::PCRP: TakeIfNone(marks.rp, PhraseMark(info)); break;
    case rec::PCAP:
      TakeIfNone(marks.ap, PhraseMark(info));
      // Info 0x4305 gives AP mark 5 and boundary tone 0x43; 0x4300 gives the same tone with an
      // untyped AP.
      TakeIfNone(marks.boundaryTone, static_cast<uint8_t>(info >> 8));
      break;
    case rec::PCWORD:
    case rec::PCAccent: TakeIfNone(marks.accent, low); break;
    case rec::PCNoIP: marks.suppression |= suppress::IP; break;
    case rec::PCNoAP: marks.suppression |= suppress::AP; break;
    case rec::PCNoRP: marks.suppression |= suppress::RP; break;
    case rec::PCNoAccent: marks.suppression |= suppress::Accent; break;
    case rec::PCNoMoreAccent: marks.suppression |= suppress::LaterAccents; break;
    default: break;
  }
}

bool IntonationMarks::HasWord() const {
  for (const UnitMarks& marks : units_)
    if (marks.word) return true;
  return false;
}

void IntonationMarks::Normalise() {
  using intonation_mark::IsPhrase;
  if (sentenceType_ == 0) sentenceType_ = 1;
  if (HasWord()) {
    UnitMarks& first = units_.front();
    // A first unit that is no word loses its own requests, so the IP set next is always one to be
    // chosen.
    if (!first.word) first.ip = first.ap = first.rp = first.boundaryTone = first.accent = 0;
    TakeIfNone(first.ip, intonation_mark::Choose);
  }
  size_t apsSinceIP = 0;
  for (UnitMarks& marks : units_) {
    // The AP that opens the IP is not counted, so with APs 1 to 7 and an IP on the first, the
    // seventh opens the next one. APs with a fixed type key do not count either.
    if (IsPhrase(marks.ip)) {
      apsSinceIP = 0;
    } else if (marks.ap == intonation_mark::Choose && ++apsSinceIP == IPStartEveryAPs) {
      marks.ip = intonation_mark::Choose;
      apsSinceIP = 0;
    }
  }
  // IPs pass their start down to APs before APs pass it to RPs, so a unit with only an IP mark
  // gets all three.
  for (UnitMarks& marks : units_)
    if (IsPhrase(marks.ip)) TakeIfNone(marks.ap, intonation_mark::Choose);
  for (UnitMarks& marks : units_)
    if (IsPhrase(marks.ap)) TakeIfNone(marks.rp, intonation_mark::Choose);
}

size_t IntonationMarks::DecidingUnit(size_t i) const {
  for (size_t j = i + 1; j < units_.size(); ++j)
    if (units_[j].word) return j;
  return units_.size();
}

template <typename Blocks>
void IntonationMarks::MoveOnward(uint8_t UnitMarks::*mark, uint8_t UnitMarks::*companion, Blocks blocks) {
  // Going upwards lets a mark travel several units, as each step picks up what the last one set
  // down. With words only and IPs on units 0 and 3, the first mark goes to 1, then 2, and stops
  // there.
  for (size_t i = 0; i + 1 < units_.size(); ++i) {
    UnitMarks& from = units_[i];
    if (from.*mark == intonation_mark::None) continue;
    // With no word after it a mark stays where it is: only words carry
    // phrase records out.
    const size_t decider = DecidingUnit(i);
    if (decider == units_.size() || blocks(units_[decider])) continue;
    UnitMarks& to = units_[i + 1];
    to.*mark = from.*mark;
    from.*mark = intonation_mark::None;
    if (companion != nullptr) {
      to.*companion = from.*companion;
      from.*companion = intonation_mark::None;
    }
  }
}

void IntonationMarks::MovePhraseMarksToPhraseEnds() {
  // The lowest level moves first: each test needs the marks of the higher levels still at their
  // phrase starts.
  MoveOnward(&UnitMarks::rp, nullptr, [](const UnitMarks& next) { return next.ap != 0 || next.rp != 0; });
  MoveOnward(&UnitMarks::ap, &UnitMarks::boundaryTone,
             [](const UnitMarks& next) { return next.ip != 0 || next.ap != 0; });
  MoveOnward(&UnitMarks::ip, nullptr, [](const UnitMarks& next) { return next.ip != 0; });
}

void IntonationMarks::Suppress() {
  bool accentsAllowed = true;
  for (UnitMarks& marks : units_) {
    if (marks.suppression & suppress::IP) marks.ip = 0;
    if (marks.suppression & suppress::AP) marks.ap = 0;
    if (marks.suppression & suppress::RP) marks.rp = 0;
    if (marks.suppression & suppress::Accent) marks.accent = 0;
    // The unit that carries the bit loses its own accent as well.
    if ((marks.suppression & suppress::LaterAccents) || !accentsAllowed) {
      marks.accent = 0;
      accentsAllowed = false;
    }
    // Tested last, since the mark stands on the last unit of its IP: that unit is still silenced,
    // the next is not. An IP mark cleared above does not end the silence.
    if (intonation_mark::IsPhrase(marks.ip)) accentsAllowed = true;
  }
}

}  // namespace snv
