// PhonFX rewriting on arbitrary rules and pronunciations: up to the first
// NUL the input is the PHFX rule text, after it 16-bit phoneme items, a new
// word at each item 0xFFFF (and a word's text reference, untouched, at each
// 0xFFFE). Besides not crashing or reading outside its input: every unit
// comes out, text references as they were, and every pronunciation either
// as it was or as phoneme items again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/FontWriter.h"
#include "engine/framework/PhonemeUnits.h"
#include "engine/framework/Records.h"
#include "engine/framework/TextReference.h"
#include "engine/framework/Unit.h"
#include "engine/text/PhonFXBase.h"

namespace {

struct Sent {
  std::vector<uint8_t> data;
  bool reference;
};

class Receiver : public snv::Base {
 public:
  explicit Receiver(snv::Base* prev) : Base(prev) {}
  int Process(const uint8_t* units, uint32_t length) override {
    for (snv::UnitReader unit(units, length); !unit.Empty(); unit.NextUnit())
      seen.push_back({std::vector<uint8_t>(unit.Data(), unit.Data() + unit.DataLength()), false});
    return 1;
  }
  std::vector<Sent> seen;
};

constexpr uint16_t NextWord = 0xFFFF;
constexpr uint16_t TextWord = 0xFFFE;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string rules = input.substr(0, nul);
  const std::string items = nul == std::string::npos ? std::string() : input.substr(nul + 1);

  snv::ChunkNode body(snv::BlankChunkId, true);
  snv::FontWriter::AddComponent(body, snv::PhonFXBase::ChunkIdPHFX, snv::MakeTestUuid(1), "Fuzz",
                                std::vector<uint8_t>(rules.begin(), rules.end()));
  snv::PhonFXBase phonFX(nullptr);
  Receiver receiver(&phonFX);
  phonFX.LoadChunk(body.Child(0));

  static const char text[] = "Wort";
  std::vector<Sent> sent;
  snv::Stream units;
  snv::UnitWriter unit;
  std::vector<uint16_t> word;
  auto flush = [&](bool reference) {
    snv::rec::AddU32(unit, snv::rec::PCWORD, 1);
    if (reference) {
      snv::AppendTextReference(unit, text, 4);
    } else {
      snv::AppendPhonemeItems(unit, word.data(), word.size());
    }
    sent.push_back({std::vector<uint8_t>(unit.DataStream().Data(), unit.DataStream().Data() + unit.DataStream().Length()),
                    reference});
    unit.FlushUnit(units);
    word.clear();
  };
  for (size_t i = 0; i + 1 < items.size(); i += 2) {
    const auto item = static_cast<uint16_t>(static_cast<uint8_t>(items[i]) | static_cast<uint8_t>(items[i + 1]) << 8);
    if (item == NextWord || item == TextWord) {
      flush(item == TextWord);
    } else {
      word.push_back(item);
    }
  }
  flush(false);

  if (phonFX.Process(units.Data(), units.Length()) != 1) std::abort();
  if (receiver.seen.size() != sent.size()) std::abort();
  for (size_t i = 0; i < sent.size(); ++i) {
    const std::vector<uint8_t>& out = receiver.seen[i].data;
    if (sent[i].reference || !snv::HoldsPhonemeItems(static_cast<uint32_t>(sent[i].data.size()))) {
      if (out != sent[i].data) std::abort();
    } else if (out != sent[i].data && !snv::HoldsPhonemeItems(static_cast<uint32_t>(out.size()))) {
      std::abort();
    }
  }
  return 0;
}
