/*
 * Turns a rule text into three rule lists and matches their patterns from the first character of a
 * NUL-terminated subject. Compile has to fill the lists before MatchLongest or MatchCascade finds
 * anything. Both matching calls clear the last results, then let one PatternMatcher interpret the
 * pattern text directly: Element runs a construct, and the Skip functions find where it ends. The
 * shared State holds lists, registers, lexicon answers and results, which stay readable until the
 * next match. FirstCharClasses works apart from matching and derives from a pattern the mask that
 * lets a rule be passed over by its first character.
 */
#include "engine/text/RuleEngine.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/framework/Base.h"

namespace snv {

namespace {

// Rules are separated by this byte, not by newlines; a newline inside a rule line counts as a
// blank before the pattern.
constexpr uint8_t LineEnd = 0xFF;
// The operators are char constants so that they compare equal to pattern characters whether char
// is signed or not.
constexpr char StartAnchor = '\xA7';
constexpr char StepBack = '\xAB';
constexpr char Skip = '\xBB';
constexpr size_t MaxNameLength = 127;
constexpr int ScanPositions = 32;
// Rule texts come from users' fonts: a reference cycle or a pattern that
// explodes combinatorially must end, so nesting and the work of one call
// are bounded.
constexpr int MaxDepth = 1000;
// Each element run costs one unit. The budget belongs to a PatternMatcher, so all rules tried in
// one call draw on it together.
constexpr long MatchBudget = 1000000;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return c == '_' || IsAsciiLetter(c) || IsDigitChar(c); }
bool IsPatternBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Any closer ends any sequence, whatever opened it. At the top level a stray closer therefore ends
// the pattern, and what stands before it is the whole match.
bool IsCloser(char c) { return c == '>' || c == ']' || c == '|' || c == '}'; }

// A decimal number with an optional "-", saturated to 32 bits. Returns the
// position after it; digits tells whether any digit was read.
const char* ParseNumber(const char* p, int64_t& value, bool& digits) {
  bool negative = false;
  const char* q = p;
  if (*q == '-') {
    negative = true;
    ++q;
  }
  value = 0;
  digits = false;
  while (IsDigitChar(*q)) {
    digits = true;
    // Digits stop counting once the value reaches 2 to the 31st, so the product fits 64 bits.
    // "99999999999" grows to 9999999999, takes no further digit and is cut to 2147483647 below.
    if (value < 0x80000000LL) value = value * 10 + (*q - '0');
    ++q;
  }
  if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
  if (negative) value = -value;
  // A lone "-" is not a number: the position stays before it and value is 0.
  return digits ? q : p;
}

// A quoted text; a quote followed by two quotes stands for a final quote of
// the text, so the text is always one stretch of the pattern. closed is
// false when the text runs to the end of the pattern.
const char* ParseLiteral(const char* p, std::string_view& text, bool& closed) {
  const char* q = p + 1;
  while (*q != '\0' && *q != '\'') ++q;
  closed = *q == '\'';
  if (!closed) {
    text = std::string_view(p + 1, static_cast<size_t>(q - p - 1));
    return q;
  }
  // The pattern 'a''' gives the text a' because the stretch is one character longer and includes
  // the first of the three quotes. Likewise '''' gives a single quote. Reading q[2] is in bounds
  // because q[1] was found not to be the NUL.
  if (q[1] == '\'' && q[2] == '\'') {
    text = std::string_view(p + 1, static_cast<size_t>(q - p));
    return q + 3;
  }
  text = std::string_view(p + 1, static_cast<size_t>(q - p - 1));
  return q + 1;
}

const char* SkipLiteral(const char* p) {
  std::string_view text;
  bool closed = false;
  return ParseLiteral(p, text, closed);
}

// The end of a count or value part: at its ")" or at the ";"
// that starts a value part.
const char* SkipCount(const char* p) {
  while (*p != '\0' && *p != ')' && *p != ';') ++p;
  return p;
}

// Whether n satisfies one of the "|"-separated alternatives starting at p.
// An empty list holds for every n.
bool CountHolds(const char* p, int64_t n) {
  // Tells an empty list, which holds, from a list whose alternatives all failed. With "2..4|7" and
  // n = 7 the range fails, the scan moves past the "|", and 7 equals 7. "..3" means at most 3 and
  // "2.." at least 2.
  bool any = false;
  while (true) {
    while (IsPatternBlank(*p)) ++p;
    if (*p == '\0' || *p == ')' || *p == ';') return !any;
    any = true;
    int64_t low = 0, high = 0;
    bool hasLow = false, hasHigh = false, range = false;
    p = ParseNumber(p, low, hasLow);
    if (p[0] == '.' && p[1] == '.') {
      range = true;
      p = ParseNumber(p + 2, high, hasHigh);
    }
    while (IsPatternBlank(*p)) ++p;
    // An alternative with other text in it, or with no number at all, holds for no n, but the ones
    // after it are still tried.
    bool wellFormed = (*p == '|' || *p == ')' || *p == ';' || *p == '\0') && (hasLow || hasHigh);
    if (wellFormed) {
      bool holds = range ? ((!hasLow || n >= low) && (!hasHigh || n <= high)) : n == low;
      if (holds) return true;
    }
    while (*p != '\0' && *p != '|' && *p != ')' && *p != ';') ++p;
    if (*p == '|') ++p;
  }
}

// The pointers lead into the pattern text, so they are good as long as the rule is. value stays
// null unless a ";" was found and the caller allows a value part.
struct CountPart {
  bool present = false;
  const char* count = nullptr;
  const char* value = nullptr;
};

// An optional "(" count [ ";" value ] ")" at p; returns the position after it.
const char* ParseCountPart(const char* p, bool allowValue, CountPart& part) {
  part = CountPart{};
  if (*p != '(') return p;
  part.present = true;
  part.count = p + 1;
  const char* q = SkipCount(p + 1);
  if (*q == ';') {
    // Where no value is allowed the part is stepped over all the same, so that the position after
    // the ")" is right.
    if (allowValue) part.value = q + 1;
    q = q + 1;
    while (*q != '\0' && *q != ')') ++q;
  }
  return *q == ')' ? q + 1 : q;
}

// Declared ahead because sequences and elements skip each other recursively.
const char* SkipSequence(const char* p, int depth);

// Past this nesting of brackets and operators a construct reaches to the end
// of the pattern, so that no rule text can run the stack out.
constexpr int MaxNesting = 100;

// Finds the end of one element without matching it. Element moves on by this result, so it has to
// cover exactly the text the matching method reads. It passes at least one character of a
// non-empty text, which is what lets the loops over elements end.
const char* SkipElement(const char* p, int depth) {
  if (depth > MaxNesting) return p + std::strlen(p);
  char c = *p;
  CountPart part;
  if (c == '\'') {
    const char* q = SkipLiteral(p);
    // A range such as 'a'..'z' is one element, although it is written as two literals.
    if (q[0] == '.' && q[1] == '.' && q[2] == '\'') q = SkipLiteral(q + 2);
    return q;
  }
  // A backslash at the very end takes one character, so that the NUL is not passed.
  if (c == '\\') return p[1] != '\0' ? p + 2 : p + 1;
  if (IsAsciiLetter(c)) {
    const char* q = p + 1;
    while (IsDigitChar(*q)) ++q;
    return ParseCountPart(q, true, part);
  }
  if (c == '<') {
    const char* q = SkipSequence(p + 1, depth + 1);
    // Without its own closer the group ends where the sequence stopped, and a different closer
    // found there is left for the enclosing sequence.
    if (*q != '>') return q;
    return ParseCountPart(q + 1, false, part);
  }
  if (c == '{') {
    const char* q = SkipSequence(p + 1, depth + 1);
    while (*q == '|') q = SkipSequence(q + 1, depth + 1);
    if (*q != '}') return q;
    return ParseCountPart(q + 1, false, part);
  }
  if (c == '[') {
    const char* q = SkipSequence(p + 1, depth + 1);
    return *q == ']' ? q + 1 : q;
  }
  if (c == '$') {
    const char* q = p + 1;
    if (*q == '~') ++q;
    int64_t v = 0;
    bool digits = false;
    q = ParseNumber(q, v, digits);
    // Up to three thresholds may follow the category, as in $5:2:3:50.
    for (int i = 0; i < 3 && *q == ':'; ++i) q = ParseNumber(q + 1, v, digits);
    return q;
  }
  if (c == '@') {
    if (p[1] == '\'') return SkipLiteral(p + 1);
    if (IsDigitChar(p[1]) && p[2] == ':') return p + 3;
    return p + 1;
  }
  // The operator and the element it applies to are skipped as one, since CaptureOrMute runs that
  // element itself.
  if (c == '^') {
    const char* q = (IsDigitChar(p[1]) && p[2] == ':') ? p + 3 : p + 1;
    while (IsPatternBlank(*q)) ++q;
    if (*q == '\0' || IsCloser(*q)) return q;
    return SkipElement(q, depth + 1);
  }
  // The parts are an optional rule reference, an optional direction with one digit for the size,
  // and an optional separator literal, as in #A4/3'.'.
  if (c == '#') {
    const char* q = p + 1;
    if (IsAsciiLetter(*q)) {
      ++q;
      while (IsDigitChar(*q)) ++q;
    }
    if (*q == '\\' || *q == '/') {
      ++q;
      if (IsDigitChar(*q)) ++q;
      if (*q == '\'') q = SkipLiteral(q);
    }
    return q;
  }
  return p + 1;
}

// The closer or end that ends the sequence starting at p.
const char* SkipSequence(const char* p, int depth) {
  while (*p != '\0' && !IsCloser(*p)) p = SkipElement(p, depth);
  return p;
}

const char* SkipElement(const char* p) { return SkipElement(p, 0); }
const char* SkipSequence(const char* p) { return SkipSequence(p, 0); }

// Roman numerals: one place in one case, with its one-, five- and
// ten-letter. Returns false when the place is malformed beyond reading.
bool ReadRomanPlace(const char* s, size_t& pos, char one, char five, char ten, int unit, int64_t& value) {
  // For the place I, V, X with unit 1, "VII" gives 5 + 2 = 7, "IX" gives 9, "IV" gives 4 and "III"
  // gives 3, while "IIII" is refused. A letter that belongs to another place reads nothing and
  // still returns true. Runs end at the NUL because no numeral letter equals it.
  auto runOf = [&](size_t at, char letter) {
    size_t n = 0;
    while (s[at + n] == letter) ++n;
    return n;
  };
  char c = s[pos];
  if (c == five) {
    size_t ones = runOf(pos + 1, one);
    if (ones >= 4) return false;
    value += unit * static_cast<int64_t>(5 + ones);
    pos += 1 + ones;
    return true;
  }
  if (c != one) return true;
  char after = s[pos + 1];
  if (after == ten || after == five) {
    // CMM, CDD, XCC, ixx: an ill-formed place reads nothing.
    if (s[pos + 2] == after) return true;
    value += unit * (after == ten ? 9 : 4);
    pos += 2;
    return true;
  }
  size_t ones = runOf(pos, one);
  if (ones >= 4) return false;
  value += unit * static_cast<int64_t>(ones);
  pos += ones;
  return true;
}

bool ReadRoman(const char* s, size_t start, int64_t& value, size_t& length) {
  // "MCMXCIV" reads M as 1000, CM as 900, XC as 90 and IV as 4, which makes 1994 with length 7.
  // Each place is tried in upper case and then in lower case, so the case may change within a
  // numeral.
  size_t pos = start;
  value = 0;
  for (char m : {'M', 'm'}) {
    size_t n = 0;
    while (s[pos + n] == m) ++n;
    if (n >= 4) return false;
    value += 1000 * static_cast<int64_t>(n);
    pos += n;
  }
  struct Place {
    char one, five, ten;
    int unit;
  };
  static constexpr Place places[] = {{'C', 'D', 'M', 100}, {'X', 'L', 'C', 10}, {'I', 'V', 'X', 1}};
  for (const Place& place : places) {
    if (!ReadRomanPlace(s, pos, place.one, place.five, place.ten, place.unit, value)) return false;
    char lowerOne = static_cast<char>(place.one + ('a' - 'A'));
    char lowerFive = static_cast<char>(place.five + ('a' - 'A'));
    char lowerTen = static_cast<char>(place.ten + ('a' - 'A'));
    if (!ReadRomanPlace(s, pos, lowerOne, lowerFive, lowerTen, place.unit, value)) return false;
  }
  length = pos - start;
  // Places that read nothing do not fail by themselves, so text without a numeral is recognised
  // here by its zero length.
  return length > 0;
}

// What the lexicon said about the text at one position. category is compared byte by byte,
// scoreWord holds two 16-bit scores, and ratio is the low score as a percentage of the high one. A
// position without an analysis keeps the zeros.
struct LexiconEntry {
  size_t position = 0;
  int length = 0;
  uint32_t category = 0;
  uint32_t scoreWord = 0;
  uint32_t ratio = 0;
};

uint8_t MatchFlagsOf(const std::string& output) {
  return !output.empty() && output[0] == '#' ? MatchTag : MatchWordToken;
}

}  // namespace

