#pragma once

#include <string>
#include <string_view>
#include <vector>

// The voice token of one of this product's voices, as SAPI finds it below
// HKEY_LOCAL_MACHINE: the values of the token's key and of its "Attributes"
// key, all strings. The font manager writes it; the command-line host makes
// the same token in memory for a voice that has none.

namespace snv {

struct VoiceTokenLayout {
  static constexpr const char* TokensKeyPath = "SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens";
  static constexpr const char* AttributesKey = "Attributes";
  static constexpr const char* VendorValue = "Vendor";
  // A token is this product's when its vendor equals this, ignoring case.
  static constexpr const char* Vendor = "Tervane";
  // German (0x407), as a token spells it.
  static constexpr const char* Language = "407";
};

struct VoiceTokenValue {
  const char* key;   // "" for the token's own key, else a subkey
  const char* name;  // "" for the key's default value
  std::string data;
};

// The values in the order they are written. classIdText is the engine class
// in braces; gender and age are the words of the font's flags or empty.
inline std::vector<VoiceTokenValue> VoiceTokenValues(std::string_view name, std::string_view classIdText,
                                                     std::string_view gender, std::string_view age) {
  const char* attributes = VoiceTokenLayout::AttributesKey;
  return {
      {"", "", std::string(name)},
      {"", VoiceTokenLayout::Language, std::string(name)},
      {"", "CLSID", std::string(classIdText)},
      {attributes, "Age", std::string(age)},
      {attributes, "Gender", std::string(gender)},
      {attributes, "Language", VoiceTokenLayout::Language},
      {attributes, "Name", std::string(name)},
      {attributes, VoiceTokenLayout::VendorValue, VoiceTokenLayout::Vendor},
  };
}

}  // namespace snv
