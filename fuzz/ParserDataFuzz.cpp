// The "PARS" loader and everything after it on damaged parser data. The
// input edits the parser font of the tests: a list of operations, each an
// operation byte (low four bits: which subchunk of FORM TREE TOKE DATA PHON
// CFMT CELL CODE ASSE DTRE; high four: 0 overwrite, 1 cut, 2 remove,
// 3 replace, 4 insert, 5 add as IVER), a 16-bit offset or length and a byte
// count n with n bytes. The damaged component then analyses a sentence.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/fonts/Component.h"
#include "fuzz/ParserFixture.h"

namespace {

constexpr snv::ChunkId Subchunks[] = {
    snv::pars::ChunkIdFORM, snv::pars::ChunkIdTREE, snv::pars::ChunkIdTOKE, snv::pars::ChunkIdDATA,
    snv::pars::ChunkIdPHON, snv::pars::ChunkIdCFMT, snv::pars::ChunkIdCELL, snv::pars::ChunkIdCODE,
    snv::pars::ChunkIdASSE, snv::pars::ChunkIdDTRE,
};

std::vector<uint8_t> BytesOf(const snv::ChunkNode* leaf) {
  if (leaf == nullptr || leaf->Data().Data() == nullptr) return {};
  return {leaf->Data().Data(), leaf->Data().Data() + leaf->Data().Length()};
}

void Edit(snv::ChunkNode& pars, const uint8_t* op, size_t n) {
  const snv::ChunkId id = Subchunks[(op[0] & 0x0F) % std::size(Subchunks)];
  const size_t at = op[1] | op[2] << 8;
  const uint8_t* bytes = op + 4;
  snv::ChunkNode* leaf = pars.FindChild(id);
  if (leaf == nullptr) leaf = pars.AddChild(id);
  std::vector<uint8_t> data = BytesOf(leaf);
  switch (op[0] >> 4) {
    case 0:
      for (size_t i = 0; i < n && at + i < data.size(); ++i) data[at + i] = bytes[i];
      break;
    case 1: data.resize(std::min(data.size(), at)); break;
    case 2: leaf->SetId(snv::MakeChunkId("GONE")); return;
    case 3: data.assign(bytes, bytes + n); break;
    case 4: data.insert(data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), at)), bytes, bytes + n); break;
    default: pars.AddChild(snv::ChunkIdIVER)->SetData(bytes, static_cast<uint32_t>(n)); return;
  }
  leaf->SetData(data.data(), static_cast<uint32_t>(data.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<snv::Container> font = fuzz::ParserFixtureFont();
  snv::ChunkNode& pars = *fuzz::ParserChunk(*font);
  for (size_t at = 0; at + 4 <= size;) {
    const size_t n = std::min<size_t>(data[at + 3], size - at - 4);
    Edit(pars, data + at, n);
    at += 4 + n;
  }
  snv::ParserBase parser(nullptr);
  fuzz::Reader reader(&parser);
  parser.LoadChunk(&pars);
  const fuzz::Sentence sentence("Haus Haustüren , xyz Rad_\\$NNAL\\ ~h'aUs;NNAL alt verkauf Fenster .");
  fuzz::Exercise(parser, sentence);
  return 0;
}
