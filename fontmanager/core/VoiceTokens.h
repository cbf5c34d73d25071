#pragma once

#include <string>
#include <vector>

#include "platform/registry/Registry.h"

// The SAPI voice tokens below HKEY_LOCAL_MACHINE "...\Voices\Tokens" as the
// font manager changes them: it deletes this product's own tokens (vendor
// "Tervane" in any letter case) and writes one token per voice.

namespace fontmanager {

class VoiceTokens {
 public:
  // Opens the "Tokens" key, creating it when the registry has none yet (a
  // fresh registry store); the system's error when that fails.
  long Open();
  // Opens it only to look, creating nothing.
  long OpenExisting();
  bool IsOpen() const { return tokens_.IsOpen(); }

  // The names of all token keys, as they are spelt.
  std::vector<std::string> TokenNames() const;
  // The names of the tokens whose "Attributes" have our vendor.
  std::vector<std::string> OwnTokenNames() const;
  // Each own token with all its subkeys; returns the names that could not
  // be deleted.
  std::vector<std::string> DeleteOwnTokens();
  // The token of one voice in the product's layout (words empty when the
  // font states no gender or age). A key of that name that belongs to
  // another vendor is left alone (kAccessDenied); a token that cannot be
  // written completely is removed again. A name with a backslash cannot
  // name a key (kInvalidParameter).
  long WriteToken(const std::string& name, const std::string& gender, const std::string& age);

 private:
  bool IsOwnToken(const std::string& name) const;

  platform::registry::Key tokens_;
};

}  // namespace fontmanager