// Sorts a character into a class that is tested against a rule's mask. The NUL falls into the
// class for other characters, so an empty subject is handled without a special case.
uint8_t FirstCharClass(uint8_t c) {
  if (c >= 'a' && c <= 'm') return FirstCharLowerAM;
  if (c >= 'n' && c <= 'z') return FirstCharLowerNZ;
  if (c >= 'A' && c <= 'M') return FirstCharUpperAM;
  if (c >= 'N' && c <= 'Z') return FirstCharUpperNZ;
  // In Latin-1 these are the umlauts and the sharp s, so this class relies on text with one byte
  // per character.
  if (c == 0xC4 || c == 0xD6 || c == 0xDC || c == 0xDF || c == 0xE4 || c == 0xF6 || c == 0xFC) {
    return FirstCharGerman;
  }
  if (c >= '0' && c <= '9') return FirstCharDigit;
  return FirstCharOther;
}

// All that outlasts one call. ClearMatch leaves the registers alone, so a captured text can be
// inserted by a later rule or a later match.
struct RuleEngine::State {
  std::vector<Rule> lists[3];
  std::string output;
  std::string name;
  int matchLength = 0;
  uint8_t flags = 0;
  std::string registers[10];
  std::vector<LexiconEntry> lexiconCache;
  // Borrowed: the engine does not delete it, so it has to stay alive while matches run.
  Base* lexicon = nullptr;
  // Compared by address, so it has to point into the very buffer that is passed as the subject.
  const char* anchor = nullptr;

