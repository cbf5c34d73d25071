// The INTO loader and IntonationBase on arbitrary bytes, read two ways: as
// a font file whose chunks are offered to the module, and as the DATA of an
// INTO chunk. The same bytes also describe a call (one unit per byte, its
// bits choosing a word or not and the phrase records, the next byte their
// Info). Besides not crashing or reading outside its input: every call is
// answered with as many units as it had, each with its DATA unchanged, and
// tables that load dump to a source that builds back into the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/Container.h"
#include "engine/fonts/FontWriter.h"
#include "engine/framework/PhonemeUnits.h"
#include "engine/framework/Records.h"
#include "engine/framework/Unit.h"
#include "engine/prosody/IntonationBase.h"
#include "engine/prosody/IntonationTables.h"
#include "tools/snvfont/IntonationSource.h"
#include "tools/snvfont/PayloadCompiler.h"

namespace {

class Receiver : public snv::Base {
 public:
  explicit Receiver(snv::Base* prev) : Base(prev) {}
  int Process(const uint8_t* units, uint32_t length) override {
    data.clear();
    for (snv::UnitReader unit(units, length); !unit.Empty(); unit.NextUnit())
      data.emplace_back(unit.Data(), unit.Data() + unit.DataLength());
    return 1;
  }
  std::vector<std::vector<uint8_t>> data;
};

constexpr size_t MaxUnits = 48;

// One unit per input byte; the next byte gives the records' Info.
void CallOf(const uint8_t* bytes, size_t size, snv::Stream& out, std::vector<std::vector<uint8_t>>& data) {
  snv::UnitWriter unit;
  for (size_t i = 0; i < size && i < MaxUnits; ++i) {
    const uint8_t b = bytes[i];
    const uint32_t info = i + 1 < size ? bytes[i + 1] : 0;
    if (b & 0x02) snv::rec::AddU32(unit, snv::rec::PCIP, info);
    if (b & 0x04) snv::rec::AddU32(unit, snv::rec::PCAP, info | uint32_t{b} << 8);
    if (b & 0x08) snv::rec::AddU32(unit, snv::rec::PCRP, info);
    if (b & 0x10) snv::rec::AddU32(unit, snv::rec::PCWORD, info | uint32_t{b} << 16);
    if (b & 0x20) snv::rec::AddU32(unit, snv::rec::PCSentence, info);
    if (b & 0x40) snv::rec::AddEmpty(unit, snv::rec::PCNoMoreAccent);
    if (b & 0x80) snv::rec::AddEmpty(unit, snv::rec::PCNoAccent);
    std::vector<uint8_t>& expected = data.emplace_back();
    if (b & 0x01) {
      const uint16_t items[] = {0x0800 | 'h', 0x0100 | 'a', static_cast<uint16_t>(info)};
      snv::AppendPhonemeItems(unit, items, 3);
      expected.assign(unit.DataStream().Data(), unit.DataStream().Data() + unit.DataStream().Length());
    }
    unit.FlushUnit(out);
  }
}

void Speak(snv::IntonationBase& intonation, Receiver& receiver, const uint8_t* bytes, size_t size) {
  std::vector<std::vector<uint8_t>> expected;
  snv::Stream call;
  CallOf(bytes, size, call, expected);
  if (call.Length() == 0) return;
  if (intonation.Process(call.Data(), call.Length()) != 1) std::abort();
  if (receiver.data != expected) std::abort();
}

void CheckSourceRoundTrip(const uint8_t* bytes, size_t size) {
  snv::IntonationTables tables;
  if (!snv::ReadIntonationTables(bytes, size, tables)) return;
  std::vector<uint8_t> exact = snv::WriteIntonationTables(tables).value();
  std::optional<std::string> source = snvfont::DecompileIntonationTables(exact);
  if (!source || snvfont::CompileIntonationSource(*source) != exact) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    snv::IntonationBase intonation(nullptr);
    Receiver receiver(&intonation);
    snv::Container font;
    if (font.LoadBytes(data, size)) {
      for (size_t i = 0; i < font.Root().ChildCount(); ++i) intonation.LoadChunk(font.Root().Child(i));
      Speak(intonation, receiver, data, size);
    }
  }
  snv::IntonationBase intonation(nullptr);
  Receiver receiver(&intonation);
  snv::ChunkNode body(snv::BlankChunkId, true);
  snv::FontWriter::AddComponent(body, snv::IntonationBase::ChunkIdINTO, snv::MakeTestUuid(1), "Fuzz",
                                std::vector<uint8_t>(data, data + size));
  intonation.LoadChunk(body.Child(0));
  Speak(intonation, receiver, data, size);
  CheckSourceRoundTrip(data, size);
  return 0;
}
