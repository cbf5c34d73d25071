/*
 * Keeps the fixed list of features with their bits and weights, and reads a text that gives each
 * phone its features. Load reads a whole file and passes it to Parse, which turns each line into
 * one phone code and one word of feature bits. Distance then compares two such words with the
 * weights of the same list, so the list serves both reading and comparing.
 */
#include "voices/german/sound/PhoneFeatures.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/framework/Phonemes.h"

namespace german {

namespace {

// How a phone sounds is first its manner (a vowel, a stop, a pause ...),
// then its voicing, then the rest.
constexpr int Manner = 4;
// With these weights one difference in voicing counts as much as two differences in detail, and
// one in manner as much as two in voicing.
constexpr int Voicing = 2;
constexpr int Detail = 1;

[[noreturn]] void Fail(const std::string& origin, int line, const std::string& what) {
  throw std::runtime_error(origin + ":" + std::to_string(line) + ": " + what);
}

}  // namespace

// The bit is written out per feature and does not follow from its place in the list, so entries
// can be reordered without changing a feature word, but two entries must not share a bit.
const std::vector<FeatureName>& FeatureNames() {
  static const std::vector<FeatureName> names = {
      {"vowel", 18, Manner},       {"schwa", 0, Manner},         {"diphthong", 1, Manner},
      {"nasalised", 2, Manner},    {"high", 3, Detail},          {"low", 4, Detail},
      {"front", 5, Detail},        {"back", 6, Detail},          {"rounded", 7, Detail},
      {"tense", 8, Detail},        {"stop", 9, Manner},          {"fricative", 10, Manner},
      {"affricate", 11, Manner},   {"nasal", 12, Manner},        {"liquid", 13, Manner},
      {"glide", 14, Manner},       {"glottal", 15, Manner},      {"pause", 16, Manner},
      {"voiced", 17, Voicing},     {"labial", 19, Detail},       {"coronal", 20, Detail},
      {"postalveolar", 21, Detail}, {"dorsal", 22, Detail},      {"laryngeal", 23, Detail},
  };
  return names;
}

const FeatureName* FindFeature(std::string_view name) {
  for (const FeatureName& feature : FeatureNames())
    if (name == feature.name) return &feature;
  return nullptr;
}

// For example "vowel" gives 1 << 18, which is 0x40000.
uint32_t FeatureBit(std::string_view name) {
  const FeatureName* feature = FindFeature(name);
  if (feature == nullptr) throw std::invalid_argument("no phone feature \"" + std::string(name) + "\"");
  return 1u << feature->bit;
}

PhoneFeatures PhoneFeatures::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open the phone features");
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path);
}

PhoneFeatures PhoneFeatures::Parse(std::string_view text, const std::string& origin) {
  PhoneFeatures features;
  std::istringstream lines{std::string(text)};
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    ++lineNumber;
    // Without a '#' find returns npos and substr keeps the whole line. Blank lines and lines with
    // only a comment leave no word and are skipped below, but they still count in the line number
    // that Fail reports.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string sampa;
    if (!(words >> sampa)) continue;
    auto codes = snv::SampaToCodes(sampa);
    if (!codes || codes->size() != 1) Fail(origin, lineNumber, "\"" + sampa + "\" is not one phone");
    const uint8_t code = (*codes)[0];
    if (features.flags_.count(code)) Fail(origin, lineNumber, "\"" + sampa + "\" is listed twice");
    uint32_t flags = 0;
    std::string name;
    while (words >> name) {
      const FeatureName* feature = FindFeature(name);
      if (feature == nullptr) Fail(origin, lineNumber, "unknown feature \"" + name + "\"");
      flags |= 1u << feature->bit;
    }
    // Flags returns 0 for a phone that is not listed, so a listed phone must have at least one bit
    // to be told apart from it.
    if (flags == 0) Fail(origin, lineNumber, "\"" + sampa + "\" has no features");
    features.flags_[code] = flags;
  }
  if (features.flags_.empty()) throw std::runtime_error(origin + ": no phones");
  return features;
}

uint32_t PhoneFeatures::Flags(uint8_t code) const {
  auto it = flags_.find(code);
  return it == flags_.end() ? 0 : it->second;
}

std::vector<uint8_t> PhoneFeatures::Codes() const {
  std::vector<uint8_t> codes;
  for (const auto& [code, flags] : flags_) codes.push_back(code);
  return codes;
}

// A feature counts when exactly one of the two phones has it, so two different manners count
// twice: a voiced stop against an unvoiced fricative, otherwise alike, gives 4 + 4 + 2 = 10. An
// unlisted phone is compared as one without features.
int PhoneFeatures::Distance(uint8_t a, uint8_t b) const {
  const uint32_t differ = Flags(a) ^ Flags(b);
  int distance = 0;
  for (const FeatureName& feature : FeatureNames())
    if (differ & (1u << feature.bit)) distance += feature.weight;
  return distance;
}

}  // namespace german