  // Every match starts from empty results and an empty lexicon cache.
  void ClearMatch() {
    output.clear();
    name.clear();
    matchLength = 0;
    flags = 0;
    lexiconCache.clear();
  }
};

namespace {

// One subject being matched: the text (it ends at its NUL, which is never
// passed; no length is taken, as callers match at every position of long
// texts), where matching stands, and where output goes (nowhere while
// output is off).
struct Cursor {
  const char* subject;
  size_t pos;
  std::string* out;
  bool cached;  // lexicon answers for this text go into the cache
};

// Finished means that the element has already matched the rest of its sequence, as Scan does, so
// RunElements must not go on after it.
enum class Step { Next, Fail, Finished };

// Interprets patterns without general backtracking: alternatives keep the first choice that
// matches and repetitions take all they can. Scan alone tries the rest of a sequence at several
// positions. A method that returns Fail may leave position and output moved, because the enclosing
// Sequence puts both back.
class PatternMatcher {
 public:
  PatternMatcher(std::vector<Rule>* lists, std::string* registers, std::vector<LexiconEntry>& cache,
                 Base* lexicon, const char* anchor)
      : lists_(lists), registers_(registers), cache_(cache), lexicon_(lexicon), anchor_(anchor) {}

  // Matches a whole pattern; returns the characters consumed (0: no match).
  size_t MatchPattern(const std::string& pattern, Cursor& c) {
    size_t start = c.pos;
    size_t outStart = c.out != nullptr ? c.out->size() : 0;
    // A pattern that only inserts text, or that steps back to its start or behind it, counts as no
    // match and its output is dropped.
    if (!Sequence(pattern.c_str(), c) || c.pos <= start) {
      Restore(c, start, outStart);
      return 0;
    }
    return c.pos - start;
  }

 private:
  // Puts back position and output only. Registers set on the way and cached lexicon answers stay.
  static void Restore(Cursor& c, size_t pos, size_t outSize) {
    c.pos = pos;
    if (c.out != nullptr) c.out->resize(outSize);
  }

  void Write(Cursor& c, const char* text, size_t n) {
    if (c.out != nullptr) c.out->append(text, n);
  }

  // A sequence up to its closer; on failure position and output are as at
  // its start.
  bool Sequence(const char* p, Cursor& c) {
    size_t start = c.pos;
    size_t outStart = c.out != nullptr ? c.out->size() : 0;
    bool matched = false;
    if (depth_ < MaxDepth) {
      ++depth_;
      // Options and counted loops swallow a failure inside them, so the elements can report
      // success although the budget ran out in the middle. Testing the budget again makes such a
      // half-done match fail.
      matched = RunElements(p, c, outStart) && budget_ > 0;
      --depth_;
    }
    if (matched) return true;
    Restore(c, start, outStart);
    return false;
  }

  bool RunElements(const char* p, Cursor& c, size_t seqOut) {
    while (true) {
      while (IsPatternBlank(*p)) ++p;
      if (*p == '\0' || IsCloser(*p)) return true;
      if (--budget_ <= 0) return false;
      Step step = Element(p, c, seqOut);
      if (step == Step::Fail) return false;
      if (step == Step::Finished) return true;
    }
  }

  // Runs a sequence that must consume; keeps nothing when it does not.
  bool Consuming(const char* p, Cursor& c) {
    // Repetition depends on this: a group like <['a']>(1..) succeeds without reading anything once
    // the letters are used up, and its loop would not end if that counted as a round.
    size_t start = c.pos;
    size_t outStart = c.out != nullptr ? c.out->size() : 0;
    if (Sequence(p, c) && c.pos > start) return true;
    Restore(c, start, outStart);
    return false;
  }

