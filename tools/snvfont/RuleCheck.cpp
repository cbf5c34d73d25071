/*
 * Looks for faults in the patterns of the enabled rules without matching any text. PatternChecker
 * walks each pattern by recursive descent, appends faults to a shared list and returns the
 * references the rule can reach before reading a character. CheckRulePatterns gathers these as the
 * edges of a graph, in which FindCycles looks for rules that lead back to themselves, so it must
 * run after the last pattern is read. The faults are finally sorted by section, rule and offset.
 */
#include "tools/snvfont/RuleCheck.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

namespace snvfont {

namespace {

using snv::RuleSection;

// These three are Windows-1252 bytes, as patterns are stored, so each is a single char and can be
// a case label.
constexpr char StartAnchor = '\xA7';
constexpr char StepBack = '\xAB';
constexpr char Skip = '\xBB';
// As deep as the engine reads brackets before a construct reaches to the
// end of the pattern.
constexpr int MaxNesting = 100;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// '|' counts as a closer because it ends a sequence just as a bracket does; the caller of Sequence
// decides whether it belongs there.
bool IsCloser(char c) { return c == '>' || c == ']' || c == '|' || c == '}'; }

// The order, section first and then index, is that of the graph's keys, and it decides which rule
// of a cycle counts as its first.
struct RuleId {
  RuleSection section;
  size_t index;
  bool operator<(const RuleId& other) const {
    return section != other.section ? section < other.section : index < other.index;
  }
  bool operator==(const RuleId& other) const { return section == other.section && index == other.index; }
};

// A reference made before the rule has read a character, and where.
struct StartReference {
  // The rule referred to; the one holding the reference is the graph's key.
  RuleId rule;
  // Position of the reference's letter in the referring pattern.
  size_t offset;
};

std::string Quoted(char c) { return std::string("'") + c + "'"; }

// One pattern, read as the engine reads it, noting every fault once.
class PatternChecker {
 public:
  // Keeps references to the rules, to the pattern inside them and to the fault list, so all must
  // outlive the checker and the rules must not change meanwhile.
  PatternChecker(const snv::RuleEngine& rules, RuleId rule, std::vector<PatternFault>& faults)
      : rules_(rules), rule_(rule), pattern_(rules.Rules(rule.section)[rule.index].pattern), faults_(faults) {}

  std::vector<StartReference> Check() {
    bool atStart = true;
    size_t end = Sequence(0, 0, atStart);
    // No bracket is open at this level, so a closer that stops Sequence here has no partner.
    if (end < pattern_.size()) StrayCloser(end);
    return startReferences_;
  }

 private:
  // Gives '\0' past the end, so the lookahead in the other methods needs no bounds checks of its
  // own.
  char At(size_t i) const { return i < pattern_.size() ? pattern_[i] : '\0'; }

  void Fault(size_t offset, std::string message) {
    // The first fault at an offset wins. In <A1] the ']' is reported by Bracketed as the wrong
    // closer, left unread, and met again by Check, whose second report is dropped here.
    if (!reported_.insert(offset).second) return;
    faults_.push_back({rule_.section, rule_.index, offset, std::move(message)});
  }

  void StrayCloser(size_t at) {
    char c = At(at);
    std::string what = c == '|' ? "'|' outside '{...}'"
                       : c == '>' ? "'>' without its '<'"
                       : c == ']' ? "']' without its '['"
                                  : "'}' without its '{'";
    Fault(at, what + ": the rest of the pattern is ignored");
  }

  // Elements up to the closer or the end; atStart tells on entry whether
  // nothing has been read before the sequence, and on return whether that
  // still holds after it.
  size_t Sequence(size_t at, int depth, bool& atStart) {
    bool start = atStart;
    size_t i = at;
    while (true) {
      while (IsBlank(At(i))) ++i;
      // The closer is not stepped over: the caller compares it with the one it expects.
      if (At(i) == '\0' || IsCloser(At(i))) {
        atStart = start;
        return i;
      }
      bool consumes = false;
      // Element returns a position beyond i, which is what brings this loop to an end.
      i = Element(i, depth, start, consumes);
      if (consumes) start = false;
    }
  }

