#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The articulatory features of the voice's phones (phone-features.txt), as
// one 32-bit word per phone code. The word is the phone's class flags in
// the duration model, so that its tree can ask about any feature of a phone
// and its neighbours; and the features say how near two phones are.

namespace german {

struct FeatureName {
  const char* name;
  int bit;
  int weight;  // its share of the distance between two phones that differ in it
};

// Every feature, in the order of the file's comment. "vowel" is bit 18,
// the bit by which the engine finds a syllable's nucleus.
const std::vector<FeatureName>& FeatureNames();
const FeatureName* FindFeature(std::string_view name);
uint32_t FeatureBit(std::string_view name);  // throws std::invalid_argument for an unknown name

class PhoneFeatures {
 public:
  // Throws std::runtime_error naming the file and line of the first fault
  // (an unknown feature, a text that is not one phone, a phone listed twice).
  static PhoneFeatures Load(const std::string& path);
  static PhoneFeatures Parse(std::string_view text, const std::string& origin);

  bool Has(uint8_t code) const { return flags_.count(code) != 0; }
  // The feature word of a phone; 0 for a phone the file does not list.
  uint32_t Flags(uint8_t code) const;
  // The phones listed, ascending.
  std::vector<uint8_t> Codes() const;

  // The weighted count of the features in which two phones differ.
  int Distance(uint8_t a, uint8_t b) const;

 private:
  std::map<uint8_t, uint32_t> flags_;
};

}  // namespace german
