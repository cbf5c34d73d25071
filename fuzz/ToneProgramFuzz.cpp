// An arbitrary tone program over a feature model built from arbitrary units.
// The input: u16 JUMP length, u16 unit-stream length, the JUMP bytes, the
// unit stream (none: three fixed words), and the rest as CODE. Every JUMP
// tone runs for every word, then the finishing pass; every position of the
// code has a listing line; the program's text form assembles into the same
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/prosody/FeatureModel.h"
#include "engine/prosody/ToneMachine.h"
#include "engine/prosody/TonePlacement.h"
#include "fuzz/ProsodyFuzzModel.h"
#include "tools/snvfont/ToneProgramSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  size_t jumpLength = data[0] | data[1] << 8;
  size_t unitsLength = data[2] | data[3] << 8;
  size_t at = 4;
  jumpLength = jumpLength < size - at ? jumpLength : size - at;
  const std::vector<uint8_t> jump(data + at, data + at + jumpLength);
  at += jumpLength;
  unitsLength = unitsLength < size - at ? unitsLength : size - at;
  const std::vector<uint8_t> units(data + at, data + at + unitsLength);
  at += unitsLength;
  const std::vector<uint8_t> code(data + at, data + size);

  snv::FeatureModel model;
  snv::fuzzing::BuildSmallModel(model, units.data(), units.size(), nullptr);
  const snv::ToneProgram program{jump.data(), jump.size(), code.data(), code.size()};
  for (size_t k = 0; k < program.EntryCount() && k < 4; ++k) {
    for (int32_t unit = 0; unit < 2; ++unit) {
      if (model.PrepareToneRun(unit, static_cast<snv::ToneCode>(program.EntryTone(k))) == 0) continue;
      snv::ToneMachine(program, model).Run();
    }
  }
  snv::TonePlacement().Finish(model);

  snv::ToneMachine listing(program, model);
  for (uint32_t position = 0; position < program.WordCount() && position < 4096;) {
    uint32_t next = position;
    listing.ListingLine(position, &next);
    if (next <= position) std::abort();
    position = next;
  }

  const std::string text = snvfont::DisassembleToneProgram(jump, code);
  snvfont::ToneProgramBytes back = snvfont::AssembleToneProgram(text);
  if (back.jump != jump || back.code != code) std::abort();
  return 0;
}
