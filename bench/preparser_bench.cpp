// The preparser over text pieces of the size the interpreter cuts: cutting
// sentences and words, tags and positions, with a tokenizer rule set of the
// German base rules' shape.
#include <benchmark/benchmark.h>

#include <string>

#include "tests/text/PreParserFixture.h"

namespace snv::test {
namespace {

std::string GermanPiece(size_t length) {
  const std::string sentence =
      "Der Zug nach M\xFCnchen f\xE4hrt heute um 12 Uhr ab, sagte die Stimme. #VOL=80%#Bitte einsteigen! ";
  std::string text;
  while (text.size() + sentence.size() <= length) text += sentence;
  return text;
}

void BM_PreParserPiece(benchmark::State& state) {
  PreParserFixture f;
  f.recorder.describe = false;
  InputBuilder input;
  std::string text = GermanPiece(static_cast<size_t>(state.range(0)));
  input.Sentence(0).Text(text);
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.preParser.Process(input.Data(), input.Length()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_PreParserPiece)->Arg(100)->Arg(896);

}  // namespace
}  // namespace snv::test
