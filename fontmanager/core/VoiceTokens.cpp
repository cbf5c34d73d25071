/*
 * Lists, deletes and writes voice tokens through one shared registry key, which Open or
 * OpenExisting has to open first. The vendor value below a token decides whether it is ours, and
 * both deleting and overwriting depend on that check.
 */
#include "fontmanager/core/VoiceTokens.h"

#include "engine/sapi/EngineIds.h"
#include "engine/sapi/VoiceTokenLayout.h"
#include "platform/com/Guid.h"
#include "platform/registry/RegTree.h"

namespace fontmanager {

namespace reg = platform::registry;
using snv::VoiceTokenLayout;

long VoiceTokens::Open() { return tokens_.Create(reg::Root::LocalMachine, VoiceTokenLayout::TokensKeyPath); }

long VoiceTokens::OpenExisting() { return tokens_.Open(reg::Root::LocalMachine, VoiceTokenLayout::TokensKeyPath); }

std::vector<std::string> VoiceTokens::TokenNames() const {
  std::vector<std::string> names;
  std::string name;
  for (uint32_t i = 0; tokens_.EnumKeys(i, name) == reg::kSuccess; ++i) names.push_back(name);
  return names;
}

// A token that lacks the attributes key or the vendor value counts as foreign, so DeleteOwnTokens
// leaves it alone.
bool VoiceTokens::IsOwnToken(const std::string& name) const {
  reg::Key token, attributes;
  std::string vendor;
  return tokens_.OpenSubkey(name, token) == reg::kSuccess &&
         token.OpenSubkey(VoiceTokenLayout::AttributesKey, attributes) == reg::kSuccess &&
         attributes.QueryString(VoiceTokenLayout::VendorValue, vendor) == reg::kSuccess &&
         reg::NamesEqual(vendor, VoiceTokenLayout::Vendor);
}

std::vector<std::string> VoiceTokens::OwnTokenNames() const {
  std::vector<std::string> own;
  std::string name;
  for (uint32_t i = 0; tokens_.EnumKeys(i, name) == reg::kSuccess; ++i) {
    if (IsOwnToken(name)) own.push_back(name);
  }
  return own;
}

std::vector<std::string> VoiceTokens::DeleteOwnTokens() {
  std::vector<std::string> failed;
  // Listed first: deleting while enumerating would skip keys.
  for (const std::string& name : OwnTokenNames()) {
    if (tokens_.DeleteSubtree(name) != reg::kSuccess) failed.push_back(name);
  }
  return failed;
}

long VoiceTokens::WriteToken(const std::string& name, const std::string& gender, const std::string& age) {
  // A backslash would make a key below another key.
  if (name.empty() || name.find('\\') != std::string::npos) return reg::kInvalidParameter;
  reg::Key existing;
  // A free name passes, and so does an own token, whose values are then overwritten.
  if (tokens_.OpenSubkey(name, existing) == reg::kSuccess && !IsOwnToken(name)) return reg::kAccessDenied;
  // The probe's handle is given up because the key may be deleted further down.
  existing.Close();
  const std::string classIdText = platform::GuidToString(snv::CLSID_SonvelTTSEngine);
  reg::Key token, attributes;
  long result = tokens_.CreateSubkey(name, token);
  if (result == reg::kSuccess) result = token.CreateSubkey(VoiceTokenLayout::AttributesKey, attributes);
  for (const snv::VoiceTokenValue& value : snv::VoiceTokenValues(name, classIdText, gender, age)) {
    // The first failure ends the writing and stays in the result; if a key could not be created,
    // no value is tried.
    if (result != reg::kSuccess) break;
    reg::Key& key = *value.key == '\0' ? token : attributes;  // the layout's only subkey
    result = key.SetString(value.name, value.data);
  }
  // An open token means that the key exists, perhaps half filled. Our handles are closed before it
  // is deleted, and the caller gets the error that stopped the writing, not the outcome of the
  // deletion.
  if (result != reg::kSuccess && token.IsOpen()) {
    token.Close();
    attributes.Close();
    tokens_.DeleteSubtree(name);
  }
  return result;
}

}  // namespace fontmanager
