// Phon2MSegBase over arbitrary phoneme units, with a small voice loaded: a
// pool of the half diphones of t-a, a-t and a-pause that brings its own
// duration model and tone program, a second pool without them, a current
// duration model of its own. The first input byte chooses the current pool
// and how the rest is read: as a unit stream as it stands, or as words
// (a byte of records, a byte of length, then phoneme items whose codes
// mostly fall on the pool's phones). Besides not crashing or reading outside
// its input: the output is whole units, and for words (traced) it holds
// every microsegment entry of the feature model once, as 16-byte records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/fonts/Container.h"
#include "engine/framework/Microsegments.h"
#include "engine/framework/PhonemeUnits.h"
#include "engine/framework/Records.h"
#include "engine/framework/Trace.h"
#include "engine/framework/Unit.h"
#include "engine/prosody/Phon2MSegBase.h"
#include "tools/snvfont/FontText.h"

namespace {

const char* const Voice = R"(header {
  magic normal
  type "SNV4"
  version "0100"
  time "202612181130"
}
MSEG pool <<POOL
uuid {A5000030-0000-0000-0000-000000000001}
name "Fuzz"
index 0
t a 0
a t 1
index 1
t a 2
a t 3
a . 4
default rules
  use 0 @1 @2 on 1 weight 50
  use 1 @1 @2 on 2 weight 50
  widen right
  use 1 @0 @3 on 3 weight 20
unit 0 unvoiced
unit 1 voiced
unit 2 voiced
unit 3 unvoiced
unit 4 unvoiced
POOL
{
DURA {
  UUID guid {D0000030-0000-0000-0000-000000000001}
  duration <<END
phone a vowel 16000 3200 1.5 2
phone t 0 9600 1600
phone . 0 32000 0
tree
if seg(0).syl:stress == 1
  leaf 256
else
  if seg(-1).phone == t
    leaf -128
  else
    leaf 0
END
}
TOBI {
  UUID guid {D0000030-0000-0000-0000-000000000002}
  tones <<END
entry H* high
entry L+H* rising
entry L-% low
high:
  target (~0).0,H(40),sonrhyme(30),50,155
  end
rising:
  target (~0).0,L(-20),sonorant(0),0,80
  target (~0).0,H(40),sonorant(60),0,155
  end
low:
  target (~1).0,L(-60),syllable(100),0,155
  end
END
}
}
MSEG pool <<POOL
uuid {A5000030-0000-0000-0000-000000000002}
name "Fuzz without models"
index 0
t a 0
index 1
t a 1
default rules
  use 0 @1 @2 on 1 weight 100
  use 1 @1 @2 on 2 weight 100
unit 0 voiced
unit 1 voiced
POOL
DURA {
  UUID guid {D0000030-0000-0000-0000-000000000003}
  duration <<END
phone a vowel 8000 0
tree
leaf 0
END
}
)";

const uint16_t ToneCodes[] = {0x00A0, 0x20A0, 0x2840, 0x1234};

class Checker : public snv::Base {
 public:
  using Base::Base;
  int Process(const uint8_t* units, uint32_t length) override {
    records = 0;
    size_t whole = 0;
    snv::UnitReader unit;
    for (bool more = unit.Open(units, length); more; more = unit.NextUnit()) {
      whole += unit.UnitSize();
      CountRecords(unit.Data(), unit.DataLength());
    }
    if (whole != length) std::abort();
    return 1;
  }
  size_t records = 0;

 private:
  // Microsegment DATA is told from the phoneme DATA that goes on unchanged
  // by the record size in the first field of every record.
  void CountRecords(const uint8_t* data, uint32_t length) {
    if (length == 0 || length % snv::MicrosegmentRecord::Size != 0) return;
    std::vector<snv::MicrosegmentRecord> found;
    for (uint32_t at = 0; at < length; at += snv::MicrosegmentRecord::Size) {
      snv::MicrosegmentRecord& r = found.emplace_back();
      if (!snv::ReadMicrosegmentRecord(data + at, length - at, r)) std::abort();
      if (r.size != snv::MicrosegmentRecord::Size) return;
    }
    for (const snv::MicrosegmentRecord& r : found)
      if (r.unitClass > 1 || r.right > 255 || r.left > 255) std::abort();
    records += found.size();
  }
};

