/*
 * Supplies the voice tests with shared data. The phone table, the eSpeak source and the built
 * units are function-local statics, loaded at the first call and kept for the rest of the process,
 * while SampleWords reads its list anew each time.
 */
#include "tests/voice/VoiceSource.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "voices/german/acoustics/UnitFiles.h"

namespace german::test {

const PhoneTable& Phones() {
  static const PhoneTable table = PhoneTable::Load(GERMAN_PHONE_TABLE);
  return table;
}

namespace {

// A data folder of its own for each test process (CTest runs them side by
// side), removed again when the process ends.
struct SourceHolder {
  // Must stay declared before source, whose initialiser uses it.
  std::string folder = std::string(GERMAN_TEST_DATA) + "/espeak-" + std::to_string(getpid());
  std::unique_ptr<EspeakSource> source = std::make_unique<EspeakSource>(GERMAN_ESPEAK_DATA, folder, SourceVoice{});
  ~SourceHolder() {
    // The source is destroyed first, so that its folder is not removed while it still exists.
    source.reset();
    std::filesystem::remove_all(folder);
  }
};

}  // namespace

EspeakSource& Source() {
  static SourceHolder holder;
  return *holder.source;
}

const BuiltUnits& Built() {
  static const BuiltUnits built = [] {
    BuiltUnits result;
    std::ifstream list(std::string(GERMAN_UNITS) + "/units.list");
    std::string line;
    while (std::getline(list, line)) {
      // Blank lines and "#" lines are skipped; of the others only the first field, the unit's
      // name, is used.
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string name;
      fields >> name;
      result.units.push_back(ReadUnit(GERMAN_UNITS, name));
    }
    return result;
  }();
  return built;
}

std::vector<std::string> SampleWords(size_t every) {
  std::ifstream in(GERMAN_WORD_LIST);
  std::vector<std::string> words;
  std::string word;
  for (size_t i = 0; std::getline(in, word); ++i)
    if (i % every == 0 && !word.empty()) words.push_back(word);
  return words;
}

}  // namespace german::test
