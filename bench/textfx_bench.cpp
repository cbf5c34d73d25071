// The first two text modules over a long German text, as a speak call
// drives them: the interpreter cuts pieces and TextFX rewrites each with a
// small rule set for numbers and abbreviations and an exception dictionary
// of a few thousand words.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/FontWriter.h"
#include "engine/framework/Records.h"
#include "engine/framework/TextReference.h"
#include "engine/text/ExceptionDictionary.h"
#include "engine/text/InterpreterBase.h"
#include "engine/text/RuleEngine.h"
#include "engine/text/TextFXBase.h"

namespace snv {
namespace {

// Counts what arrives and offers the dictionary, as the parser would.
class Sink : public Base {
 public:
  using Base::Base;
  int Process(const uint8_t*, uint32_t length) override {
    bytes += length;
    return 1;
  }
  const ExceptionDictionary* GetParserData() override { return &dictionary; }
  ExceptionDictionary dictionary;
  uint64_t bytes = 0;
};

std::string LongText() {
  const std::string sentence =
      "Am 3. Mai fuhr Dr. Meier mit 120 Leuten, u.a. seinen Kollegen, z.B. nach Hamburg; "
      "das Wetter war gut und die Stimmung auch. ";
  std::string text;
  while (text.size() < 64 * 1024) text += sentence;
  return text;
}

struct BenchRule {
  uint8_t mask;
  const char* line;  // name, separator, pattern
};

std::vector<uint8_t> Rules() {
  constexpr uint8_t Lower = FirstCharLowerAM | FirstCharLowerNZ;
  const BenchRule rules[] = {
      {FirstCharDigit, "number=<'0'..'9'>(1..)"},
      {FirstCharUpperAM, "dr=^'Dr.' @'Doktor'"},
      {Lower, "ua=^'u.a.' @'unter anderem'"},
      {Lower, "zb=^'z.B.' @'zum Beispiel'"},
  };
  std::string text = "[Axiome_1]\xFF";
  for (const BenchRule& rule : rules) text += std::string(1, static_cast<char>(rule.mask)) + rule.line + "\xFF";
  return std::vector<uint8_t>(text.begin(), text.end());
}

void InterpreterAndTextFX(benchmark::State& state) {
  InterpreterBase interpreter{nullptr};
  TextFXBase textFX{&interpreter};
  Sink sink{&textFX};
  for (int i = 0; i < 4000; ++i) sink.dictionary.Add("Wort" + std::to_string(i), "vO6t", "NN");
  sink.dictionary.Add("Hamburg", "h'amb}6k", "NE");
  if (state.range(0) != 0) {
    ChunkNode root(BlankChunkId, true);
    FontWriter::AddComponent(root, TextFXBase::ChunkIdTXFX, MakeTestUuid(1), "Regeln", Rules());
    textFX.LoadChunk(root.FirstChild());
  }

  const std::string text = LongText();
  UnitWriter w;
  Stream units;
  rec::AddOffsetLength(w, rec::MsgSentence, 0, static_cast<int32_t>(text.size()));
  AppendTextReference(w, text.c_str(), static_cast<uint32_t>(text.size()));
  w.FlushUnit(units);

  for (auto _ : state) benchmark::DoNotOptimize(interpreter.Process(units.Data(), units.Length()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(InterpreterAndTextFX)->Arg(0)->Arg(1)->ArgName("rules")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace snv
