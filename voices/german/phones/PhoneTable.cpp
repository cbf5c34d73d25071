/*
 * Reads the phone table from text and answers lookups by eSpeak name and by engine code; it also
 * splits transcriptions into words and phoneme names. Parsing checks each entry, appends it to one
 * vector and records its position in two maps, one by name and one by code. The lookups go through
 * these maps and return pointers into that vector, which stay good while the table lives and is
 * not changed.
 */
#include "voices/german/phones/PhoneTable.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/framework/Phonemes.h"

namespace german {

namespace {

struct ClassName {
  PhoneClass phoneClass;
  const char* name;
};

// Serves both directions of the name lookup, so a new PhoneClass needs a row here; without one it
// cannot be read from a table and prints as "none".
constexpr ClassName ClassNames[] = {
    {PhoneClass::Vowel, "vowel"},         {PhoneClass::Schwa, "schwa"},   {PhoneClass::Diphthong, "diphthong"},
    {PhoneClass::NasalVowel, "nasalvowel"}, {PhoneClass::Nasal, "nasal"}, {PhoneClass::Liquid, "liquid"},
    {PhoneClass::Glide, "glide"},         {PhoneClass::Stop, "stop"},     {PhoneClass::Affricate, "affricate"},
    {PhoneClass::Fricative, "fricative"}, {PhoneClass::Glottal, "glottal"}, {PhoneClass::Pause, "pause"},
    {PhoneClass::None, "none"},
};

[[noreturn]] void Fail(const std::string& origin, int line, const std::string& what) {
  throw std::runtime_error(origin + ":" + std::to_string(line) + ": " + what);
}

// The SAMPA text as one engine code and a length flag.
bool SampaToPhone(const std::string& sampa, uint8_t& code, bool& isLong) {
  std::string phone = sampa;
  // A lone ":" is not taken as a length mark, since nothing would be left to look up. "a:" becomes
  // "a" with isLong set.
  isLong = phone.size() > 1 && phone.back() == ':';
  if (isLong) phone.pop_back();
  auto codes = snv::SampaToCodes(phone);
  // Text that stands for several codes is refused as well, because an entry holds exactly one.
  if (!codes || codes->size() != 1) return false;
  code = (*codes)[0];
  return true;
}

}  // namespace

std::optional<PhoneClass> PhoneClassByName(std::string_view name) {
  for (const ClassName& entry : ClassNames)
    if (name == entry.name) return entry.phoneClass;
  return std::nullopt;
}

const char* PhoneClassName(PhoneClass phoneClass) {
  for (const ClassName& entry : ClassNames)
    if (entry.phoneClass == phoneClass) return entry.name;
  return "none";
}

bool IsVowelClass(PhoneClass c) {
  return c == PhoneClass::Vowel || c == PhoneClass::Schwa || c == PhoneClass::Diphthong ||
         c == PhoneClass::NasalVowel;
}

bool IsSonorantClass(PhoneClass c) {
  return c == PhoneClass::Nasal || c == PhoneClass::Liquid || c == PhoneClass::Glide;
}

bool HasClosure(PhoneClass c) {
  return c == PhoneClass::Stop || c == PhoneClass::Affricate || c == PhoneClass::Glottal;
}

PhoneTable PhoneTable::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open the phone table");
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path);
}

// Fields are split at white space, and text after the third one is ignored. The first fault
// throws, so a table that is returned has passed the checks on every line.
PhoneTable PhoneTable::Parse(std::string_view text, const std::string& origin) {
  PhoneTable table;
  std::istringstream lines{std::string(text)};
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string espeak, sampa, className;
    // A line of nothing but blanks is skipped like an empty one.
    if (!(fields >> espeak)) continue;
    if (!(fields >> sampa >> className)) Fail(origin, lineNumber, "want: name, SAMPA, class");
    auto phoneClass = PhoneClassByName(className);
    if (!phoneClass) Fail(origin, lineNumber, "unknown class \"" + className + "\"");
    PhoneEntry entry{espeak, sampa, 0, false, *phoneClass};
    if (*phoneClass == PhoneClass::None) {
      // Such an entry keeps code 0 and isLong false from its construction above.
      if (sampa != "-") Fail(origin, lineNumber, "a phoneme of class none has \"-\" as its SAMPA text");
    } else if (!SampaToPhone(sampa, entry.code, entry.isLong)) {
      Fail(origin, lineNumber, "\"" + sampa + "\" is not one phone of the code table");
    }
    if (table.byName_.count(espeak)) Fail(origin, lineNumber, "\"" + espeak + "\" is listed twice");
    // The map holds the position the entry is about to take, so this must come before push_back.
    // Positions stay right when the vector grows, where pointers would not.
    table.byName_.emplace(espeak, table.entries_.size());
    // emplace leaves an existing key alone, so the first entry listed for a code stays its
    // representative. With "a" and then "a:" on one code, the short form is kept. Entries of code
    // 0 get no representative.
    if (entry.code != 0) table.representative_.emplace(entry.code, table.entries_.size());
    table.entries_.push_back(std::move(entry));
  }
  if (table.entries_.empty()) throw std::runtime_error(origin + ": the phone table is empty");
  return table;
}

const PhoneEntry* PhoneTable::Find(std::string_view espeak) const {
  auto it = byName_.find(espeak);
  return it == byName_.end() ? nullptr : &entries_[it->second];
}

const PhoneEntry* PhoneTable::Representative(uint8_t code) const {
  auto it = representative_.find(code);
  return it == representative_.end() ? nullptr : &entries_[it->second];
}

std::vector<uint8_t> PhoneTable::Codes() const {
  std::vector<uint8_t> codes;
  // The map is ordered by code, which gives the ascending order.
  for (const auto& [code, index] : representative_) codes.push_back(code);
  return codes;
}

PhoneClass PhoneTable::ClassOf(uint8_t code) const {
  const PhoneEntry* entry = Representative(code);
  return entry ? entry->phoneClass : PhoneClass::None;
}

// Walks the text once, counting the blanks before each name. "h 'a  n" gives two words: h and a
// with stress 1, then n. Text without names gives no words at all.
std::vector<TranscribedWord> SplitTranscription(std::string_view text) {
  std::vector<TranscribedWord> words(1);
  size_t at = 0;
  int blanks = 0;
  while (at < text.size()) {
    // A newline counts as one blank, so on its own it does not end a word.
    if (text[at] == ' ' || text[at] == '\n') {
      ++blanks;
      ++at;
      continue;
    }
    // The second test keeps leading blanks from opening an empty word.
    if (blanks >= 2 && !words.back().empty()) words.emplace_back();
    blanks = 0;
    size_t end = at;
    while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
    std::string_view name = text.substr(at, end - at);
    int stress = 0;
    while (!name.empty() && (name[0] == '\'' || name[0] == ',')) {
      // With several marks before a name, the last one counts.
      stress = name[0] == '\'' ? 1 : 2;
      name.remove_prefix(1);
    }
    // A token of stress marks alone is dropped, and its stress does not pass to the next name.
    if (!name.empty()) words.back().push_back({std::string(name), stress});
    at = end;
  }
  // The vector starts with one empty word, which is still there when no name was found.
  if (words.back().empty()) words.pop_back();
  return words;
}

bool HasLanguageSwitch(std::string_view text) { return text.find('(') != std::string_view::npos; }

}  // namespace german