  // A bracketed sequence from `open`; its closer must be `close`. Returns
  // the position after the closer, or the end or wrong closer it met.
  size_t Bracketed(size_t open, char close, int depth, bool start, bool& closed) {
    // A copy, since what was read inside must not change the caller's state; Element reports
    // through consumes instead.
    bool innerStart = start;
    size_t end = Sequence(open + 1, depth + 1, innerStart);
    closed = At(end) == close;
    // At the end of the pattern the opening bracket is blamed, otherwise the wrong closer. That
    // closer stays unread so that an outer bracket can still use it: in {<A1} the '}' is a fault
    // for '<' and then closes '{'.
    if (closed) return end + 1;
    if (At(end) == '\0')
      Fault(open, Quoted(At(open)) + " without its " + Quoted(close) + ": it closes at the end of the pattern");
    else
      Fault(end, Quoted(At(end)) + " where " + Quoted(close) + " is needed to close " + Quoted(At(open)));
    return end;
  }

  // Reads one element and returns the position after it. consumes becomes true unless the element
  // can succeed without reading a character, and Sequence uses it to decide whether later
  // references are still at the start.
  size_t Element(size_t at, int depth, bool start, bool& consumes) {
    // Bounds the recursion too; returning the pattern's end makes the enclosing calls unwind
    // without reading further.
    if (depth > MaxNesting) {
      Fault(at, "brackets nested more than 100 deep: the rest of the pattern is read as one");
      consumes = true;
      return pattern_.size();
    }
    char c = At(at);
    consumes = true;
    switch (c) {
      case '\'': return Literal(at);
      case '\\': return Escape(at);
      case '<': {
        bool closed = false;
        size_t end = Bracketed(at, '>', depth, start, closed);
        // A count can follow only a proper '>'; without one, end is at a wrong closer or at the
        // pattern's end.
        return closed ? Count(end, false) : end;
      }
      case '{': return Alternatives(at, depth, start);
      case '[': {
        bool closed = false;
        // The content is optional, so what follows may still be at the start: [A1]A2 yields start
        // references to both A1 and A2.
        consumes = false;
        return Bracketed(at, ']', depth, start, closed);
      }
      case '*':
        consumes = false;
        // A closer counts as the end here as well, so <A1*> is reported like a '*' at the end of
        // the pattern.
        if (RestIsEmpty(at + 1)) Fault(at, "'*' at the end of a sequence never matches: the rest must read something");
        return at + 1;
      case '%': return at + 1;
      case '$': return Lexicon(at, consumes);
      case '@': consumes = false; return Insert(at);
      case '^': return CaptureOrMute(at, depth, start, consumes);
      case '#': consumes = false; return Regroup(at);
      case StartAnchor:
      case StepBack: consumes = false; return at + 1;
      case Skip: return at + 1;
      default: break;
    }
    if (IsLetter(c)) return Reference(at, start);
    if (c == '(') {
      Fault(at, "a count goes after a rule reference, '<...>' or '{...}' only: here the rule never matches past it");
      // Skips the whole count, or each of its digits and dots would be reported as a separate
      // fault.
      size_t close = pattern_.find(')', at);
      return close == std::string::npos ? pattern_.size() : close + 1;
    }
    Fault(at, Quoted(c) + " is not an element of the pattern language: the rule never matches past it");
    return at + 1;
  }

  bool RestIsEmpty(size_t at) const {
    while (IsBlank(At(at))) ++at;
    return At(at) == '\0' || IsCloser(At(at));
  }

  // The end of a quoted text from its opening quote; closed tells whether
  // it has its closing quote. A quote doubled after the closing one is a
  // final quote of the text.
  size_t QuotedText(size_t open, std::string_view& text, bool& closed) const {
    size_t close = open + 1;
    while (At(close) != '\0' && At(close) != '\'') ++close;
    closed = At(close) == '\'';
    if (!closed) {
      text = std::string_view(pattern_).substr(open + 1);
      return pattern_.size();
    }
    // Three quotes in a row at the end: 'a''' holds a and one quote, and the length close - open
    // takes that quote in. The position returned is past all three.
    if (At(close + 1) == '\'' && At(close + 2) == '\'') {
      text = std::string_view(pattern_).substr(open + 1, close - open);
      return close + 3;
    }
    text = std::string_view(pattern_).substr(open + 1, close - open - 1);
    return close + 1;
  }

  size_t Literal(size_t at) {
    std::string_view low;
    bool closed = false;
    size_t end = QuotedText(at, low, closed);
    if (!closed) {
      // The text runs to the pattern's end, so nothing after it is checked.
      Fault(at, "the literal has no closing quote: it never matches");
      return end;
    }
    // In 'a'..'z' end is at the first dot, and end + 2 at the opening quote of the second text.
    bool range = At(end) == '.' && At(end + 1) == '.' && At(end + 2) == '\'';
    if (!range) {
      if (low.empty()) Fault(at, "an empty literal never matches");
      return end;
    }
    std::string_view high;
    size_t rangeEnd = QuotedText(end + 2, high, closed);
    // The bytes are compared as uint8_t further down because char may be signed, which would put
    // characters from 0x80 up before the ASCII ones.
    if (!closed) {
      Fault(end + 2, "the literal has no closing quote: it never matches");
    } else if (low.size() != 1 || high.size() != 1) {
      Fault(at, "a range has one character on each side of '..'");
    } else if (static_cast<uint8_t>(low[0]) > static_cast<uint8_t>(high[0])) {
      Fault(at, "the range holds no character: its first character comes after its last");
    }
    return rangeEnd;
  }

