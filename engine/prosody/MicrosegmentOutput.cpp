#include "engine/prosody/MicrosegmentOutput.h"

#include <algorithm>

#include "engine/framework/Microsegments.h"
#include "engine/framework/Records.h"

namespace snv {

using namespace feature;

int MicrosegmentOutput::Write(const uint8_t* units, uint32_t length) {
  unit_.Discard();
  next_ = 1;
  ipBoundaryWritten_ = false;
  int32_t ordinal = 0;
  for (UnitReader input(units, length); !input.Empty(); input.NextUnit(), ++ordinal)
    if (!WriteWord(input, ordinal)) return 0;
  return 1;
}

// One input unit: each of its phones with entries as a unit of its own, or
// the unit as it stands when none has entries. The segments of a unit follow
// one another in the table, in the order of the units.
int MicrosegmentOutput::WriteWord(UnitReader& input, int32_t ordinal) {
  PhraseInfo phrases;
  if (!CopyRecords(input, phrases)) return 0;
  const int trailingSentinel = features_.SegmentCount() - 1;
  bool written = false;
  bool phraseEndWritten = false;
  for (; next_ < trailingSentinel && features_.Segment(next_).UnitIndex() == ordinal; ++next_) {
    const SegmentRecord& segment = features_.Segment(next_);
    if (segment.entryCount == 0) continue;
    if (!WriteSegment(segment, next_, phrases, phraseEndWritten)) return 0;
    written = true;
  }
  if (written) return 1;
  unit_.Discard();
  return out_.Write(input.UnitStart(), static_cast<uint32_t>(input.UnitSize()));
}

// The phrase records are remembered, to follow the phone that closes the
// word; every other record goes with the word's first unit.
int MicrosegmentOutput::CopyRecords(UnitReader& input, PhraseInfo& phrases) {
  Record r;
  for (bool more = input.FirstRecord(r); more; more = input.NextRecord(r)) {
    uint32_t* info = r.kind == rec::PCIP   ? &phrases.ip
                     : r.kind == rec::PCAP ? &phrases.ap
                     : r.kind == rec::PCRP ? &phrases.rp
                                           : nullptr;
    if (info != nullptr) {
      rec::ReadU32(r, *info);  // a short payload gives 0
      continue;
    }
    if (!unit_.AddRecord(r.kind, r.payload, r.size)) return 0;
  }
  return 1;
}

// A word's phrase ends are written once, after the first of its phones that
// reaches the word's end: the pause after an RP end is a copy of the word's
// last phone and would close the word a second time.
int MicrosegmentOutput::WriteSegment(const SegmentRecord& segment, int index, const PhraseInfo& phrases,
                                     bool& phraseEndWritten) {
  if (ipBoundaryWritten_) {
    if (!rec::AddS32(unit_, rec::AudioSilence, SilenceAfterIP)) return 0;
    ipBoundaryWritten_ = false;
  }
  if (!AppendEntries(segment)) return 0;
  if (!phraseEndWritten && ClosesWord(index)) {
    if (!AppendPhraseEnd(segment, phrases)) return 0;
    phraseEndWritten = true;
  }
  return unit_.FlushUnit(out_);
}

int MicrosegmentOutput::AppendEntries(const SegmentRecord& segment) {
  const uint32_t count = std::min<uint32_t>(segment.entryCount, SegmentRecord::MaxEntries);
  for (uint32_t k = 0; k < count; ++k) {
    const MicrosegmentEntry& e = segment.entries[k];
    MicrosegmentRecord record;
    record.unitClass = e.unitClass;
    record.right = e.right;
    record.left = e.left;
    record.duration = e.duration;
    record.tone1 = e.tone1;
    record.tone2 = e.tone2;
    record.step = e.step;
    uint8_t bytes[MicrosegmentRecord::Size];
    WriteMicrosegmentRecord(record, bytes);
    if (!unit_.AppendData(bytes, sizeof bytes)) return 0;
  }
  return 1;
}

// Whether the phone, or one of the phones without entries after it (up to
// the next with entries), ends its word.
bool MicrosegmentOutput::ClosesWord(int index) const {
  const int trailingSentinel = features_.SegmentCount() - 1;
  for (int i = index; i < trailingSentinel; ++i) {
    const SegmentRecord& s = features_.Segment(i);
    if (i > index && s.entryCount > 0) return false;
    if (s.Has(SegFSyl) && s.Has(SylFWord)) return true;
  }
  return false;
}

// The phrase levels nest: an IP end is also an AP and an RP end.
int MicrosegmentOutput::AppendPhraseEnd(const SegmentRecord& segment, const PhraseInfo& phrases) {
  const bool ip = segment.Has(WordFIP);
  const bool ap = ip || segment.Has(WordFAP);
  const bool rp = ap || segment.Has(WordFRP);
  if (ip) {
    if (!rec::AddU32(unit_, rec::PCIP, phrases.ip)) return 0;
    ipBoundaryWritten_ = true;
  }
  if (ap && !rec::AddU32(unit_, rec::PCAP, phrases.ap)) return 0;
  if (rp && !rec::AddU32(unit_, rec::PCRP, phrases.rp)) return 0;
  return 1;
}

}  // namespace snv
