/*
 * Builds the list of voices on offer, formats it as a protocol reply and picks one voice for a
 * request. Registry tokens go in first and catalogue names after them, and that order decides
 * later: ChooseVoice takes the first match and falls back to the front of the list. A voice type
 * turns into a request without a name, so gender and age alone decide it.
 */
#include "tools/sd_sonvel/ModuleVoices.h"

#include <cstdlib>

#include "platform/registry/RegTree.h"
#include "tools/enginehost/Catalogue.h"
#include "tools/enginehost/LanguageTags.h"
#include "tools/enginehost/Voices.h"

namespace sonvel::module {

namespace reg = platform::registry;

namespace {

constexpr const char* kVendor = "Tervane";

std::string LanguageOfToken(const std::string& language) {
  char* end = nullptr;
  unsigned long id = std::strtoul(language.c_str(), &end, 16);
  // The whole text must be one hexadecimal number of at most 16 bits: "407" gives 0x0407, while
  // "407;9" stops at the semicolon and falls back to "de".
  if (language.empty() || *end != '\0' || id > 0xFFFF) return "de";
  std::string tag = LanguageTagOfId(static_cast<LANGID>(id));
  return tag.empty() ? "de" : tag;
}

bool HasVoice(const std::vector<ModuleVoice>& voices, const std::string& name) {
  for (const ModuleVoice& voice : voices) {
    if (voice.name == name) return true;
  }
  return false;
}

// The list's one-line fields: a tab or line break would split them.
std::string Field(const std::string& text) {
  std::string field = text;
  for (char& c : field) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return field;
}

}  // namespace

std::vector<ModuleVoice> AvailableVoices(const std::string& engineLibrary) {
  std::vector<ModuleVoice> voices;
  for (const TokenInfo& token : ListTokens()) {
    if (!reg::NamesEqual(token.vendor, kVendor)) continue;
    voices.push_back({token.name, LanguageOfToken(token.language), token.gender, token.age});
  }
  for (const CatalogueVoice& voice : ReadCatalogue(EngineDataDirectory(engineLibrary)).voices) {
    // Such an entry has no gender or age, so it is found by name or as the front of the list. The
    // name check is exact: a name differing in case is listed too.
    if (!voice.name.empty() && !HasVoice(voices, voice.name)) voices.push_back({voice.name, "de", "", ""});
  }
  return voices;
}

std::string VoiceListReply(const std::vector<ModuleVoice>& voices) {
  std::string reply;
  for (const ModuleVoice& voice : voices) reply += "200-" + Field(voice.name) + "\t" + voice.language + "\tnone\n";
  return reply + "200 OK VOICE LIST SENT\n";
}

std::string ChooseVoice(const VoiceRequest& request, const std::vector<ModuleVoice>& voices) {
  if (voices.empty()) return {};
  if (!request.name.empty()) {
    for (const ModuleVoice& voice : voices) {
      if (voice.name == request.name) return voice.name;
    }
    for (const ModuleVoice& voice : voices) {
      if (reg::NamesEqual(voice.name, request.name)) return voice.name;
    }
  }
  if (!request.gender.empty()) {
    // The conditions are relaxed step by step: Female and Child without a common match gives the
    // first Female, and without a Female the first Child.
    if (!request.age.empty()) {
      for (const ModuleVoice& voice : voices) {
        if (reg::NamesEqual(voice.gender, request.gender) && reg::NamesEqual(voice.age, request.age))
          return voice.name;
      }
    }
    for (const ModuleVoice& voice : voices) {
      if (reg::NamesEqual(voice.gender, request.gender)) return voice.name;
    }
  }
  if (!request.age.empty()) {
    for (const ModuleVoice& voice : voices) {
      if (reg::NamesEqual(voice.age, request.age)) return voice.name;
    }
  }
  return voices.front().name;
}

VoiceRequest VoiceTypeRequest(const std::string& voiceType) {
  VoiceRequest request;
  // The number is dropped, so "male1" and "male3" ask for the same. An unknown type leaves the
  // request empty, which selects the first voice.
  if (voiceType.starts_with("male")) request.gender = "Male";
  if (voiceType.starts_with("female")) request.gender = "Female";
  if (voiceType == "child_male") request = {"", "Male", "Child"};
  if (voiceType == "child_female") request = {"", "Female", "Child"};
  return request;
}

}  // namespace sonvel::module
