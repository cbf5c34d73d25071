/*
 * Rebuilds the units of a call with the decided intonation written into them. For each unit, Write
 * copies the records through a filter, appends the decisions if the unit is a word, and then adds
 * the unchanged data. With tables, the decisions look up their records by type; without them,
 * tables_ is null and the built-in constants serve. Methods return 1 to go on, also when they
 * write nothing, and a 0 from any step ends Write.
 */
#include "engine/prosody/IntonationOutput.h"

#include "engine/framework/Records.h"
#include "engine/framework/ToneCode.h"

namespace snv {

namespace {

using intonation_mark::IsPhrase;

// The built-in pattern: an accent cycle, one boundary tone, one AP and one
// IP contour.
constexpr ToneCode BuiltInAccents[] = {0x20A0, 0x20A0, 0x20A0, 0x02A0};  // L+H* L+H* L+H* !H*
constexpr ToneCode BuiltInBoundaryTone = 0x28C0;                          // L-H%
constexpr rec::DefineAP BuiltInAP = {{150, 67}};
constexpr rec::DefineIP BuiltInIP = {{-15, -25, -39, 51, 27, -45, -15, 35}};

uint8_t SecondByte(uint32_t info) { return static_cast<uint8_t>(info >> 8); }

}  // namespace

// Only the address of the tables is kept, so they must outlive this object. The type value of a
// selected sentence record takes precedence over the type read from the input.
IntonationOutput::IntonationOutput(UnitWriter& unit, const IntonationTables& tables,
                                   const SentenceTypeRecord* sentence, uint8_t sentenceType)
    : tables_(&tables), sentenceTypeValue_(sentence != nullptr ? sentence->TypeValue() : sentenceType), unit_(unit) {}

IntonationOutput::IntonationOutput(UnitWriter& unit) : unit_(unit) {}

int IntonationOutput::Write(const uint8_t* units, uint32_t length, const IntonationMarks& marks, Stream& out) {
  // The writer is kept between calls, and a failed Write can leave a unit half built in it.
  unit_.Discard();
  size_t index = 0;
  // Units and marks are paired by position, so the marks must have been read from these same
  // bytes.
  for (UnitReader unit(units, length); !unit.Empty() && index < marks.Units().size(); unit.NextUnit(), ++index) {
    const UnitMarks& unitMarks = marks.Units()[index];
    if (!CopyRecords(unit, unitMarks)) return 0;
    if (unitMarks.word && !AddDecisions(unitMarks)) return 0;
    if (!unit_.AppendData(unit.Data(), unit.DataLength()) || !unit_.FlushUnit(out)) return 0;
  }
  return 1;
}

int IntonationOutput::CopyRecords(UnitReader& unit, const UnitMarks& marks) {
  Record r;
  for (bool more = unit.FirstRecord(r); more; more = unit.NextRecord(r)) {
    uint32_t info = 0;
    rec::ReadU32(r, info);
    if (!CopyRecord(r, info, marks)) return 0;
  }
  return 1;
}

// The parser's phrase records keep only what lies above the bytes this
// module decides; on units that are not words they are dropped.
int IntonationOutput::CopyRecord(const Record& r, uint32_t info, const UnitMarks& marks) {
  switch (r.kind) {
    case rec::PCSentence:
      // Returning 1 without adding anything drops the record. Without tables that happens on words
      // too.
      if (!marks.word || tables_ == nullptr) return 1;
      return rec::AddU32(unit_, rec::PCSentence, sentenceTypeValue_);
    case rec::PCIP:
    case rec::PCRP:
      // Info 0x0305 goes out as 0x0300, and 0x05 alone is dropped; the decided type follows from
      // AddDecisions.
      if (!marks.word || info <= 0xFF) return 1;
      return rec::AddU32(unit_, static_cast<rec::Kind>(r.kind), info & 0xFFFFFF00u);
    case rec::PCAP:
      // The two low bytes are the boundary tone and the AP type, both decided here: 0x00024305
      // goes out as 0x00020000.
      if (!marks.word || info < 0x10000) return 1;
      return rec::AddU32(unit_, rec::PCAP, info & 0xFFFF0000u);
    case rec::PCWORD: {
      if (!marks.word) return 1;
      // One input record can give two: on a word without an accent, 0x00010200 becomes PCWORD with
      // 0x00010000 and an empty PCFunctional.
      if (info > 0xFFFF && !rec::AddU32(unit_, rec::PCWORD, info & 0xFFFF0000u)) return 0;
      // A function word: the parser's accent byte without an accent here.
      const bool functional = SecondByte(info) != 0 && (tables_ == nullptr || marks.accent == 0);
      return functional ? rec::AddEmpty(unit_, rec::PCFunctional) : 1;
    }
    default:
      // Other kinds pass through unchanged, on units that are not words too.
      return unit_.AddRecord(r.kind, r.payload, r.size);
  }
}

int IntonationOutput::AddDecisions(const UnitMarks& marks) {
  if (marks.accent != 0 && !AddAccent(marks.accent)) return 0;
  if (marks.boundaryTone != 0 && !AddBoundaryTone(marks.boundaryTone, marks.ap)) return 0;
  if (IsPhrase(marks.rp) && !rec::AddU32(unit_, rec::PCRP, marks.rp)) return 0;
  if (IsPhrase(marks.ap)) {
    // With a boundary tone, AddBoundaryTone has already written the PCAP record with the AP type
    // in it, so a second one is not added. The AP's definition follows in both cases.
    if (marks.boundaryTone == 0 && !rec::AddU32(unit_, rec::PCAP, marks.ap)) return 0;
    if (!AddAP(marks.ap)) return 0;
  }
  if (IsPhrase(marks.ip) && !AddIP(marks.ip)) return 0;
  return 1;
}

int IntonationOutput::AddAccent(uint8_t accent) {
  if (!rec::AddU32(unit_, rec::PCAccent, accent)) return 0;
  if (tables_ == nullptr) {
    const ToneCode tone = BuiltInAccents[accentCycle_];
    // The cycle runs on across the units of a call: accents 1 to 3 get the first tone, accent 4
    // the other, and accent 5 begins again. IntonationBase makes a new object for each call, so
    // the position is not carried over.
    accentCycle_ = (accentCycle_ + 1) % static_cast<int>(std::size(BuiltInAccents));
    return rec::AddU32(unit_, rec::VMTone, tone);
  }
  return AddLabel(MatchingRecord(tables_->accents, accent));
}

int IntonationOutput::AddBoundaryTone(uint8_t boundaryTone, uint8_t ap) {
  // Tone and AP type share one record: tone 0x43 and AP 5 give 0x4305.
  if (!rec::AddU32(unit_, rec::PCAP, uint32_t{boundaryTone} << 8 | ap)) return 0;
  if (tables_ == nullptr) return rec::AddU32(unit_, rec::VMTone, BuiltInBoundaryTone);
  return AddLabel(MatchingRecord(tables_->boundaryTones, boundaryTone));
}

int IntonationOutput::AddAP(uint8_t ap) {
  if (tables_ == nullptr) return rec::AddDefineAP(unit_, BuiltInAP);
  const APTypeRecord* type = MatchingRecord(tables_->apTypes, ap);
  // A type missing from the tables is no failure: the phrase record stands without a definition.
  if (type == nullptr) return 1;
  rec::DefineAP values;
  values.a[0] = static_cast<int16_t>(type->parameter1);
  values.a[1] = static_cast<int16_t>(type->parameter2);
  return rec::AddDefineAP(unit_, values);
}

int IntonationOutput::AddIP(uint8_t ip) {
  if (!rec::AddU32(unit_, rec::PCIP, ip)) return 0;
  if (tables_ == nullptr) return rec::AddDefineIP(unit_, BuiltInIP);
  const IPTypeRecord* type = MatchingRecord(tables_->ipTypes, ip);
  if (type == nullptr) return 1;
  // The synthesis reads the contour parameters in this order.
  constexpr int order[8] = {2, 4, 5, 6, 7, 0, 3, 1};
  rec::DefineIP values;
  // So q[0] takes parameter 2 and q[5] takes parameter 0. The built-in contour is already in the
  // order of q and skips this step.
  for (int i = 0; i < 8; ++i) values.q[i] = type->parameters[static_cast<size_t>(order[i])];
  return rec::AddDefineIP(unit_, values);
}

int IntonationOutput::AddLabel(const IntonationRecord* record) {
  // Without a matching record or a readable label, the accent or boundary tone keeps its own
  // record and gets no VMTone.
  if (record == nullptr) return 1;
  const std::optional<ToneCode> tone = ReadToneLabel(record->Label());
  return tone ? rec::AddU32(unit_, rec::VMTone, *tone) : 1;
}

}  // namespace snv
