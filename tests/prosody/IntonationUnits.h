#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/framework/PhonemeUnits.h"
#include "engine/framework/Records.h"
#include "engine/framework/Stream.h"
#include "engine/framework/TextReference.h"
#include "engine/framework/Unit.h"

// Calls as the parser sends them to IntonationBase: one unit per word with
// its phrase records and phoneme DATA, and units without phonemes.

namespace snv::intonationtest {

struct InfoRecord {
  rec::Kind kind;
  uint32_t info;  // the u32 payload; not written for kinds without one
};

inline bool HasInfo(rec::Kind kind) { return kind >= rec::PCSentence && kind <= rec::PCAccent; }

class Call {
 public:
  Call& Word(const std::vector<InfoRecord>& records) {
    Records(records);
    const uint16_t items[] = {0x0800 | 'h', 0x0100 | 'a', 's'};
    AppendPhonemeItems(unit_, items, 3);
    unit_.FlushUnit(out_);
    return *this;
  }
  // A unit with a bookmark and no DATA.
  Call& Bookmark(const std::vector<InfoRecord>& records = {}) {
    rec::AddBookMark(unit_, "m", 2);
    Records(records);
    unit_.FlushUnit(out_);
    return *this;
  }
  // A word the parser could not analyse: a text reference as DATA.
  Call& Unanalysed() {
    rec::AddU32(unit_, rec::PCWORD, 1);
    static const char text[] = "Xy";
    AppendTextReference(unit_, text, 2);
    unit_.FlushUnit(out_);
    return *this;
  }
  const uint8_t* Units() const { return out_.Data(); }
  uint32_t Length() const { return out_.Length(); }

 private:
  void Records(const std::vector<InfoRecord>& records) {
    for (const InfoRecord& r : records) {
      if (HasInfo(r.kind))
        rec::AddU32(unit_, r.kind, r.info);
      else
        rec::AddEmpty(unit_, r.kind);
    }
  }

  UnitWriter unit_;
  Stream out_;
};

}  // namespace snv::intonationtest