  Step Element(const char*& p, Cursor& c, size_t seqOut) {
    // p moves past the element before it runs, while at keeps its start, from which the methods
    // below read their operands.
    const char* at = p;
    p = SkipElement(at);
    switch (*at) {
      case '\'': return Literal(at, c);
      case '\\': return Escape(at, c);
      case '<': return Group(at, c);
      case '{': return Alternatives(at, c);
      // An option that does not match has consumed and written nothing, so the sequence simply
      // goes on.
      case '[': Option(at, c); return Step::Next;
      case '*': return Scan(at, c, seqOut);
      case '%': return Roman(c);
      case '$': return Lexicon(at, c);
      case '@': return Insert(at, c);
      case '^': return CaptureOrMute(at, c);
      case '#': return Regroup(at, c, seqOut);
      case StartAnchor:
        // Inside a transformed group, or on the rewritten text of a cascade, the subject is
        // another buffer and the anchor does not hold.
        return (anchor_ != nullptr && c.subject + c.pos == anchor_) ? Step::Next : Step::Fail;
      case StepBack:
        if (c.pos == 0) return Step::Fail;
        // The output is not shortened. On "ab", the literal 'ab', a step back and the literal 'b'
        // match two characters but write "abb".
        --c.pos;
        return Step::Next;
      case Skip:
        if (c.subject[c.pos] == '\0') return Step::Fail;
        // The character is passed without being written, unlike those Scan passes over.
        ++c.pos;
        return Step::Next;
      default:
        break;
    }
    if (IsAsciiLetter(*at)) return Reference(at, c);
    return Step::Fail;  // not an element of the language
  }

  Step Literal(const char* at, Cursor& c) {
    std::string_view text;
    bool closed = false;
    const char* q = ParseLiteral(at, text, closed);
    // An empty literal fails; otherwise it would succeed everywhere without consuming.
    if (!closed || text.empty()) return Step::Fail;
    if (text.size() == 1 && q[0] == '.' && q[1] == '.' && q[2] == '\'') {
      std::string_view high;
      ParseLiteral(q + 2, high, closed);
      if (!closed || high.size() != 1) return Step::Fail;
      // Compared as unsigned bytes, so that ranges reaching above 0x7F keep their order where char
      // is signed.
      uint8_t ch = static_cast<uint8_t>(c.subject[c.pos]);
      if (ch == 0 || ch < static_cast<uint8_t>(text[0]) || ch > static_cast<uint8_t>(high[0])) {
        return Step::Fail;
      }
      Write(c, c.subject + c.pos, 1);
      ++c.pos;
      return Step::Next;
    }
    // The text holds no NUL, so the comparison stops at the subject's end.
    for (size_t i = 0; i < text.size(); ++i) {
      if (c.subject[c.pos + i] != text[i]) return Step::Fail;
    }
    Write(c, text.data(), text.size());
    c.pos += text.size();
    return Step::Next;
  }

  Step Escape(const char* at, Cursor& c) {
    char want = at[1] == 'n' ? '\n' : at[1] == 'r' ? '\r' : at[1] == 't' ? '\t' : '\0';
    if (want == '\0' || c.subject[c.pos] != want) return Step::Fail;
    Write(c, &want, 1);
    ++c.pos;
    return Step::Next;
  }

  const Rule* Resolve(const char* at) const {
    // A leads to the first list and every other letter to the second; the third list cannot be
    // referred to.
    int list = at[0] == 'A' ? 0 : 1;
    const char* q = at + 1;
    if (!IsDigitChar(*q)) return nullptr;
    size_t index = 0;
    while (IsDigitChar(*q)) {
      // Stopping the growth here avoids overflow. The number is by then far beyond any real list,
      // so the size test below refuses it.
      if (index < 0x10000000) index = index * 10 + static_cast<size_t>(*q - '0');
      ++q;
    }
    if (index >= lists_[list].size()) return nullptr;
    const Rule& rule = lists_[list][index];
    // Disabled rules keep their place in the list, so the numbers in other patterns stay right
    // when one is switched off.
    return rule.enabled ? &rule : nullptr;
  }

  size_t MatchRule(const Rule& rule, Cursor& c) {
    uint8_t first = static_cast<uint8_t>(c.subject[c.pos]);
    // A cheap refusal before the pattern is run. It is correct only if the mask covers every
    // character the pattern can start with.
    if ((rule.firstCharMask & FirstCharClass(first)) == 0) return 0;
    // A rule may refer to itself before consuming anything, and this limit ends such a recursion.
    // Each reference costs two levels, one here and one in Sequence.
    if (++depth_ > MaxDepth) {
      --depth_;
      return 0;
    }
    size_t n = MatchPattern(rule.pattern, c);
    --depth_;
    return n;
  }

  Step Reference(const char* at, Cursor& c) {
    const Rule* rule = Resolve(at);
    if (rule == nullptr) return Step::Fail;
    const char* q = at + 1;
    while (IsDigitChar(*q)) ++q;
    CountPart part;
    ParseCountPart(q, true, part);
    size_t start = c.pos;
    if (!part.present) return MatchRule(*rule, c) > 0 ? Step::Next : Step::Fail;
    // With a count part the rule is repeated as often as it matches, and the total is judged
    // afterwards; nothing is given back. If A0 matches one digit, A0(2) fails on "123" because
    // three were read.
    int64_t count = 0;
    while (c.subject[c.pos] != '\0' && MatchRule(*rule, c) > 0) ++count;
    // Zero repetitions fail even where the count part would admit 0. Square brackets are the way
    // to make something optional.
    if (count == 0 || !CountHolds(part.count, count)) return Step::Fail;
    if (part.value != nullptr) {
      // The value is read from the subject, not from the output. With A0 as a single digit,
      // A0(1..2;1..12) accepts "12" but refuses "13", whose count fits and whose value does not.
      std::string consumed(c.subject + start, c.pos - start);
      int64_t value = 0;
      bool digits = false;
      ParseNumber(consumed.c_str(), value, digits);
      if (!digits || !CountHolds(part.value, value)) return Step::Fail;
    }
    return Step::Next;
  }

