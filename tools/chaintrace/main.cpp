// chaintrace: hands one text to the engine's module chain the way the speak
// loop does (a settings unit, then a text unit) and prints the trace that
// every module leaves. For developers of the chain; users speak with sonvel.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/chain/MainBase.h"
#include "engine/framework/Records.h"
#include "engine/framework/TextReference.h"
#include "engine/framework/Trace.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: chaintrace [--level N] [--trace FILE] [--fonts DIR [--voice NAME]] TEXT\n");
  return 1;
}

int Discard(const uint8_t*, uint32_t, void*) { return 1; }

// Selects the voice of that name, or the first voice of the catalogue.
bool SelectVoice(snv::MainBase& engine, const std::string& name) {
  for (const snv::CatalogueEntry& entry : engine.Catalogue()) {
    if (entry.componentId != snv::MainBase::ChunkIdFONT) continue;
    if (!name.empty() && entry.name != name) continue;
    return engine.SelectVoice(entry) != 0;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  int level = snv::TraceLevelFull;
  std::string traceFile;
  std::string fontsDirectory;
  std::string voice;
  std::string text;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--level" && i + 1 < argc) {
      level = std::atoi(argv[++i]);
    } else if (arg == "--trace" && i + 1 < argc) {
      traceFile = argv[++i];
    } else if (arg == "--fonts" && i + 1 < argc) {
      fontsDirectory = argv[++i];
    } else if (arg == "--voice" && i + 1 < argc) {
      voice = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      if (!text.empty()) text += ' ';
      text += arg;
    }
  }
  if (text.empty()) return Usage();

  if (traceFile.empty()) {
    snv::TraceStartInMemory(level);
  } else if (!snv::TraceStart(traceFile, level)) {
    std::fprintf(stderr, "chaintrace: cannot write the trace file %s\n", traceFile.c_str());
    return 1;
  }

  snv::MainBase engine;
  if (!fontsDirectory.empty()) {
    engine.LoadFonts(fontsDirectory);
    if (!SelectVoice(engine, voice)) {
      std::fprintf(stderr, "chaintrace: no voice %s in %s\n", voice.empty() ? "at all" : voice.c_str(),
                   fontsDirectory.c_str());
      return 1;
    }
  }
  engine.SetOutputCallback(&Discard, nullptr);
  engine.SetAudioFormat(0, 0, 0, 0);

  snv::UnitWriter writer;
  snv::Stream units;
  snv::rec::AddU16(writer, snv::rec::SysLanguage, 0x407);
  snv::rec::AddOffsetLength(writer, snv::rec::MsgSentence, 0, static_cast<int32_t>(text.size()));
  snv::AppendTextReference(writer, text.c_str(), static_cast<uint32_t>(text.size()));
  writer.FlushUnit(units);
  engine.Reset();
  int ok = engine.Process(units.Data(), units.Length());
  engine.EndOfInput();

  if (traceFile.empty()) {
    std::string trace = snv::TraceTake();
    std::fwrite(trace.data(), 1, trace.size(), stdout);
  }
  snv::TraceStop();
  return ok != 0 ? 0 : 1;
}
