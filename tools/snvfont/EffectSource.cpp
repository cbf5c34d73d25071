#include "tools/snvfont/EffectSource.h"

#include <algorithm>

#include "engine/signal/effects/EffectKind.h"
#include "engine/signal/effects/EffectText.h"
#include "tools/snvfont/RuleCharset.h"

namespace snvfont {

namespace {

using snv::fx::IsBlank;

// Returns a view into the caller's bytes, not a copy, so the text behind it must stay alive. A
// text of blanks alone becomes empty.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string KnownKeys() {
  std::string keys;
  for (const snv::EffectKind* kind : snv::EffectKinds()) keys += (keys.empty() ? "" : ", ") + std::string(kind->key);
  return keys;
}

std::string ValueNames(const snv::EffectKind& kind) {
  std::string names;
  for (std::string_view name : kind.values) names += (names.empty() ? "" : ", ") + std::string(name);
  return names;
}

// Reads an effect text as the engine does and refuses what it would pass
// over. Positions are offsets into the text.
class EffectChecker {
 public:
  EffectChecker(std::string_view text, const std::vector<int>& lineOf) : text_(text), lineOf_(lineOf) {}

  void Check() {
    // Must come first: it guarantees that text_[0] on the next line exists.
    if (Trim(text_).empty()) Fail(0, "an effect text is empty");
    if (text_[0] == snv::fx::SettingsMark) {
      CheckSettings();
    } else {
      CheckDefinition();
    }
  }

 private:
  [[noreturn]] void Fail(size_t at, const std::string& message) const {
    int line = lineOf_.empty() ? 1 : lineOf_[std::min(at, lineOf_.size() - 1)];
    throw CompileError(line, message);
  }

  void CheckSettings() {
    size_t start = 0;
    while (start < text_.size()) {
      size_t end = text_.find(';', start);
      if (end == std::string_view::npos) Fail(start, "a setting is not ended by ';'");
      CheckSetting(start, Trim(text_.substr(start, end - start)));
      // Steps over the ';' and the blanks after it, so blanks behind the last setting are not
      // taken for a setting without its ';'.
      start = end + 1;
      while (start < text_.size() && IsBlank(text_[start])) ++start;
    }
  }

  void CheckSetting(size_t at, std::string_view setting) {
    size_t equals = setting.find('=');
    // An '=' at index 1, as in "$=1", would leave the name empty, hence equals < 2.
    if (setting.empty() || setting[0] != snv::fx::SettingsMark || equals == std::string_view::npos || equals < 2)
      Fail(at, "a setting is '$' name '=' value, not '" + std::string(setting) + "'");
    std::string_view name = setting.substr(1, equals - 1);
    std::string_view value = Trim(setting.substr(equals + 1));
    // FX and the effect keys are switches here and take just 0 or 1; a setting of another name
    // takes a number.
    if (name == "FX" || snv::EffectKindOf(name) != nullptr) {
      if (value != "0" && value != "1") Fail(at, "'$" + std::string(name) + "=' switches with 0 or 1");
    } else if (!snv::fx::IsWholeNumber(value)) {
      Fail(at, "'" + std::string(value) + "' is not a number");
    }
  }

  // The order matters: WorkingText fills raw_, which Raw needs to place faults, and working_ must
  // be set before CheckItem cuts its views from it.
  void CheckDefinition() {
    CheckGroupsAndComments();
    working_ = snv::fx::WorkingText(text_, &raw_);
    std::string_view working = working_;
    std::string_view trimmed = Trim(working);
    if (!trimmed.empty() && trimmed.back() != ';') Fail(text_.size() - 1, "the last item is not ended by ';'");
    for (const snv::fx::EffectItem& item : snv::fx::ReadItems(working)) CheckItem(item);
  }

  void CheckGroupsAndComments() const {
    for (size_t i = 0; i < text_.size(); ++i) {
      if (text_[i] == '{') {
        size_t colon = text_.find(':', i + 1);
        if (colon == std::string_view::npos) Fail(i, "a group needs ':' after its name");
        // Jumping to the ':' keeps a '(' inside a group name from opening a comment; the jump to
        // ')' below likewise passes over a '{' inside a comment.
        i = colon;
      } else if (text_[i] == '(') {
        size_t close = text_.find(')', i + 1);
        if (close == std::string_view::npos) Fail(i, "a comment is not closed with ')'");
        i = close;
      }
    }
  }

