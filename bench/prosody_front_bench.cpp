// The two modules between the parser and Phon2MSeg over a long sentence as
// the parser sends it: PhonFX rewrites every word with a few accent rules,
// and Intonation decides its phrases by a data set like a voice's, or by
// the built-in pattern.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/FontWriter.h"
#include "engine/framework/PhonemeUnits.h"
#include "engine/framework/Records.h"
#include "engine/prosody/IntonationBase.h"
#include "engine/prosody/IntonationTables.h"
#include "engine/text/MarkedCodes.h"
#include "engine/text/PhonFXBase.h"

namespace snv {
namespace {

// Feeds the same 200-word sentence to two modules, each with a sink attached that only adds up the
// output length. Sentence writes one unit per word, Rules and VoiceLikeTables supply the data, and
// a chunk tree built in memory carries that data to LoadChunk, so no font file is needed. Loading
// and sentence building happen before the timed loop, which calls Process alone.
class Sink : public Base {
 public:
  using Base::Base;
  int Process(const uint8_t*, uint32_t length) override {
    bytes += length;
    return 1;
  }
  uint64_t bytes = 0;
};

// 200 words, a phrase every four words, an IP every twelve.
void Sentence(Stream& units) {
  const char* words[] = {"#'ha:-b@n", "#'dEN-k@n", "#'Ro:t", "#'vIn-t6", "#'ge:-g@n", "#'Sp}:-l@n"};
  UnitWriter w;
  for (int i = 0; i < 200; ++i) {
    rec::AddU32(w, rec::PCWORD, i % 3 == 0 ? 0x0100 : 0x0001);
    // 12 is a multiple of 4, so an IP record always comes with AP and RP records. The 200 words
    // hold 50 phrases and 17 IPs, the last IP at word 192.
    if (i % 4 == 0) rec::AddU32(w, rec::PCAP, 1);
    if (i % 4 == 0) rec::AddU32(w, rec::PCRP, 1);
    if (i % 12 == 0) rec::AddU32(w, rec::PCIP, 1);
    // value() throws if a word does not convert, so the six words must be valid in this notation.
    const std::vector<uint16_t> items = SampaTextToItems(words[i % 6]).value();
    AppendPhonemeItems(w, items.data(), items.size());
    // Flushing after each word closes its unit; without it the records of several words would run
    // together.
    w.FlushUnit(units);
  }
}

std::vector<uint8_t> Rules() {
  const std::string text =
      "[Axiome_1]\xFF\x7F" "r=^'R' @'r'\xFF\x7F" "en=^'@n$' @'n='\xFF\x7F" "er=^'6$' @'a'\xFF\x7F"
      "lang=^'a:' @'a'\xFF";
  return std::vector<uint8_t>(text.begin(), text.end());
}

void PhonFX(benchmark::State& state) {
  PhonFXBase phonFX{nullptr};
  Sink sink{&phonFX};
  ChunkNode root(BlankChunkId, true);
  FontWriter::AddComponent(root, PhonFXBase::ChunkIdPHFX, MakeTestUuid(1), "Regeln", Rules());
  // The component just added is the root's only child, so FirstChild is the rule chunk.
  phonFX.LoadChunk(root.FirstChild());
  Stream units;
  Sentence(units);
  for (auto _ : state) benchmark::DoNotOptimize(phonFX.Process(units.Data(), units.Length()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 200);
}
BENCHMARK(PhonFX)->Unit(benchmark::kMicrosecond);

// Keys are kept apart by kind: accents have 20 to 23, the boundary tone 10, AP types 30 to 32, the
// IP type 40 and the sentence type 1.
IntonationTables VoiceLikeTables() {
  IntonationTables t;
  auto label = [](IntonationRecord& r, uint8_t key, const char* name) {
    r.keys[0] = key;
    // Copies the characters without the closing zero; the name must fit the record's array.
    std::copy(name, name + std::char_traits<char>::length(name), r.name.begin());
  };
  const char* accents[] = {"H*", "L+H*", "!H*", "L*+H"};
  for (uint8_t i = 0; i < 4; ++i) label(t.accents.emplace_back(), static_cast<uint8_t>(20 + i), accents[i]);
  label(t.boundaryTones.emplace_back(), 10, "L-L%");
  for (uint8_t i = 0; i < 3; ++i) {
    // The three AP types differ only in key and default accent.
    APTypeRecord& ap = t.apTypes.emplace_back();
    label(ap, static_cast<uint8_t>(30 + i), "AP");
    ap.defaultAccent = i;
    ap.candidates = {1, 2, 3};
    ap.parameter1 = 150;
    ap.parameter2 = 67;
  }
  IPTypeRecord& ip = t.ipTypes.emplace_back();
  label(ip, 40, "IP");
  ip.rows.bytes = {0, 0, 1, 0, 1, 2, 0, 1, 1, 2, 0, 1, 1, 1, 2};
  ip.rows.repeatStart = 1;
  ip.rows.repeatEnd = 1;
  SentenceTypeRecord& sentence = t.sentenceTypes.emplace_back();
  label(sentence, 1, "Satz");
  sentence.rows.bytes.fill(0);
  return t;
}

void Intonation(benchmark::State& state) {
  IntonationBase intonation{nullptr};
  Sink sink{&intonation};
  // Argument 0 loads nothing, which leaves the module to its built-in pattern; argument 1 loads
  // the tables.
  if (state.range(0) != 0) {
    ChunkNode root(BlankChunkId, true);
    FontWriter::AddComponent(root, IntonationBase::ChunkIdINTO, MakeTestUuid(1), "Intonation",
                             WriteIntonationTables(VoiceLikeTables()).value());
    intonation.LoadChunk(root.FirstChild());
  }
  Stream units;
  Sentence(units);
  for (auto _ : state) benchmark::DoNotOptimize(intonation.Process(units.Data(), units.Length()));
  // Counts the 200 words of Sentence, so this number must change along with the loop there.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 200);
}
BENCHMARK(Intonation)->Arg(0)->Arg(1)->ArgName("tables")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace snv
