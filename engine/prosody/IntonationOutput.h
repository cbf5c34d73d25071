#pragma once

#include <cstdint>

#include "engine/framework/Stream.h"
#include "engine/framework/Unit.h"
#include "engine/prosody/IntonationMarks.h"
#include "engine/prosody/IntonationTables.h"

// The units of a call rebuilt with the decisions: the phrase records the
// parser wrote give way to PCAccent, PCAP, PCRP, PCIP and their VMTone,
// VMDefineAP and VMDefineIP records on the words that carry the marks.

namespace snv {

class IntonationOutput {
 public:
  // The output by the data set's tables, with the chosen sentence type
  // (nullptr: the sentence-type mark as it stands). Units are built in
  // `unit`, which the caller keeps from call to call.
  IntonationOutput(UnitWriter& unit, const IntonationTables& tables, const SentenceTypeRecord* sentence,
                   uint8_t sentenceType);
  // The built-in output, for a call without a data set.
  explicit IntonationOutput(UnitWriter& unit);

  // Every unit of the input, rebuilt to the end of out; 0 when a write fails.
  int Write(const uint8_t* units, uint32_t length, const IntonationMarks& marks, Stream& out);

 private:
  int CopyRecords(UnitReader& unit, const UnitMarks& marks);
  int CopyRecord(const Record& r, uint32_t info, const UnitMarks& marks);
  int AddDecisions(const UnitMarks& marks);
  int AddAccent(uint8_t accent);
  int AddBoundaryTone(uint8_t boundaryTone, uint8_t ap);
  int AddAP(uint8_t ap);
  int AddIP(uint8_t ip);
  // VMTone of a table label; nothing for a label the syntax rejects.
  int AddLabel(const IntonationRecord* record);

  const IntonationTables* tables_ = nullptr;  // nullptr: built-in output
  uint8_t sentenceTypeValue_ = 0;
  int accentCycle_ = 0;
  UnitWriter& unit_;
};

}  // namespace snv