  Step Group(const char* at, Cursor& c) {
    const char* end = SkipSequence(at + 1);
    CountPart part;
    if (*end == '>') ParseCountPart(end + 1, false, part);
    if (!part.present) return Consuming(at + 1, c) ? Step::Next : Step::Fail;
    // Repeats greedily like a counted reference: the count is tested after the last round, and at
    // least one round is needed.
    int64_t count = 0;
    while (Consuming(at + 1, c)) ++count;
    return count > 0 && CountHolds(part.count, count) ? Step::Next : Step::Fail;
  }

  bool ChooseAlternative(const char* at, Cursor& c) {
    const char* alt = at + 1;
    while (true) {
      // The first alternative that consumes something is final. {'a'|'ab'}'c' fails on "abc",
      // since 'a' is taken and 'c' then meets the b, so longer alternatives have to stand first.
      if (Consuming(alt, c)) return true;
      const char* end = SkipSequence(alt);
      if (*end != '|') return false;
      alt = end + 1;
    }
  }

  Step Alternatives(const char* at, Cursor& c) {
    const char* end = SkipSequence(at + 1);
    while (*end == '|') end = SkipSequence(end + 1);
    CountPart part;
    if (*end == '}') ParseCountPart(end + 1, false, part);
    if (!part.present) return ChooseAlternative(at, c) ? Step::Next : Step::Fail;
    int64_t count = 0;
    while (ChooseAlternative(at, c)) ++count;
    return count > 0 && CountHolds(part.count, count) ? Step::Next : Step::Fail;
  }

  void Option(const char* at, Cursor& c) {
    size_t start = c.pos;
    size_t outStart = c.out != nullptr ? c.out->size() : 0;
    if (!Sequence(at + 1, c)) Restore(c, start, outStart);
  }

  // The rest of the sequence is tried here and at up to 31 later positions;
  // the characters passed over are written.
  Step Scan(const char* at, Cursor& c, size_t seqOut) {
    size_t start = c.pos;
    size_t outStart = c.out != nullptr ? c.out->size() : 0;
    // Position k is tried only if the character before it is not the NUL, so the scan can stand on
    // the end but not pass it. For * 'b' on "aab", k = 0 and 1 fail, k = 2 matches, and "aab" is
    // written.
    for (int k = 0; k < ScanPositions && (k == 0 || c.subject[start + k - 1] != '\0'); ++k) {
      Restore(c, start, outStart);
      Write(c, c.subject + start, static_cast<size_t>(k));
      c.pos = start + static_cast<size_t>(k);
      if (++depth_ > MaxDepth) {
        --depth_;
        break;
      }
      // Passing on seqOut lets a later "#" regroup the passed-over characters together with the
      // rest of the sequence.
      bool matched = RunElements(at + 1, c, seqOut);
      --depth_;
      // The rest has to consume something, so a "*" with nothing after it fails.
      if (matched && c.pos > start + static_cast<size_t>(k)) return Step::Finished;
      if (budget_ <= 0) break;
    }
    Restore(c, start, outStart);
    return Step::Fail;
  }

  Step Roman(Cursor& c) {
    int64_t value = 0;
    size_t length = 0;
    if (!ReadRoman(c.subject + c.pos, 0, value, length)) return Step::Fail;
    // The output gets the value in decimal, not the letters: "XIV" is written as "14".
    std::string digits = std::to_string(value);
    Write(c, digits.data(), digits.size());
    c.pos += length;
    return Step::Next;
  }

  // Returns the lexicon's answer for the current position, asking once per position of a cached
  // text; an empty answer is kept too. Use the result before the next call, which may overwrite
  // scratch_ or move the cache's storage.
  const LexiconEntry* Analyse(Cursor& c) {
    if (c.cached) {
      for (const LexiconEntry& e : cache_) {
        if (e.position == c.pos) return &e;
      }
    }
    LexiconEntry entry;
    entry.position = c.pos;
    const char* rest = c.subject + c.pos;
    int restLength = static_cast<int>(std::min<size_t>(std::strlen(rest), 0x7FFFFFFF));
    int counted = lexicon_->CountAnalyses(rest, restLength);
    if (counted > 0) {
      int analysed = 0;
      uint32_t scoreWord = 0;
      counted = std::min(counted, restLength);
      entry.category = static_cast<uint32_t>(lexicon_->AnalyseWord(rest, counted, &scoreWord, &analysed));
      entry.scoreWord = scoreWord;
      // Clamped to the text that is left, so that Lexicon cannot move the cursor past the NUL.
      entry.length = std::max(0, std::min(analysed, restLength));
      uint32_t high = scoreWord >> 16, low = scoreWord & 0xFFFF;
      // Scores of 40 high and 30 low give 30 * 100 / 40 = 75. A zero high score gives 0 instead of
      // a division by zero.
      entry.ratio = high == 0 ? 0 : low * 100 / high;
    }
    if (!c.cached) {
      scratch_ = entry;
      return &scratch_;
    }
    cache_.push_back(entry);
    return &cache_.back();
  }

