// The preparser on arbitrary rule texts and texts: up to the first NUL the
// input is the PREP rule text, after it the text, cut into text units at
// each byte 0x01; a unit that starts with 0x02 announces an upstream word
// and one that starts with 0x03 toggles spelling. Besides not crashing or
// reading outside its input, every word it sends must be readable to its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>

#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/FontWriter.h"
#include "engine/framework/Records.h"
#include "engine/framework/TextReference.h"
#include "engine/framework/Unit.h"
#include "engine/text/PreParserBase.h"

namespace {

class Reader : public snv::Base {
 public:
  explicit Reader(snv::Base* prev) : Base(prev) {}
  int Process(const uint8_t* units, uint32_t length) override {
    for (snv::UnitReader unit(units, length); !unit.Empty(); unit.NextUnit()) {
      snv::Record r;
      for (bool more = unit.FirstRecord(r); more; more = unit.NextRecord(r)) sum += r.kind;
      if (!snv::IsTextReference(unit.DataLength())) continue;
      snv::TextReference word = snv::ReadTextReference(unit.Data(), 0);
      for (uint32_t i = 0; i < word.length; ++i) sum += static_cast<uint8_t>(word.text[i]);
      if (word.text[word.length] != '\0') std::abort();
    }
    return 1;
  }
  unsigned sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t nul = input.find('\0');
  std::string rules = input.substr(0, nul);
  std::string text = nul == std::string::npos ? std::string("Hallo #VOL=50%# Welt.") : input.substr(nul + 1);

  snv::ChunkNode body(snv::BlankChunkId, true);
  snv::FontWriter::AddComponent(body, snv::PreParserBase::ChunkIdPREP, snv::MakeTestUuid(1), "Fuzz",
                                std::vector<uint8_t>(rules.begin(), rules.end()));
  snv::PreParserBase preParser(nullptr);
  Reader reader(&preParser);
  preParser.LoadChunk(body.Child(0));

  std::deque<std::string> pieces;
  snv::UnitWriter writer;
  snv::Stream units;
  int32_t offset = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t cut = text.find('\x01', start);
    std::string piece = text.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
    if (!piece.empty() && piece[0] == '\x02') snv::rec::AddOffsetLength(writer, snv::rec::MsgWord, 0, 3);
    if (!piece.empty() && piece[0] == '\x03') snv::rec::AddU8(writer, snv::rec::SpellOut, 1);
    snv::rec::AddOffsetLength(writer, snv::rec::MsgSentence, offset, 0);
    pieces.push_back(piece);
    snv::AppendTextReference(writer, pieces.back().c_str(), static_cast<uint32_t>(pieces.back().size()));
    writer.FlushUnit(units);
    offset += static_cast<int32_t>(piece.size());
    if (cut == std::string::npos) break;
    start = cut + 1;
  }
  if (preParser.Process(units.Data(), units.Length()) == 0) std::abort();
  return 0;
}
