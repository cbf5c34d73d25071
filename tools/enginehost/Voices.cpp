/*
 * Turns the registry's voice token keys into plain records and picks a default from them by
 * vendor. The choice works on the records alone, so one listing can serve several lookups.
 */
#include "tools/enginehost/Voices.h"

#include <stdexcept>

#include "platform/registry/RegTree.h"
#include "platform/registry/Registry.h"
#include "tools/enginehost/VoiceToken.h"

namespace sonvel {

namespace reg = platform::registry;

std::vector<TokenInfo> ListTokens() {
  std::vector<TokenInfo> tokens;
  reg::Key all;
  long result = all.Open(reg::Root::LocalMachine, kVoiceTokensKey);
  // Damaged data alone throws; any other failure to open the key gives an empty list.
  if (result == reg::kInvalidData) throw std::runtime_error(reg::LastProblem());
  if (result != reg::kSuccess) return tokens;
  std::string name;
  for (uint32_t i = 0; all.EnumKeys(i, name) == reg::kSuccess; ++i) {
    TokenInfo info;
    info.name = name;
    reg::Key token, attributes;
    if (all.OpenSubkey(name, token) == reg::kSuccess) token.QueryString("CLSID", info.classId);
    // A token that did not open, or has no Attributes, is still listed by its name, with the
    // attribute fields left empty.
    if (token.IsOpen() && token.OpenSubkey("Attributes", attributes) == reg::kSuccess) {
      attributes.QueryString("Vendor", info.vendor);
      attributes.QueryString("Gender", info.gender);
      attributes.QueryString("Age", info.age);
      attributes.QueryString("Language", info.language);
    }
    tokens.push_back(std::move(info));
  }
  return tokens;
}

std::string DefaultTokenName(const std::vector<TokenInfo>& tokens) {
  for (const TokenInfo& token : tokens) {
    if (reg::NamesEqual(token.vendor, snv::VoiceTokenLayout::Vendor)) return token.name;
  }
  return {};
}

}  // namespace sonvel