  size_t Escape(size_t at) {
    char c = At(at + 1);
    if (c == 'n' || c == 'r' || c == 't') return at + 2;
    if (c == '\0') {
      Fault(at, "a backslash at the end of the pattern never matches");
      // Only the backslash is stepped over; at + 2 would lie past the pattern's end.
      return at + 1;
    }
    Fault(at, std::string("unknown escape \\") + c + " (\\n, \\r, \\t): it never matches");
    return at + 2;
  }

  size_t Alternatives(size_t at, int depth, bool start) {
    size_t end = at;
    do {
      // Each alternative begins with the state from before the '{', since only one of them is
      // taken: at the start of a rule, {A1|A2} yields two start references.
      bool inner = start;
      // end + 1 steps over the '{' the first time and over a '|' after that.
      end = Sequence(end + 1, depth + 1, inner);
    } while (At(end) == '|');
    if (At(end) != '}') {
      if (At(end) == '\0')
        Fault(at, "'{' without its '}': it closes at the end of the pattern");
      else
        Fault(end, Quoted(At(end)) + " where '}' is needed to close '{'");
      return end;
    }
    return Count(end + 1, false);
  }

  size_t Lexicon(size_t at, bool& consumes) {
    size_t i = at + 1;
    // With '~' the element is treated as reading nothing, so references after it can still be at
    // the start.
    consumes = At(i) != '~';
    if (!consumes) ++i;
    auto number = [&] {
      if (At(i) == '-') ++i;
      while (IsDigit(At(i))) ++i;
    };
    number();
    // Up to three more numbers follow, each after a ':'. A number may be missing, as number() also
    // accepts no digits.
    for (int n = 0; n < 3 && At(i) == ':'; ++n) {
      ++i;
      number();
    }
    return i;
  }

  size_t Insert(size_t at) {
    if (At(at + 1) == '\'') {
      std::string_view text;
      bool closed = false;
      size_t end = QuotedText(at + 1, text, closed);
      if (!closed) Fault(at, "the text to write has no closing quote: the rule never matches");
      return end;
    }
    if (IsDigit(At(at + 1)) && At(at + 2) == ':') return at + 3;
    Fault(at, "'@' writes a text in quotes or a register (@'text', @3:): as it stands it never matches");
    return at + 1;
  }

  size_t CaptureOrMute(size_t at, int depth, bool start, bool& consumes) {
    // An optional digit and ':' select the three-character prefix; otherwise '^' stands alone.
    size_t i = IsDigit(At(at + 1)) && At(at + 2) == ':' ? at + 3 : at + 1;
    while (IsBlank(At(i))) ++i;
    // With no element behind it, '^' reads nothing, and the closer is left for the caller.
    if (At(i) == '\0' || IsCloser(At(i))) {
      consumes = false;
      return i;
    }
    // The following element decides consumes. Passing depth + 1 makes a run of '^' count towards
    // the nesting limit, as it recurses in the same way.
    return Element(i, depth + 1, start, consumes);
  }

  size_t Regroup(size_t at) {
    size_t i = at + 1;
    if (IsLetter(At(i))) {
      size_t digits = i + 1;
      while (IsDigit(At(digits))) ++digits;
      if (digits == i + 1)
        Fault(i, "a transform is a rule reference, a letter and a number (#A2)");
      else
        CheckTarget(i, digits);
      i = digits;
    }
    if (At(i) != '\\' && At(i) != '/') return i;
    ++i;
    if (IsDigit(At(i))) ++i;
    // The separator is optional, and whatever else stands here is read as the next element.
    if (At(i) != '\'') return i;
    std::string_view separator;
    bool closed = false;
    size_t end = QuotedText(i, separator, closed);
    if (!closed) Fault(i, "the separator has no closing quote: the rest of the pattern is read as it");
    return end;
  }

