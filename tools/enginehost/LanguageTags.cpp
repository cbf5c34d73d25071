/*
 * Maps language tags to Windows language identifiers and back through one fixed table, searched
 * from the front. A tag is first put in lower case with hyphens, so "de_CH" is found as "de-ch"
 * and gives 0x0807. The way back takes the first entry with the identifier, so a bare tag has to
 * stand ahead of its regional forms: 0x0409 gives "en", not "en-us".
 */
#include "tools/enginehost/LanguageTags.h"

#include <cctype>
#include <string>

namespace sonvel {

namespace {

struct Language {
  const char* tag;
  LANGID id;
};

// The first entry of each language is its bare tag.
constexpr Language kLanguages[] = {
    {"de", 0x0407},    {"de-de", 0x0407}, {"de-ch", 0x0807}, {"de-at", 0x0C07}, {"de-lu", 0x1007},
    {"de-li", 0x1407}, {"en", 0x0409},    {"en-us", 0x0409}, {"en-gb", 0x0809}, {"fr", 0x040C},
    {"fr-fr", 0x040C}, {"it", 0x0410},    {"it-it", 0x0410}, {"es", 0x0C0A},    {"es-es", 0x0C0A},
    {"nl", 0x0413},    {"nl-nl", 0x0413}, {"cs", 0x0405},    {"cs-cz", 0x0405}, {"pl", 0x0415},
    {"pl-pl", 0x0415},
};

std::string Normalised(std::string_view tag) {
  std::string out;
  // The cast matters: std::tolower is undefined for negative values other than EOF, which a signed
  // char can hold.
  for (char c : tag) out += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<LANGID> LanguageIdOfTag(std::string_view tag) {
  std::string wanted = Normalised(tag);
  for (const Language& language : kLanguages) {
    if (wanted == language.tag) return language.id;
  }
  return std::nullopt;
}

const char* LanguageTagOfId(LANGID id) {
  // Every German identifier has primary language 7.
  if ((id & 0x3FF) == 0x07) return "de";
  for (const Language& language : kLanguages) {
    if (language.id == id) return language.tag;
  }
  return "";
}

}  // namespace sonvel