  Step Lexicon(const char* at, Cursor& c) {
    if (lexicon_ == nullptr) return Step::Fail;
    const char* q = at + 1;
    bool testOnly = *q == '~';
    if (testOnly) ++q;
    int64_t category = 0, thresholds[3] = {1, 1, 1};
    bool digits = false;
    q = ParseNumber(q, category, digits);
    // A threshold left out keeps its default of 1, but an empty one after a ":" becomes 0.
    for (int i = 0; i < 3 && *q == ':'; ++i) q = ParseNumber(q + 1, thresholds[i], digits);
    // The first two thresholds are written in hundreds of the stored scores. $5:2:3:50 asks for a
    // high score of at least 200, a low score of at least 300 and a ratio of at least 50.
    uint16_t first = static_cast<uint16_t>(thresholds[0] * 100);
    uint16_t second = static_cast<uint16_t>(thresholds[1] * 100);
    const LexiconEntry& e = *Analyse(c);
    if ((e.scoreWord >> 16) < first || (e.scoreWord & 0xFFFF) < second) return Step::Fail;
    if (static_cast<int64_t>(e.ratio) < thresholds[2]) return Step::Fail;
    uint32_t wanted = static_cast<uint32_t>(category);
    // The category is compared byte by byte, and a zero byte in the pattern accepts anything. 258,
    // or 0x0102, wants 2 in the lowest byte and 1 in the next, whatever the upper two hold.
    for (int shift = 0; shift < 32; shift += 8) {
      uint32_t byte = (wanted >> shift) & 0xFF;
      if (byte != 0 && byte != ((e.category >> shift) & 0xFF)) return Step::Fail;
    }
    // The "~" form is a pure look-ahead: it neither consumes nor writes.
    if (testOnly) return Step::Next;
    if (e.length <= 0) return Step::Fail;
    Write(c, c.subject + c.pos, static_cast<size_t>(e.length));
    c.pos += static_cast<size_t>(e.length);
    return Step::Next;
  }

  Step Insert(const char* at, Cursor& c) {
    if (at[1] == '\'') {
      std::string_view text;
      bool closed = false;
      ParseLiteral(at + 1, text, closed);
      if (!closed) return Step::Fail;
      Write(c, text.data(), text.size());
      return Step::Next;
    }
    if (IsDigitChar(at[1]) && at[2] == ':') {
      const std::string& reg = registers_[at[1] - '0'];
      Write(c, reg.data(), reg.size());
      return Step::Next;
    }
    return Step::Fail;
  }

  Step CaptureOrMute(const char* at, Cursor& c) {
    bool capture = IsDigitChar(at[1]) && at[2] == ':';
    const char* q = capture ? at + 3 : at + 1;
    while (IsPatternBlank(*q)) ++q;
    if (*q == '\0' || IsCloser(*q)) return Step::Next;
    if (depth_ >= MaxDepth) return Step::Fail;
    std::string captured;
    std::string* saved = c.out;
    // Output goes into a text of its own for a capture and nowhere for a mute. Inside a muted
    // stretch captures are not stored either, which is why the first pass of MatchLongest leaves
    // the registers as they were.
    c.out = (capture && saved != nullptr) ? &captured : nullptr;
    ++depth_;
    // The captured text starts out empty, so its sequence output begins at 0. If the element is a
    // "*", the capture takes in the whole rest of the sequence, and Finished has to be handed on.
    Step step = Element(q, c, 0);
    --depth_;
    c.out = saved;
    if (step != Step::Fail && capture && saved != nullptr) registers_[at[1] - '0'] = captured;
    return step;
  }

  // Passes a group of captured text through the transform rule, or keeps
  // it as it is when there is none or it does not match; text the transform
  // leaves unread follows its output.
  void WriteTransformed(Cursor& c, const std::string& group, const Rule* transform) {
    if (transform == nullptr || group.empty()) {
      Write(c, group.data(), group.size());
      return;
    }
    std::string transformed;
    // The group is a text of its own, so its positions must not be looked up in the cache, which
    // is keyed by positions of the main subject.
    Cursor t{group.c_str(), 0, &transformed, false};
    size_t n = 0;
    if (++depth_ <= MaxDepth) n = MatchPattern(transform->pattern, t);
    --depth_;
    if (n == 0) {
      Write(c, group.data(), group.size());
      return;
    }
    Write(c, transformed.data(), transformed.size());
    Write(c, group.data() + n, group.size() - n);
  }

  Step Regroup(const char* at, Cursor& c, size_t seqOut) {
    // With output off there is nothing to regroup. Since "#" consumes nothing, the match is as
    // long as it would be with output on.
    if (c.out == nullptr) return Step::Next;
    // Takes back everything the sequence has written so far; the code below decides what is
    // written again. A bare "#" writes nothing, so it discards that text.
    std::string captured = c.out->substr(std::min(seqOut, c.out->size()));
    c.out->resize(std::min(seqOut, c.out->size()));
    const char* q = at + 1;
    const Rule* transform = nullptr;
    bool hasTransform = false;
    if (IsAsciiLetter(*q)) {
      hasTransform = true;
      transform = Resolve(q);
      ++q;
      while (IsDigitChar(*q)) ++q;
    }
    if (*q != '\\' && *q != '/') {
      if (hasTransform) WriteTransformed(c, captured, transform);
      return Step::Next;
    }
    bool fromRight = *q == '/';
    ++q;
    size_t size = 0;
    if (IsDigitChar(*q)) size = static_cast<size_t>(*q++ - '0');
    std::string_view separator;
    bool closed = false;
    if (*q == '\'') ParseLiteral(q, separator, closed);
    // Leaving here also keeps size from being 0 in the remainder below.
    if (captured.empty()) return Step::Next;
    if (size == 0) size = captured.size();
    // Counting from the right puts the short group first: "1234567" with #/3'.' has the remainder
    // 1 and becomes "1.234.567". With #\3'.' it becomes "123.456.7". A remainder of 0 starts with
    // a full group.
    size_t first = captured.size() % size;
    if (!fromRight || first == 0) first = std::min(size, captured.size());
    for (size_t pos = 0; pos < captured.size();) {
      size_t n = pos == 0 ? first : std::min(size, captured.size() - pos);
      if (pos > 0) Write(c, separator.data(), separator.size());
      WriteTransformed(c, captured.substr(pos, n), transform);
      pos += n;
    }
    return Step::Next;
  }