  // A reference from its letter to the end of its digits: the rule must
  // exist. Returns it when it does.
  const snv::Rule* CheckTarget(size_t letter, size_t digitsEnd) {
    // 'A' leads to one section and every other letter, in either case, to the other; rules of
    // Axiome2 can't be referred to.
    RuleSection section = At(letter) == 'A' ? RuleSection::Atome : RuleSection::Axiome1;
    size_t index = 0;
    bool huge = false;
    for (size_t i = letter + 1; i < digitsEnd; ++i) {
      // Tested before the multiplication and never reset, so a number long enough to wrap index
      // around is still refused.
      if (index > 100000000) huge = true;
      index = index * 10 + static_cast<size_t>(At(i) - '0');
    }
    const std::vector<snv::Rule>& list = rules_.Rules(section);
    if (huge || index >= list.size()) {
      std::string name = pattern_.substr(letter, digitsEnd - letter);
      std::string where = section == RuleSection::Atome ? "[Atome]" : "[Axiome_1]";
      Fault(letter, name + " refers to no rule: " + where + " has " + std::to_string(list.size()) +
                        (list.size() == 1 ? " rule" : " rules") + ", numbered from 0");
      return nullptr;
    }
    // Set on success only; Reference reads it straight after a non-null result.
    lastTarget_ = RuleId{section, index};
    return &list[index];
  }

  size_t Reference(size_t at, bool start) {
    size_t digits = at + 1;
    while (IsDigit(At(digits))) ++digits;
    if (digits == at + 1) {
      Fault(at, Quoted(At(at)) + " is not an element: a rule reference is a letter and a number (A3, R12)");
      // A count after the lone letter is still read, so that its '(' does not cause a second
      // fault.
      return Count(digits, true);
    }
    // A disabled rule never matches, so it leads nowhere.
    const snv::Rule* target = CheckTarget(at, digits);
    if (target != nullptr && target->enabled && start) startReferences_.push_back({lastTarget_, at});
    return Count(digits, true);
  }

  // An optional "(" count [";" value] ")".
  size_t Count(size_t at, bool valueAllowed) {
    // Having no count is normal and leaves the position unchanged.
    if (At(at) != '(') return at;
    size_t i = CountAlternatives(at + 1, true);
    if (At(i) == ';') {
      if (!valueAllowed) Fault(i, "a value part (after ';') goes with a rule reference only: here it is ignored");
      // The value part is read even where it is not allowed, to find the ')' and go on behind it.
      i = CountAlternatives(i + 1, false);
      while (At(i) != '\0' && At(i) != ')') ++i;
    }
    if (At(i) != ')') {
      Fault(at, "'(' without its ')'");
      return i;
    }
    return i + 1;
  }

  // "n", "n..m", "n..", "..m" joined by "|"; a count (not a value) must
  // allow a number above 0, since every repetition reads something.
  size_t CountAlternatives(size_t at, bool isCount) {
    size_t i = at;
    while (true) {
      while (IsBlank(At(i))) ++i;
      if (At(i) == '\0' || At(i) == ')' || At(i) == ';') return i;
      size_t start = i;
      long long low = 0, high = 0;
      // Number moves i past what it reads, so low must be taken before the test for '..'.
      bool hasLow = Number(i, low), range = false, hasHigh = false;
      if (At(i) == '.' && At(i + 1) == '.') {
        range = true;
        i += 2;
        hasHigh = Number(i, high);
      }
      while (IsBlank(At(i))) ++i;
      // At least one bound is needed, with a delimiter right after it. The pattern's end passes as
      // one because Count reports the missing ')' itself.
      bool wellFormed = (hasLow || hasHigh) && (At(i) == '|' || At(i) == ')' || At(i) == ';' || At(i) == '\0');
      size_t end = i;
      while (At(end) != '\0' && At(end) != '|' && At(end) != ')' && At(end) != ';') ++end;
      std::string text = pattern_.substr(start, end - start);
      // For a count, 0..2 passes because it allows 1 and 2, and 2.. has no upper bound to fail; 0,
      // ..0 and 3..2 are faults. Values skip this second test, so 0 and negative numbers are fine
      // there.
      if (!wellFormed) {
        Fault(start, "'" + text + "' is no count (n, n..m, n.., ..m): it holds for no number");
      } else if (isCount && (range ? (hasHigh && (high < 1 || (hasLow && low > high))) : low < 1)) {
        Fault(start, "the count " + text + " allows no repetition: the element never matches");
      }
      i = end;
      if (At(i) == '|') ++i;
    }
  }

