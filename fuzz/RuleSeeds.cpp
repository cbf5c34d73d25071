// Seeds for the fuzz targets that read rule texts (fuzz_rule_engine,
// fuzz_preparser): each rule text of the given rule sources and font texts,
// followed by a NUL and one of a few German texts, as one file each.
//   fuzz_rule_seeds DIRECTORY SOURCE...
// A source ending in ".rules" is a rule source; any other is a font text,
// whose TXFX, PREP and PHFX rule texts are taken.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/fonts/Component.h"
#include "engine/fonts/Container.h"
#include "tools/common/InputFile.h"
#include "tools/common/OutputFile.h"
#include "tools/snvfont/FontText.h"
#include "tools/snvfont/RuleSource.h"

namespace {

namespace fs = std::filesystem;

// Numbers, abbreviations, tags and text units (cut at 0x01 by the
// preparser's target), as the rules of a voice meet them.
const char* const Texts[] = {
    "Guten Tag, wie geht es Ihnen? Heute ist der 18. Dezember.",
    "Am 3. Mai 1990 kam Ludwig XIV. mit 1234567 Euro, usw.",
    "#VOL=50%# Ja #PAU=300#, nein! #SAMPA=h a l o;Hallo;NN# Dr. M\xFCller.",
    "Stra\xDF" "enbahn \x01\xC4pfel \x01\x02\xFC" "ber",
};

std::vector<std::string> RuleTexts(const std::string& source) {
  std::string text = tools::ReadInputFile(source);
  if (source.ends_with(".rules")) {
    std::vector<uint8_t> bytes = snvfont::CompileRuleSource(text);
    return {std::string(bytes.begin(), bytes.end())};
  }
  snvfont::BuildInput input{text, source, fs::path(source).parent_path().string(), std::nullopt};
  std::vector<uint8_t> font = snvfont::BuildFontText(input);
  snv::Container container;
  if (!container.LoadBytes(font.data(), font.size())) throw std::runtime_error(source + ": does not load");
  std::vector<std::string> texts;
  for (size_t i = 0; i < container.Root().ChildCount(); ++i) {
    const snv::ChunkNode& component = *container.Root().Child(i);
    std::string id = snv::ChunkIdText(component.Id());
    if (id != "TXFX" && id != "PREP" && id != "PHFX") continue;
    for (size_t j = 0; j < component.ChildCount(); ++j) {
      const snv::ChunkNode& leaf = *component.Child(j);
      if (leaf.Id() != snv::ChunkIdDATA || leaf.Data().Data() == nullptr) continue;
      texts.emplace_back(reinterpret_cast<const char*>(leaf.Data().Data()), leaf.Data().Length());
    }
  }
  return texts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fuzz_rule_seeds DIRECTORY SOURCE...\n");
    return 1;
  }
  try {
    int written = 0;
    for (int i = 2; i < argc; ++i) {
      std::vector<std::string> texts = RuleTexts(argv[i]);
      std::string stem = fs::path(argv[i]).stem().string();
      for (size_t t = 0; t < texts.size(); ++t) {
        for (size_t k = 0; k < std::size(Texts); ++k) {
          std::string name = "seed-" + stem + "-" + std::to_string(t) + "-" + std::to_string(k);
          tools::WriteWholeFile((fs::path(argv[1]) / name).string(), texts[t] + '\0' + Texts[k]);
          ++written;
        }
      }
    }
    std::printf("%d seeds\n", written);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fuzz_rule_seeds: %s\n", error.what());
    return 1;
  }
}