struct Engine {
  snv::Phon2MSegBase module{nullptr};
  Checker checker{&module};
  snv::Container font;

  Engine() {
    const std::vector<uint8_t> bytes = snvfont::BuildFontText({Voice, "fuzz voice", ".", std::nullopt});
    if (!font.LoadBytes(bytes.data(), bytes.size())) std::abort();
    for (size_t i = 0; i < font.Root().ChildCount(); ++i) module.LoadChunk(font.Root().Child(i));
    if (module.Models().Count() != 3) std::abort();
  }
};

uint16_t PhoneOf(uint8_t b) {
  static const uint8_t phones[] = {'t', 'a', 'n', 0x7F, 't', 'a'};
  return (b & 0x07) < 6 ? phones[b & 0x07] : b;
}

// Words: a byte of records, a byte with the number of items, then two bytes
// per item (the phone from the first, the marks from the second).
void WordsOf(const uint8_t* bytes, size_t size, snv::Stream& out) {
  snv::UnitWriter unit;
  size_t at = 0;
  while (at + 2 <= size) {
    const uint8_t records = bytes[at];
    const size_t count = bytes[at + 1] % 12;
    at += 2;
    if (records & 0x01) snv::rec::AddU32(unit, snv::rec::PCIP, records);
    if (records & 0x02) snv::rec::AddU32(unit, snv::rec::PCAP, records);
    if (records & 0x04) snv::rec::AddU32(unit, snv::rec::PCRP, records);
    if (records & 0x08) snv::rec::AddU32(unit, snv::rec::PCAccent, 0);
    if (records & 0x10) snv::rec::AddU32(unit, snv::rec::VMTone, ToneCodes[records >> 6]);
    if (records & 0x20) snv::rec::AddEmpty(unit, snv::rec::PCFunctional);
    std::vector<uint16_t> items;
    for (size_t k = 0; k < count && at + 2 <= size; ++k, at += 2)
      items.push_back(static_cast<uint16_t>(PhoneOf(bytes[at]) | (bytes[at + 1] & 0x3F) << 8));
    snv::AppendPhonemeItems(unit, items.data(), items.size());
    unit.FlushUnit(out);
  }
}

size_t EntriesOf(const snv::FeatureModel& features) {
  size_t entries = 0;
  for (int i = 1; i + 1 < features.SegmentCount(); ++i) entries += features.Segment(i).entryCount;
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Engine engine;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  snv::Uuid pool;
  pool.bytes[0] = 0xA5;
  pool.bytes[3] = 0x30;
  pool.bytes[15] = (mode & 0x01) ? 2 : 1;
  engine.module.Activate(pool);

  snv::Stream words(0, 256);
  const uint8_t* units = data + 1;
  uint32_t length = static_cast<uint32_t>(size - 1);
  if (mode & 0x02) {
    WordsOf(data + 1, size - 1, words);
    units = words.Data();
    length = words.Length();
  }
  // The trace shows a text reference's text, and only the chain's own
  // producers make text references: arbitrary units are not traced.
  const bool tracing = (mode & 0x02) != 0;
  if (tracing) snv::TraceStartInMemory(snv::TraceLevelUnits, snv::TraceUnits);
  engine.checker.records = 0;
  if (engine.module.Process(units, length) != 1) std::abort();
  if (tracing) {
    snv::TraceTake();
    snv::TraceStop();
  }
  // Raw units may hold phoneme items that look like records; words never
  // do. Empty input leaves the last call's model.
  if ((mode & 0x02) && length > 0 && engine.checker.records != EntriesOf(engine.module.Features())) std::abort();
  return 0;
}
