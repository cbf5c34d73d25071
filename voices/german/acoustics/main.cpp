// german-acoustics: the acoustic recipe of the German demo voice.
//   german-acoustics pairs   --espeak-data D --private-data P --phones T --words W --out pairs.txt
//   german-acoustics units   --espeak-data D --private-data P --phones T --pairs pairs.txt --out FOLDER
//   german-acoustics timings --espeak-data D --private-data P --phones T --corpus C --out timings.tsv
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/framework/Phonemes.h"
#include "voices/german/acoustics/EspeakSource.h"
#include "voices/german/acoustics/PairInventory.h"
#include "voices/german/acoustics/PhoneTimings.h"
#include "voices/german/acoustics/UnitRecipe.h"

namespace {

using namespace german;

struct Options {
  std::string command;
  std::map<std::string, std::string> values;

  // The name is given without its dashes. The reference points into values, so it holds only as
  // long as this Options object does.
  const std::string& Need(const std::string& name) const {
    auto it = values.find(name);
    if (it == values.end()) throw std::runtime_error(command + " needs --" + name);
    return it->second;
  }
};

// The command comes first, then names and values in turn: "units --out X" gives the command
// "units" and values["out"] = "X". A repeated option keeps its last value, and a name no command
// asks for is stored without complaint.
Options ParseOptions(int argc, char** argv) {
  if (argc < 2) throw std::runtime_error("usage: german-acoustics pairs|units|timings --option value ...");
  Options options;
  options.command = argv[1];
  for (int i = 2; i < argc; i += 2) {
    std::string name = argv[i];
    // The second test catches a last option without a value before argv[i + 1] is read.
    if (name.rfind("--", 0) != 0 || i + 1 >= argc) throw std::runtime_error("bad option \"" + name + "\"");
    options.values[name.substr(2)] = argv[i + 1];
  }
  return options;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  std::stringstream text;
  // For an empty file this insertion sets the failbit of text, but str() still returns the empty
  // string, so an empty file is no error here.
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // The flush brings out a failed open as well as a failed write, and the end of the block
    // closes the stream before the rename.
    if (!out.flush()) {
      std::remove(temporary.c_str());
      throw std::runtime_error(path + ": cannot write");
    }
  }
  // An existing file is replaced. A failure throws std::filesystem::filesystem_error, which main
  // catches as a std::exception.
  std::filesystem::rename(temporary, path);
}

// Transcribes the word list line by line into the inventory and writes the pairs found. Lines are
// taken as they stand, with only empty ones passed over.
int Pairs(const Options& options, EspeakSource& source, const PhoneTable& phones) {
  std::ifstream words(options.Need("words"));
  if (!words) throw std::runtime_error(options.Need("words") + ": cannot open the word list");
  PairInventory inventory;
  std::string word;
  while (std::getline(words, word)) {
    if (word.empty()) continue;
    inventory.AddTranscription(source.Transcribe(word), phones);
  }
  // Checked after the whole list has been read, so that one run names all the phonemes the table
  // lacks. The throw comes before WriteText, so an earlier output file stays as it was.
  if (!inventory.UnknownPhonemes().empty()) {
    std::string names;
    for (const std::string& name : inventory.UnknownPhonemes()) names += " " + name;
    throw std::runtime_error("phonemes missing from the phone table:" + names);
  }
  inventory.Complete();
  WriteText(options.Need("out"), inventory.Text());
  std::printf("%zu phone pairs: %zu inside words, %zu across words, %zu at pauses (%zu words, %zu skipped)\n",
              inventory.Pairs().size(), inventory.CountOf(InWord), inventory.CountOf(AcrossWords),
              inventory.CountOf(AtPause), inventory.Words(), inventory.SkippedWords());
  return 0;
}

// Builds units for the pairs that the pairs command wrote. The file name is passed to Parse as
// well, as the origin of the text.
int Units(const Options& options, EspeakSource& source, const PhoneTable& phones) {
  PairInventory inventory = PairInventory::Parse(ReadText(options.Need("pairs")), options.Need("pairs"));
  std::vector<PhonePair> pairs;
  for (const auto& [pair, info] : inventory.Pairs()) pairs.push_back(pair);
  UnitBuild build = BuildUnits(source, phones, pairs);
  WriteUnitFolder(options.Need("out"), build);
  size_t voiced = 0;
  // Whatever is not UnitKind::Voiced is reported below as unvoiced, by subtraction from the total.
  for (const HalfUnit& unit : build.units) voiced += unit.kind == UnitKind::Voiced ? 1 : 0;
  std::printf("%zu units (%zu voiced, %zu unvoiced) for %zu pairs; %zu pairs without units; %zu samples clipped\n",
              build.units.size(), voiced, build.units.size() - voiced, pairs.size(), build.missing.size(),
              build.levels.clippedSamples);
  // Pairs without units are listed but do not make the command fail; the exit code stays 0.
  for (const PhonePair& pair : build.missing)
    std::printf("  no units for %s %s\n", snv::SampaOf(pair.first), snv::SampaOf(pair.second));
  return 0;
}

// Times the phones of a corpus with one sentence a line. Each sentence goes to the source twice,
// once for its transcription and once for its sound, and TimePhones brings the two together.
int Timings(const Options& options, EspeakSource& source, const PhoneTable& phones) {
  std::istringstream corpus(ReadText(options.Need("corpus")));
  std::string sentence;
  std::vector<TimedPhone> all;
  int index = 0;
  while (std::getline(corpus, sentence)) {
    if (sentence.empty() || sentence[0] == '#') continue;
    std::vector<TranscribedWord> words = SplitTranscription(source.Transcribe(sentence));
    Utterance utterance = source.Speak(sentence);
    // The index advances only for sentences that are spoken: a comment, a sentence, an empty line
    // and a sentence get the numbers 0 and 1, and index ends at 2, the count printed below.
    std::vector<TimedPhone> timed =
        TimePhones(index++, Segment(utterance, phones), words, phones, utterance.sampleRate);
    all.insert(all.end(), timed.begin(), timed.end());
  }
  WriteText(options.Need("out"), TimingsText(all));
  std::printf("%zu phone timings from %d sentences\n", all.size(), index);
  return 0;
}

}  // namespace

// The phone table and the source are set up before the command is looked at, so a wrong command is
// reported only once those options are present and have loaded.
int main(int argc, char** argv) {
  try {
    Options options = ParseOptions(argc, argv);
    PhoneTable phones = PhoneTable::Load(options.Need("phones"));
    SourceVoice voice;
    // The rate is optional and otherwise keeps the default of SourceVoice. Text that is no number
    // makes std::stoi throw, which ends in the handler below.
    if (options.values.count("rate")) voice.rate = std::stoi(options.values.at("rate"));
    EspeakSource source(options.Need("espeak-data"), options.Need("private-data"), voice);
    if (options.command == "pairs") return Pairs(options, source, phones);
    if (options.command == "units") return Units(options, source, phones);
    if (options.command == "timings") return Timings(options, source, phones);
    throw std::runtime_error("unknown command \"" + options.command + "\"");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "german-acoustics: %s\n", error.what());
    return 1;
  }
}
