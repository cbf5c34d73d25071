/*
 * Fills an exception dictionary from tab-separated UTF-8 text. ReadUserDictionary reads the whole
 * file and hands it to ReadUserDictionaryText, which walks the lines and passes those with content
 * to AddLine. AddLine splits and checks the fields, converts word and part of speech to the
 * engine's 8-bit text, and calls Add only when every check has passed. Its result is the reason
 * for a refusal, which goes to the trace while reading continues.
 */
#include "engine/text/UserDictionary.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "engine/framework/Trace.h"
#include "engine/text/MarkedCodes.h"
#include "platform/file/FilePath.h"
#include "platform/text/CodePage.h"

namespace snv {

namespace {

// One UTF-8 character from `at`; nothing for a malformed sequence.
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& at) {
  // The caller must make sure that `at` lies inside the text. After a failure `at` may stand in
  // the middle of a sequence, so reading cannot simply go on from there.
  const auto lead = static_cast<uint8_t>(text[at++]);
  if (lead < 0x80) return lead;
  // The number of continuation bytes, or -1 for a byte from 0x80 to 0xBF, which cannot lead a
  // sequence.
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || lead > 0xF4) return std::nullopt;
  // The shift leaves the payload bits of the lead byte. For C3 A9 one byte follows, the mask is
  // 0x1F and the value 3; the loop then makes 3 << 6 | 0x29 = 0xE9.
  char32_t value = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (at >= text.size() || (static_cast<uint8_t>(text[at]) & 0xC0) != 0x80) return std::nullopt;
    value = value << 6 | (static_cast<uint8_t>(text[at++]) & 0x3F);
  }
  return value;
}

// UTF-8 to the engine's 8-bit text, in the code page SAPI's text arrives in.
std::optional<std::string> EngineText(std::string_view utf8) {
  std::string out;
  for (size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> c = NextCodePoint(utf8, at);
    // A larger value does not fit the single 16-bit WCHAR converted below.
    if (!c || *c > 0xFFFF) return std::nullopt;
    const auto wide = static_cast<WCHAR>(*c);
    char byte = '?';
    platform::AnsiFromWide(&wide, 1, &byte);
    // "?" is what an unmappable character turns into, so it is accepted only when the source
    // really has a "?".
    if (byte == '?' && *c != '?') return std::nullopt;
    out += byte;
  }
  return out;
}

// "\r" is included so that lines ending in "\r\n" work; the tab is not, because it separates
// fields.
bool IsBlank(char c) { return c == ' ' || c == '\r'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// One field more than there are tabs: "a\tb\t" gives three, the last one empty, which AddLine
// takes as no part of speech.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(Trimmed(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start)));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// Why the line cannot be taken; nullptr when it was added.
const char* AddLine(std::string_view line, ExceptionDictionary& dictionary) {
  const std::vector<std::string_view> fields = Fields(line);
  if (fields.size() < 2 || fields.size() > 3) return "expected word, transcription and part of speech separated by tabs";
  if (fields[0].empty()) return "the word is empty";
  const std::optional<std::string> word = EngineText(fields[0]);
  if (!word) return "the word is not UTF-8 text of the engine's code page";
  const std::string transcription(fields[1]);
  // The items are not kept; the conversion only proves that the text can be read as SAMPA.
  if (transcription.empty() || !SampaTextToItems(transcription)) return "the transcription is not SAMPA";
  const std::optional<std::string> partOfSpeech = EngineText(fields.size() == 3 ? fields[2] : std::string_view());
  if (!partOfSpeech) return "the part of speech is not UTF-8 text of the engine's code page";
  // Sizes are checked after conversion, so they count engine bytes rather than UTF-8 bytes.
  if (partOfSpeech->size() > ExceptionDictionary::PartOfSpeechSize) return "the part of speech has more than four characters";
  if (word->size() > ExceptionDictionary::MaxTextLength || transcription.size() > ExceptionDictionary::MaxTextLength)
    return "the word or the transcription is longer than 255 bytes";
  // The first entry for a word wins; a repeated one is refused.
  if (dictionary.Find(word->data(), word->size()) >= 0) return "the word is given on an earlier line";
  if (!dictionary.Add(*word, transcription, *partOfSpeech)) return "the entry cannot be stored";
  return nullptr;
}

}  // namespace

size_t ReadUserDictionaryText(std::string_view text, ExceptionDictionary& dictionary) {
  // A byte order mark would otherwise become part of the first word, or hide a leading "#".
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  size_t added = 0;
  int number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Counted before any line is skipped, so the number in the trace matches the file.
    ++number;
    const std::string_view content = Trimmed(line);
    if (content.empty() || content.front() == '#') continue;
    // AddLine gets the untrimmed line, since Fields trims each field itself.
    if (const char* fault = AddLine(line, dictionary))
      Trace(TraceModules, TraceLevelUnits, "", "%s line %d: %s; skipped\n", UserDictionaryName, number, fault);
    else
      ++added;
  }
  return added;
}

size_t ReadUserDictionary(const std::string& directory, ExceptionDictionary& dictionary) {
  // Without this check an empty directory would make the path "/user.dic", in the root.
  if (directory.empty()) return 0;
  const std::string path = directory + "/" + UserDictionaryName;
  std::FILE* file = platform::OpenFile(path, "rb");
  // Having no user dictionary is a normal case and leaves no trace message.
  if (file == nullptr) return 0;
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  const size_t added = ReadUserDictionaryText(text, dictionary);
  Trace(TraceModules, TraceLevelDecisions, "", "%s: %zu entries\n", path.c_str(), added);
  return added;
}

}  // namespace snv
