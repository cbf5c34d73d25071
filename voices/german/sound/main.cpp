// german-sound: the sound of the German demo voice from the acoustic recipe's
// results, in snvfont's source forms.
//   german-sound pool      --units DIR --phones T --features F --uuid G --name N --pitch P --out DIR
//   german-sound durations --timings F --features F --out FILE
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/framework/Uuid.h"
#include "voices/german/acoustics/UnitRecipe.h"
#include "voices/german/sound/DurationFigures.h"
#include "voices/german/sound/DurationTraining.h"
#include "voices/german/sound/ModelSources.h"
#include "voices/german/sound/PoolBuilder.h"

namespace {

using namespace german;

// The command line as a command and its option values, kept as text. Names are not checked against
// the command, so a misspelt option shows up only when Need misses the right one.
struct Options {
  std::string command;
  std::map<std::string, std::string> values;

  // The reference points into the map and stays valid only as long as these options do.
  const std::string& Need(const std::string& name) const {
    auto it = values.find(name);
    if (it == values.end()) throw std::runtime_error(command + " needs --" + name);
    return it->second;
  }
};

Options ParseOptions(int argc, char** argv) {
  if (argc < 2) throw std::runtime_error("usage: german-sound pool|durations --option value ...");
  Options options;
  options.command = argv[1];
  // Options come in pairs, so a name without a value is an error. The value is taken as it stands,
  // even if it begins with "--", and a repeated option keeps its last value.
  for (int i = 2; i < argc; i += 2) {
    std::string name = argv[i];
    if (name.rfind("--", 0) != 0 || i + 1 >= argc) throw std::runtime_error("bad option \"" + name + "\"");
    options.values[name.substr(2)] = argv[i + 1];
  }
  return options;
}

// Binary mode keeps the bytes as they are in the file, line ends included.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads the inputs and settings first and writes the folder last, so a missing option or a bad
// GUID ends the command before any output is made.
int Pool(const Options& options) {
  PhoneTable phones = PhoneTable::Load(options.Need("phones"));
  PhoneFeatures features = PhoneFeatures::Load(options.Need("features"));
  std::vector<HalfUnit> units = ReadUnitFolder(options.Need("units"));
  std::optional<snv::Uuid> uuid = snv::ParseGuid(options.Need("uuid"));
  if (!uuid) throw std::runtime_error("--uuid: not a GUID");
  PoolSettings settings;
  settings.uuid = *uuid;
  settings.name = options.Need("name");
  settings.defaults.pitch = static_cast<uint16_t>(std::stoi(options.Need("pitch")));
  auto pool = BuildPool(units, phones, features, settings);
  WritePoolFolder(*pool, options.Need("out"));
  std::printf("a unit pool of %zu units (%zu recorded halves) for %zu phones, every pair of them served\n",
              pool->UnitCount(), units.size(), phones.Codes().size());
  return 0;
}

// Which feature of the phone table each bits(BYTE,SHIFT,1) of the tree asks for.
std::string FeatureLegend() {
  std::string legend = "# Features of a phone as the tree asks them, phone(N).bits(BYTE,SHIFT,1):";
  size_t column = legend.size();
  for (const FeatureName& feature : FeatureNames()) {
    // A feature's bit number is split into byte and shift: bit 11 becomes (1,3).
    const std::string item = " " + std::string(feature.name) + " (" + std::to_string(feature.bit / 8) + "," +
                             std::to_string(feature.bit % 8) + ")";
    // Breaks the line before an entry that would pass column 100, so that no entry is split. The
    // new line starts with "#" to remain a comment, and its three characters are the new column
    // count.
    if (column + item.size() > 100) {
      legend += "\n#  ";
      column = 3;
    }
    legend += item;
    column += item.size();
  }
  return legend + "\n";
}

// Trains a duration model on part of the sentences, measures it on the rest and writes it with
// those figures in its header comment.
int Durations(const Options& options) {
  PhoneFeatures features = PhoneFeatures::Load(options.Need("features"));
  const std::string& timingsPath = options.Need("timings");
  std::vector<SpokenSentence> sentences = SpokenSentences(ParseTimings(ReadText(timingsPath), timingsPath));
  std::vector<SpokenSentence> heldOut;
  DurationTraining training(features);
  size_t trained = 0;
  for (const SpokenSentence& sentence : sentences) {
    // One sentence number in five is kept out of training, namely 4, 9, 14 and so on. The choice
    // depends on the number alone, so runs over the same timings split them alike.
    if (IsHeldOut(sentence)) {
      heldOut.push_back(sentence);
      continue;
    }
    training.Add(sentence);
    ++trained;
  }
  auto model = training.Train(TreeOptions{});
  // The baseline comes from the trained model and is measured on the same held-out sentences, so
  // the two figures show what the tree adds to plain phone means.
  auto means = PhoneMeansOf(*model);
  const DurationFigures figures = MeasureDurations(*model, heldOut, features);
  const DurationFigures baseline = MeasureDurations(*means, heldOut, features);
  std::string text = "# The duration model of the German demo voice, trained by german-sound on the source's\n"
                     "# timings of " + std::to_string(trained) + " sentences (" +
                     std::to_string(training.SampleCount()) + " phones and pauses).\n"
                     "# Held out, " + std::to_string(heldOut.size()) + " sentences: " + figures.Text() + ".\n"
                     "# The phone means alone: " + baseline.Text() + ".\n" + FeatureLegend();
  // Written only after training and measuring have succeeded, so an earlier failure leaves an
  // existing output file as it was.
  WriteTextFile(options.Need("out"), text + DurationSourceText(*model));
  std::printf("a duration tree of %zu nodes from %zu phones of %zu sentences\n", model->Tree().size(),
              training.SampleCount(), trained);
  std::printf("held out (%zu sentences): %s\n", heldOut.size(), figures.Text().c_str());
  std::printf("phone means alone:        %s\n", baseline.Text().c_str());
  return 0;
}

}  // namespace

// Errors in the options or inputs arrive here as exceptions, so the commands need no error codes
// of their own. They are reported on stderr with exit status 1, which keeps stdout for the
// results.
int main(int argc, char** argv) {
  try {
    Options options = ParseOptions(argc, argv);
    if (options.command == "pool") return Pool(options);
    if (options.command == "durations") return Durations(options);
    throw std::runtime_error("unknown command \"" + options.command + "\"");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "german-sound: %s\n", error.what());
    return 1;
  }
}