  // Moves i and sets value only when there is a digit; a lone '-' leaves both as they were.
  bool Number(size_t& i, long long& value) const {
    size_t j = i;
    bool negative = At(j) == '-';
    if (negative) ++j;
    if (!IsDigit(At(j))) return false;
    value = 0;
    while (IsDigit(At(j))) {
      // Stops growing at 0x80000000 or above, so long digit strings can't overflow, while the loop
      // still steps over the remaining digits.
      if (value < 0x80000000LL) value = value * 10 + (At(j) - '0');
      ++j;
    }
    if (negative) value = -value;
    i = j;
    return true;
  }

  const snv::RuleEngine& rules_;
  RuleId rule_;
  const std::string& pattern_;
  std::vector<PatternFault>& faults_;
  // Offsets already reported; they belong to one pattern, so a checker serves a single rule.
  std::set<size_t> reported_;
  std::vector<StartReference> startReferences_;
  // The initial value has no meaning: it is read only after CheckTarget has set it.
  RuleId lastTarget_{RuleSection::Atome, 0};
};

std::string RuleLabel(const snv::RuleEngine& rules, RuleId id) {
  return "'" + rules.Rules(id.section)[id.index].name + "'";
}

using StartGraph = std::map<RuleId, std::vector<StartReference>>;

// A path of references from `from` back to `first` through rules after
// `first` only (so that each cycle is found from its first rule alone).
bool PathBack(const StartGraph& graph, RuleId first, RuleId from, std::set<RuleId>& visited,
              std::vector<StartReference>& path) {
  // Rules without start references have no entry in the graph and are dead ends.
  auto edges = graph.find(from);
  if (edges == graph.end()) return false;
  for (const StartReference& edge : edges->second) {
    // Pushed before the test so that a found path includes the reference that closes the cycle;
    // the pop below undoes it when the edge leads nowhere.
    path.push_back(edge);
    if (edge.rule == first) return true;
    // Rules before first have had their own search already. visited lets each rule be entered
    // once, which ends the recursion when the graph has other cycles.
    if (!(edge.rule < first) && visited.insert(edge.rule).second && PathBack(graph, first, edge.rule, visited, path))
      return true;
    path.pop_back();
  }
  return false;
}

// Rules that reach themselves through references made before anything is
// read: each such cycle once, at its first rule.
void FindCycles(const snv::RuleEngine& rules, const StartGraph& graph, std::vector<PatternFault>& faults) {
  std::set<RuleId> reported;
  // The map runs in RuleId order, so a cycle is met first at its lowest rule.
  for (const auto& node : graph) {
    RuleId first = node.first;
    // A rule named in a reported cycle starts no search of its own.
    if (reported.count(first) != 0) continue;
    std::vector<StartReference> path;
    std::set<RuleId> visited;
    if (!PathBack(graph, first, first, visited, path)) continue;
    std::string cycle = RuleLabel(rules, first);
    for (const StartReference& step : path) {
      // The last step leads back to first, so the text reads 'x' -> 'y' -> 'x', and a path of one
      // step is a rule that refers to itself.
      cycle += " -> " + RuleLabel(rules, step.rule);
      reported.insert(step.rule);
    }
    std::string message = path.size() == 1 ? RuleLabel(rules, first) + " refers to itself"
                                           : "the rules " + cycle + " refer to each other";
    // The front of the path is the reference in first's own pattern, so the offset fits the rule
    // reported.
    faults.push_back({first.section, first.index, path.front().offset,
                      message + " before reading a character: matching goes round until the engine's nesting "
                                "limit stops it"});
  }
}

}  // namespace

std::vector<PatternFault> CheckRulePatterns(const snv::RuleEngine& rules) {
  std::vector<PatternFault> faults;
  StartGraph graph;
  for (RuleSection section : {RuleSection::Atome, RuleSection::Axiome1, RuleSection::Axiome2}) {
    const std::vector<snv::Rule>& list = rules.Rules(section);
    for (size_t i = 0; i < list.size(); ++i) {
      // A disabled rule never matches: what its pattern holds does not count.
      if (!list[i].enabled) continue;
      RuleId id{section, i};
      std::vector<StartReference> starts = PatternChecker(rules, id, faults).Check();
      // Keyed by the referring rule; only rules with start references get an entry.
      if (!starts.empty()) graph[id] = std::move(starts);
    }
  }
  FindCycles(rules, graph, faults);
  // Sorting is needed because an unclosed bracket is reported after the faults inside it, and
  // cycles after all the patterns.
  std::stable_sort(faults.begin(), faults.end(), [](const PatternFault& a, const PatternFault& b) {
    if (a.section != b.section) return a.section < b.section;
    if (a.rule != b.rule) return a.rule < b.rule;
    return a.offset < b.offset;
  });
  return faults;
}

}  // namespace snvfont