  // Turns a position in the working text into an offset in text_, which Fail then turns into a
  // source line.
  size_t Raw(size_t working) const { return raw_.empty() ? 0 : raw_[std::min(working, raw_.size() - 1)]; }

  void CheckItem(const snv::fx::EffectItem& item) {
    std::string_view working = working_;
    std::string_view whole = Trim(working.substr(item.start, item.end - item.start));
    if (whole.empty()) return;
    size_t at = Raw(item.start);
    std::string_view key = Trim(working.substr(item.start, item.keyEnd - item.start));
    std::string_view rest = working.substr(item.keyEnd, item.end - item.keyEnd);
    if (key == "$FX") {
      if (Trim(rest) != "=0" && Trim(rest) != "=1") Fail(at, "'$FX=' switches with 0 or 1");
      return;
    }
    const snv::EffectKind* kind = snv::EffectKindOf(key);
    if (kind == nullptr) Fail(at, "unknown effect key '" + std::string(key) + "' (the keys are " + KnownKeys() + ")");
    if (!rest.empty() && rest[0] == '=') {
      size_t colon = rest.find(':');
      // For "=1:5" the colon is at 2, so one character, "1", is the flag and rest becomes ":5".
      // Without a colon the flag runs to the end and no values remain.
      std::string_view flag = Trim(rest.substr(1, colon == std::string_view::npos ? std::string_view::npos : colon - 1));
      if (flag != "0" && flag != "1") Fail(at, "the flag after '" + std::string(key) + "=' is 0 or 1");
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon);
    }
    // A key alone, or with just its flag, is complete without values.
    if (Trim(rest).empty()) return;
    if (rest[0] != ':') Fail(at, "':' comes before the values of '" + std::string(key) + "'");
    CheckValues(*kind, rest.substr(1), at);
  }

  void CheckValues(const snv::EffectKind& kind, std::string_view values, size_t at) const {
    // Values are one more than the commas: "20,0.5" counts 2. Fewer than the effect has are
    // accepted, more are refused, which also keeps kind.values[n] in CheckValue within bounds.
    size_t count = std::count(values.begin(), values.end(), ',') + 1;
    if (count > kind.values.size()) {
      Fail(at, std::string(kind.name) + " takes " + std::to_string(kind.values.size()) + " values (" +
                   ValueNames(kind) + "), not " + std::to_string(count));
    }
    size_t start = 0;
    for (size_t n = 0; n < count; ++n) {
      size_t end = std::min(values.find(',', start), values.size());
      CheckValue(kind, n, Trim(values.substr(start, end - start)), at);
      // After the last value start lies one past the end of values, but the loop stops by count
      // before substr could use it.
      start = end + 1;
    }
  }

  void CheckValue(const snv::EffectKind& kind, size_t n, std::string_view value, size_t at) const {
    std::string which = std::string(kind.name) + " " + std::string(kind.values[n]);
    if (!value.empty() && value[0] == snv::fx::SettingsMark) {
      size_t equals = value.find('=');
      // For "$Pre=20" the '=' is at 4 and the name is the 3 characters "Pre". Without '=' the
      // length is 0, so the label is refused as nameless.
      std::string_view name = value.substr(1, equals == std::string_view::npos ? 0 : equals - 1);
      if (equals == std::string_view::npos || name.empty() ||
          name.find_first_of("$:;,(){} \t") != std::string_view::npos) {
        Fail(at, "the label of the " + which + " is '$' name '=', not '" + std::string(value) + "'");
      }
      value = Trim(value.substr(equals + 1));
    }
    if (!snv::fx::IsWholeNumber(value)) Fail(at, "the " + which + " '" + std::string(value) + "' is not a number");
  }

  std::string_view text_;
  // A reference, not a copy: the vector must outlive the checker, which CheckEffectText ensures by
  // using the checker within one expression.
  const std::vector<int>& lineOf_;
  std::string working_;
  std::vector<size_t> raw_;
};

// Lines are broken after each item, around groups, and nowhere a blank
// would be lost at the start or end of a line.
class EffectLayout {
 public:
  explicit EffectLayout(std::string_view text) : text_(text) {}

