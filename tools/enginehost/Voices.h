#pragma once

#include <string>
#include <vector>

// The voice tokens in the registry, as SAPI lists them.

namespace sonvel {

struct TokenInfo {
  std::string name;  // the token key's name
  std::string vendor, gender, age, language, classId;
};

// Throws std::runtime_error, saying where, when the registry file is damaged.
std::vector<TokenInfo> ListTokens();
// The first token of the product ("Vendor" "Tervane" in any case); empty
// when there is none.
std::string DefaultTokenName(const std::vector<TokenInfo>& tokens);

}  // namespace sonvel