  std::vector<Rule>* lists_;
  std::string* registers_;
  std::vector<LexiconEntry>& cache_;
  Base* lexicon_;
  const char* anchor_;
  LexiconEntry scratch_;
  // Counts sequences, references, scans, captures and transforms together. Each increment needs
  // its decrement on every way out, because the same matcher goes on to the next rule.
  int depth_ = 0;
  long budget_ = MatchBudget;
};

bool AdmitsFirst(const Rule& rule, const char* text) {
  return rule.enabled && (rule.firstCharMask & FirstCharClass(static_cast<uint8_t>(text[0]))) != 0;
}

std::string LimitedName(const std::string& name) { return name.substr(0, MaxNameLength); }

// Reads one rule line (mask, optional "!", name, blanks, optional condition,
// one separator, blanks, pattern).
Rule ParseRuleLine(const std::string& line) {
  Rule rule;
  // The first byte of the line is the mask itself, as a raw value. Reading line[1] relies on
  // IsRuleLine having checked the length.
  rule.firstCharMask = static_cast<uint8_t>(line[0]);
  size_t i = 1;
  if (line[i] == '!') {
    rule.enabled = false;
    ++i;
  }
  size_t nameStart = i;
  while (i < line.size() && IsNameChar(line[i])) ++i;
  rule.name = line.substr(nameStart, i - nameStart);
  while (i < line.size() && IsLineBlank(line[i])) ++i;
  if (i < line.size() && line[i] == '[') {
    size_t close = line.find(']', i + 1);
    // Without a "]" the condition takes the rest of the line, and the pattern stays empty and
    // matches nothing.
    size_t end = close == std::string::npos ? line.size() : close;
    rule.condition = line.substr(i + 1, end - i - 1);
    i = close == std::string::npos ? line.size() : close + 1;
    while (i < line.size() && IsLineBlank(line[i])) ++i;
  }
  // One character is dropped here whatever it is, so a separator has to stand before the pattern,
  // or the pattern loses its first character.
  if (i < line.size()) ++i;  // the separator
  while (i < line.size() && IsLineBlank(line[i])) ++i;
  rule.pattern = line.substr(i);
  return rule;
}

bool IsRuleLine(const std::string& line) {
  // Lines that are too short, or whose second character cannot begin a name, are passed over
  // without an error.
  if (line.size() < 2) return false;
  char second = line[1];
  return second == '!' || IsNameChar(second);
}

// Used where the first character cannot be narrowed down. Too wide a mask merely costs time, while
// one that is too narrow hides matches.
constexpr uint8_t AllClasses = 0x7F;

struct FirstChars {
  uint8_t mask;
  bool nullable;  // the element may consume nothing, so what follows counts too
};

FirstChars SequenceFirst(const char* p, const RuleEngine::MaskLookup& maskOf, int depth);

uint8_t RangeClasses(uint8_t low, uint8_t high) {
  uint8_t mask = 0;
  // The int counter lets the loop end when high is 255. A range whose low end lies above its high
  // end yields no class, just as it matches nothing.
  for (int c = low; c <= high; ++c) mask |= FirstCharClass(static_cast<uint8_t>(c));
  return mask;
}

FirstChars ReferenceFirst(const char* at, const RuleEngine::MaskLookup& maskOf) {
  if (!IsDigitChar(at[1])) return {0, false};
  size_t index = 0;
  for (const char* q = at + 1; IsDigitChar(*q); ++q) {
    if (index < 0x10000000) index = index * 10 + static_cast<size_t>(*q - '0');
  }
  RuleSection section = at[0] == 'A' ? RuleSection::Atome : RuleSection::Axiome1;
  // Has to choose the list as Resolve does. The mask comes from the caller instead of from opening
  // the rule, so reference cycles cause no recursion here.
  return {maskOf(section, index), false};
}

// Mirrors PatternMatcher::Element case by case. A new or changed element has to be handled here,
// in SkipElement and in Element alike, or rules may be refused by a mask that does not fit them.
FirstChars ElementFirst(const char* at, const RuleEngine::MaskLookup& maskOf, int depth) {
  if (depth > MaxDepth) return {AllClasses, false};
  std::string_view text, high;
  bool closed = false;
  switch (*at) {
    case '\\': return {static_cast<uint8_t>(at[1] == 'n' || at[1] == 'r' || at[1] == 't' ? FirstCharOther : 0), false};
    case '\'': {
      const char* q = ParseLiteral(at, text, closed);
      if (!closed || text.empty()) return {0, false};
      if (text.size() == 1 && q[0] == '.' && q[1] == '.' && q[2] == '\'') {
        ParseLiteral(q + 2, high, closed);
        if (!closed || high.size() != 1) return {0, false};
        return {RangeClasses(static_cast<uint8_t>(text[0]), static_cast<uint8_t>(high[0])), false};
      }
      return {FirstCharClass(static_cast<uint8_t>(text[0])), false};
    }
    // Groups and alternatives have to consume to succeed, so they are not nullable even if
    // everything inside them is.
    case '<': return {SequenceFirst(at + 1, maskOf, depth + 1).mask, false};
    case '{': {
      uint8_t mask = 0;
      const char* alt = at + 1;
      while (true) {
        mask |= SequenceFirst(alt, maskOf, depth + 1).mask;
        const char* end = SkipSequence(alt);
        if (*end != '|') break;
        alt = end + 1;
      }
      return {mask, false};
    }
    case '[': return {SequenceFirst(at + 1, maskOf, depth + 1).mask, true};
    // C, D, I, L and M fall into the first half of the alphabet and V and X into the second, in
    // either case.
    case '%': return {static_cast<uint8_t>(FirstCharLowerAM | FirstCharLowerNZ | FirstCharUpperAM | FirstCharUpperNZ), false};
    // The testing form consumes nothing, so the elements after it decide the first character.
    case '$': return at[1] == '~' ? FirstChars{0, true} : FirstChars{AllClasses, false};
    case '@':
    case '#':
    case StartAnchor: return {0, true};
    case '^': {
      const char* q = (IsDigitChar(at[1]) && at[2] == ':') ? at + 3 : at + 1;
      while (IsPatternBlank(*q)) ++q;
      if (*q == '\0' || IsCloser(*q)) return {0, true};
      return ElementFirst(q, maskOf, depth + 1);
    }
    default: break;
  }
  if (IsAsciiLetter(*at)) return ReferenceFirst(at, maskOf);
  if (*at == '*' || *at == StepBack || *at == Skip) return {AllClasses, false};
  return {0, false};  // never matches
}

FirstChars SequenceFirst(const char* p, const RuleEngine::MaskLookup& maskOf, int depth) {
  // Collects classes up to and including the first element that must consume. For ['-'] '0'..'9'
  // that is the class of "-" together with the digits; anything later cannot be first.
  uint8_t mask = 0;
  while (true) {
    while (IsPatternBlank(*p)) ++p;
    if (*p == '\0' || IsCloser(*p)) return {mask, true};
    FirstChars element = ElementFirst(p, maskOf, depth);
    mask |= element.mask;
    if (!element.nullable) return {mask, false};
    p = SkipElement(p);
  }
}

}  // namespace