  std::string Lines() {
    for (size_t i = 0; i < text_.size(); ++i) Take(i);
    EndLine(text_.size());
    if (!out_.empty()) out_.pop_back();
    return out_;
  }

 private:
  void Take(size_t i) {
    char c = text_[i];
    // Comments and group names are copied as they stand, so a ';' or '}' inside them neither
    // breaks a line nor changes the depth.
    if (inComment_ || inGroupName_) {
      Add(c);
      if (inComment_ && c == ')') inComment_ = false;
      if (inGroupName_ && c == ':') {
        inGroupName_ = false;
        EndLine(i + 1);
        ++depth_;
      }
      return;
    }
    // The brace goes on its own line at the outer depth where blanks allow: "{Hall:RV=1;}" becomes
    // "{Hall:", an indented "RV=1;" and "}". The depth stops at 0 because a negative one would
    // become a huge indent in EndLine.
    if (c == '}') {
      EndLine(i);
      depth_ = std::max(depth_ - 1, 0);
      Add(c);
      EndLine(i + 1);
      return;
    }
    Add(c);
    if (c == '(') inComment_ = true;
    if (c == '{') inGroupName_ = true;
    if (c == ';') EndLine(i + 1);
  }

  void Add(char c) {
    // The indent is fixed by a line's first character, so later changes of depth_ leave the line
    // as it began.
    if (line_.empty()) lineDepth_ = depth_;
    line_ += c;
  }

  // A break is skipped when a blank stands on either side, since CompileEffectSource would trim it
  // away; the line then simply grows, and "GA=1; RV=1;" stays whole.
  void EndLine(size_t next) {
    if (line_.empty() || IsBlank(line_.back())) return;
    if (next < text_.size() && IsBlank(text_[next])) return;
    out_ += std::string(2 * static_cast<size_t>(lineDepth_), ' ') + Cp1252ToSource(line_) + "\n";
    line_.clear();
  }

  std::string_view text_;
  std::string out_;
  std::string line_;
  int depth_ = 0;
  int lineDepth_ = 0;
  bool inComment_ = false;
  bool inGroupName_ = false;
};

}  // namespace

void CheckEffectText(std::string_view text, const std::vector<int>& lineOf) { EffectChecker(text, lineOf).Check(); }

std::vector<uint8_t> CompileEffectSource(const std::string& source) {
  std::string text;
  std::vector<int> lineOf;
  int number = 0;
  // The <= lets an empty source pass through as one empty line; after the last line start is size
  // + 1 and ends the loop.
  for (size_t start = 0; start <= source.size();) {
    size_t end = std::min(source.find('\n', start), source.size());
    std::string_view line(source.data() + start, end - start);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string error;
    std::optional<std::string> bytes = SourceToCp1252(Trim(line), error);
    if (!bytes) throw CompileError(number, error);
    text += *bytes;
    // One entry per converted byte, not per source character, keeps lineOf as long as text, so an
    // offset in text can index it directly.
    lineOf.insert(lineOf.end(), bytes->size(), number);
    start = end + 1;
  }
  if (text.find('\0') != std::string::npos) throw CompileError(lineOf[text.find('\0')], "a NUL would end the text");
  CheckEffectText(text, lineOf);
  std::vector<uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  return data;
}

std::optional<std::string> DecompileEffectText(const std::vector<uint8_t>& data) {
  if (data.size() < 2 || data.back() != 0) return std::nullopt;
  std::string text(data.begin(), data.end() - 1);
  // The compiler refuses an inner NUL, so such data could not be built back from source.
  if (text.find('\0') != std::string::npos) return std::nullopt;
  try {
    CheckEffectText(text, {});
  } catch (const CompileError&) {
    return std::nullopt;
  }
  return EffectLayout(text).Lines();
}

PayloadCompiler EffectSourceCompiler() {
  PayloadCompiler compiler;
  compiler.name = "effect";
  compiler.contexts.push_back({snv::MakeChunkId("DATA"), snv::MakeChunkId("AUFX")});
  compiler.compile = CompileEffectSource;
  compiler.decompile = DecompileEffectText;
  return compiler;
}

}  // namespace snvfont