RuleEngine::RuleEngine() : state_(new State) {}

RuleEngine::~RuleEngine() { delete state_; }

void RuleEngine::SetLexicon(Base* lexicon) { state_->lexicon = lexicon; }

void RuleEngine::SetAnchor(const char* lookAheadStart) { state_->anchor = lookAheadStart; }

bool RuleEngine::Compile(const char* text, size_t length) {
  // The lists are emptied first, so a failing call leaves just the rules read before the unknown
  // section header, not the earlier rule set.
  for (std::vector<Rule>& list : state_->lists) list.clear();
  if (text == nullptr) return true;
  size_t end = 0;
  while (end < length && text[end] != '\0') ++end;
  std::string copy(text, end);
  std::vector<Rule>* section = nullptr;
  size_t start = 0;
  while (start < copy.size()) {
    size_t stop = copy.find(static_cast<char>(LineEnd), start);
    if (stop == std::string::npos) stop = copy.size();
    std::string line = copy.substr(start, stop - start);
    start = stop + 1;
    if (!line.empty() && line[0] == '[') {
      // Only the beginning of the line is compared; text after the "]" is ignored.
      if (line.starts_with("[Atome]")) {
        section = &state_->lists[0];
      } else if (line.starts_with("[Axiome_1]")) {
        section = &state_->lists[1];
      } else if (line.starts_with("[Axiome_2]")) {
        section = &state_->lists[2];
      } else {
        return false;
      }
      continue;
    }
    // Rule lines before the first section header belong to no list and are dropped.
    if (section != nullptr && IsRuleLine(line)) section->push_back(ParseRuleLine(line));
  }
  return true;
}

namespace {

// The list of a section; none for a value outside the three.
std::vector<Rule>* ListOf(std::vector<Rule>* lists, RuleSection section) {
  int index = static_cast<int>(section);
  return index >= 0 && index < 3 ? &lists[index] : nullptr;
}

}  // namespace

const std::vector<Rule>& RuleEngine::Rules(RuleSection section) const {
  // A static empty list lets the method return a reference for an invalid section too.
  static const std::vector<Rule> none;
  const std::vector<Rule>* list = ListOf(state_->lists, section);
  return list != nullptr ? *list : none;
}

uint8_t RuleEngine::FirstCharClasses(const std::string& pattern, const MaskLookup& maskOf) {
  return SequenceFirst(pattern.c_str(), maskOf, 0).mask;
}

int RuleEngine::MatchLongest(const char* subject, RuleSection list, int limit) {
  State& s = *state_;
  s.ClearMatch();
  if (subject == nullptr) return 0;
  const std::vector<Rule>& rules = Rules(list);
  PatternMatcher matcher(s.lists, s.registers, s.lexiconCache, s.lexicon, s.anchor);
  const Rule* best = nullptr;
  size_t bestLength = 0;
  for (const Rule& rule : rules) {
    if (!AdmitsFirst(rule, subject)) continue;
    // The first pass only measures: with output off it builds no text and leaves the registers
    // alone.
    Cursor c{subject, 0, nullptr, true};
    size_t n = matcher.MatchPattern(rule.pattern, c);
    // The limit is exclusive, so 5 admits matches of up to 4 characters, and 0 or less admits
    // none. Longer matches are dropped, not shortened. The strict comparison lets the earlier of
    // two equally long rules win.
    if (n > bestLength && n < static_cast<size_t>(std::max(limit, 0))) {
      best = &rule;
      bestLength = n;
    }
  }
  if (best == nullptr) return 0;
  // The winner runs once more with output on. The lexicon cache still holds the answers of the
  // first pass for this subject.
  Cursor c{subject, 0, &s.output, true};
  s.matchLength = static_cast<int>(matcher.MatchPattern(best->pattern, c));
  s.name = LimitedName(best->name);
  s.flags = MatchFlagsOf(s.output);
  return s.matchLength;
}

int RuleEngine::MatchCascade(const char* subject, RuleSection list) {
  State& s = *state_;
  s.ClearMatch();
  if (subject == nullptr) return 0;
  const std::vector<Rule>& rules = Rules(list);
  PatternMatcher matcher(s.lists, s.registers, s.lexiconCache, s.lexicon, s.anchor);
  std::string current;
  const char* text = subject;
  for (const Rule& rule : rules) {
    // The mask is tested against the current text, which is the output of the last matching rule
    // and no longer the subject.
    if (!AdmitsFirst(rule, text)) continue;
    std::string output;
    Cursor c{text, 0, &output, true};
    size_t n = matcher.MatchPattern(rule.pattern, c);
    if (n == 0) continue;
    // Later lengths refer to rewritten text, so the largest one is kept. If "XIV" becomes "14"
    // through % and then "14." through '14' @'.', the lengths are 3 and 2 and the result is 3.
    s.matchLength = std::max(s.matchLength, static_cast<int>(n));
    s.name = LimitedName(rule.name);
    s.flags = MatchFlagsOf(output);
    // The output becomes the whole text for the next rule; characters the rule left unread are not
    // carried over. text has to be set again after the move, since it pointed into the old string.
    current = std::move(output);
    text = current.c_str();
    // Cached analyses belong to the text they were made of.
    s.lexiconCache.clear();
  }
  s.output = current;
  return s.matchLength;
}

const std::string& RuleEngine::Output() const { return state_->output; }

int RuleEngine::MatchLength() const { return state_->matchLength; }

const std::string& RuleEngine::MatchName() const { return state_->name; }

uint8_t RuleEngine::MatchFlags() const { return state_->flags; }

const std::string& RuleEngine::Register(int n) const {
  static const std::string empty;
  return n >= 0 && n < 10 ? state_->registers[n] : empty;
}

}  // namespace snv
