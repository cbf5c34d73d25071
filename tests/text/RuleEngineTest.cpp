/*
 * Checks the rule engine by compiling small rule texts, matching them against short subjects and
 * comparing output, consumed length, winning rule name and flags. The texts are built as a font
 * stores them, a mask byte in front of a rule and 0xFF after each line, so the tests enter through
 * Compile. A text must be compiled before it is matched, and an anchor or lexicon set before the
 * match that needs it; each match replaces the results read from the engine, while registers carry
 * over. Further tests count lexicon queries through a stub and feed in broken or random patterns,
 * which must still end.
 */
#include "engine/text/RuleEngine.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/framework/Base.h"

namespace snv {
namespace {

// All seven class bits, 0x01 to 0x40, so the first-character filter lets a rule with this mask be
// tried on any subject.
constexpr char AllClasses = '\x7F';

// A rule text from lines, each ended by 0xFF as a font stores it.
std::string RuleText(const std::vector<std::string>& lines) {
  // The line end is appended after every line, the last one too, so two results of this function
  // can be joined without merging lines.
  std::string text;
  for (const std::string& line : lines) text += line + '\xFF';
  return text;
}

// A rule line admitting every first character.
std::string RuleLine(const std::string& name, const std::string& pattern) {
  // The mask is a raw byte in front of the name, not text; leaving it out would make Compile take
  // the first letter of the name as the mask.
  return std::string(1, AllClasses) + name + "=" + pattern;
}

// Picks the entry point a case runs through: Longest tries the rules side by side and keeps the
// longest match, Cascade runs them in order, each on the output of the one before.
enum class Method { Longest, Cascade };

// One row of the match table. A case that must fail expects empty output, length 0, an empty name
// and no flags, so a result left half written also shows up.
struct MatchCase {
  const char* what;
  // The position in this list is the number a pattern refers to: A1 means the second entry, even
  // when the first one is disabled.
  std::vector<std::string> atome;    // patterns of [Atome], named A0, A1, ...
  std::vector<std::string> axiome1;  // patterns of [Axiome_1], named R0, R1, ...
  std::string subject;
  Method method;
  std::string output;
  // Characters of the text read by the winning rule, not the length of the output: "XIV" gives
  // "14" with length 3. In a cascade it belongs to the last rule that matched, so the subject "1x"
  // can yield 4, read from the intermediate text "eins".
  int length;
  std::string name;
  // MatchTag for the output "#PAU", MatchWordToken for the other matches of the table, and 0 for a
  // failure.
  uint8_t flags;
};

// Writes both headers even when a list is empty, so a case without [Atome] rules still compiles
// and a reference such as A7 fails at match time instead.
std::string CompiledText(const MatchCase& c) {
  std::vector<std::string> lines{"[Atome]"};
  for (size_t i = 0; i < c.atome.size(); ++i) lines.push_back(RuleLine("A" + std::to_string(i), c.atome[i]));
  lines.push_back("[Axiome_1]");
  for (size_t i = 0; i < c.axiome1.size(); ++i) lines.push_back(RuleLine("R" + std::to_string(i), c.axiome1[i]));
  return RuleText(lines);
}

// A limit far above the length of the subjects used here, so that only the patterns decide; the
// limit itself has its own test.
constexpr int NoLimit = 65535;

// Repetition takes as much as it can and the count is checked afterwards, with no retry on fewer.
// {'a'|'b'}(2..3) reads three letters of "abac" and holds, but four of "abab" and fails, although
// three would have been allowed. The value part of a reference works the same way: A0(1..;1..12)
// reads both digits of "13", finds 13 outside 1..12 and does not fall back to "1".
TEST(RuleEngine, MatchesThePatternLanguage) {
  // Regrouping changes the output but not the length. With #/3' ' the digits 1234567 are cut from
  // the right into 1, 234 and 567, giving nine characters for seven read; with #\3' ' they are cut
  // from the left and the short group comes last. Muted text (^) is read without being written,
  // inserted text (@) is written without being read, which is why a rule made of an insertion
  // alone consumes nothing and counts as failed.
  const MatchCase cases[] = {
      {"literal", {}, {"'ab'"}, "abc", Method::Longest, "ab", 2, "R0", MatchWordToken},
      {"literal fails", {}, {"'ab'"}, "xbc", Method::Longest, "", 0, "", 0},
      {"final quote doubled", {}, {"'a'''"}, "a'b", Method::Longest, "a'", 2, "R0", MatchWordToken},
      {"count after repetition", {}, {"{'a'|'b'}(2..3)"}, "abac", Method::Longest, "aba", 3, "R0", MatchWordToken},
      {"count exceeded, no backtracking", {}, {"{'a'|'b'}(2..3)"}, "abab", Method::Longest, "", 0, "", 0},
      {"count not reached", {}, {"{'a'|'b'}(2..3)"}, "a", Method::Longest, "", 0, "", 0},
      {"count of zero never holds", {}, {"<'a'>(0..2) 'b'"}, "b", Method::Longest, "", 0, "", 0},
      {"count at most", {}, {"<'a'>(..2)"}, "aab", Method::Longest, "aa", 2, "R0", MatchWordToken},
      {"count at most exceeded", {}, {"<'a'>(..2)"}, "aaab", Method::Longest, "", 0, "", 0},
      {"count alternatives", {}, {"<'a'>(1|3)"}, "aaab", Method::Longest, "aaa", 3, "R0", MatchWordToken},
      {"first alternative that consumes", {}, {"{'x'|'ab'|'a'}"}, "abc", Method::Longest, "ab", 2, "R0", MatchWordToken},
      {"option taken", {}, {"[ 'x' ]'y'"}, "xy", Method::Longest, "xy", 2, "R0", MatchWordToken},
      {"option left out", {}, {"[ 'x' ]'y'"}, "y", Method::Longest, "y", 1, "R0", MatchWordToken},
      {"failed option leaves no output", {}, {"['a' 'q'] 'a'"}, "ab", Method::Longest, "a", 1, "R0", MatchWordToken},
      {"roman XIV", {}, {"%"}, "XIV", Method::Longest, "14", 3, "R0", MatchWordToken},
      {"roman MCMXCIX", {}, {"%"}, "MCMXCIX", Method::Longest, "1999", 7, "R0", MatchWordToken},
      {"roman lower case", {}, {"%"}, "mmiv", Method::Longest, "2004", 4, "R0", MatchWordToken},
      {"roman IIII fails", {}, {"%"}, "IIII", Method::Longest, "", 0, "", 0},
      {"roman MMMM fails", {}, {"%"}, "MMMM", Method::Longest, "", 0, "", 0},
      {"roman VIIII fails", {}, {"%"}, "VIIII", Method::Longest, "", 0, "", 0},
      {"roman ill-formed place reads nothing", {}, {"%"}, "CMM", Method::Longest, "", 0, "", 0},
      {"roman stops before ill-formed place", {}, {"%"}, "MXCC", Method::Longest, "1000", 1, "R0", MatchWordToken},
      {"roman stops at a non-numeral", {}, {"%"}, "XIIa", Method::Longest, "12", 3, "R0", MatchWordToken},
      {"regroup from the right", {}, {"<'0'..'9'>(1..)#/3' '"}, "1234567", Method::Longest, "1 234 567", 7, "R0", MatchWordToken},
      {"regroup from the left", {}, {"<'0'..'9'>(1..)#\\3' '"}, "1234567", Method::Longest, "123 456 7", 7, "R0", MatchWordToken},
      {"regroup even groups", {}, {"<'0'..'9'>(1..)#/3'.'"}, "123456", Method::Longest, "123.456", 6, "R0", MatchWordToken},
      {"regroup with transform", {"^'1' @'one'"}, {"<'0'..'9'>(1..)#A0\\1'-'"}, "11", Method::Longest, "one-one", 2, "R0", MatchWordToken},
      {"transform that does not match keeps the group", {"^'1' @'one'"}, {"<'0'..'9'>(1..)#A0\\1'-'"}, "12", Method::Longest, "one-2", 2, "R0", MatchWordToken},
      {"regroup alone deletes", {}, {"'a' # 'b'"}, "ab", Method::Longest, "b", 2, "R0", MatchWordToken},
      {"capture and insert", {}, {"^0:'a' 'b' @0:"}, "ab", Method::Longest, "ba", 2, "R0", MatchWordToken},
      {"insert text", {}, {"'a' @'-' 'b'"}, "ab", Method::Longest, "a-b", 2, "R0", MatchWordToken},
      {"mute", {}, {"^'a' 'b'"}, "ab", Method::Longest, "b", 2, "R0", MatchWordToken},
      {"earlier of equal rules wins", {}, {"'a' 'b'", "'ab'"}, "ab", Method::Longest, "ab", 2, "R0", MatchWordToken},
      {"longer later rule wins", {}, {"'a'", "'ab'"}, "ab", Method::Longest, "ab", 2, "R1", MatchWordToken},
      {"tag output", {}, {"'#' <'A'..'Z'>(1..)"}, "#PAU", Method::Longest, "#PAU", 4, "R0", MatchTag},
      {"reference", {"'0'..'9'"}, {"A0 A0"}, "42", Method::Longest, "42", 2, "R0", MatchWordToken},
      {"reference value holds", {"'0'..'9'"}, {"A0(1..;1..12)"}, "12.", Method::Longest, "12", 2, "R0", MatchWordToken},
      {"reference value fails", {"'0'..'9'"}, {"A0(1..;1..12)"}, "13", Method::Longest, "", 0, "", 0},
      {"negative value", {"{'-'|'0'..'9'}"}, {"A0(1..;-5..-1)"}, "-3", Method::Longest, "-3", 2, "R0", MatchWordToken},
      {"disabled rule keeps its index", {"!", "'x'"}, {"A1"}, "x", Method::Longest, "x", 1, "R0", MatchWordToken},
      {"disabled rule never matches", {"!", "'x'"}, {"A0"}, "x", Method::Longest, "", 0, "", 0},
      {"reference beyond the list", {}, {"A7"}, "x", Method::Longest, "", 0, "", 0},
      {"scan", {}, {"* '.'"}, "abc.d", Method::Longest, "abc.", 4, "R0", MatchWordToken},
      {"scan at most 32 positions", {}, {"* '.'"}, std::string(31, 'a') + ".", Method::Longest, std::string(31, 'a') + ".", 32, "R0", MatchWordToken},
      {"scan beyond 32 positions fails", {}, {"* '.'"}, std::string(32, 'a') + ".", Method::Longest, "", 0, "", 0},
      {"escape", {}, {"'a' \\t"}, "a\tb", Method::Longest, "a\t", 2, "R0", MatchWordToken},
      {"unknown escape fails", {}, {"'a' \\q"}, "a\\q", Method::Longest, "", 0, "", 0},
      {"step back", {}, {"'a' \xAB 'ab'"}, "ab", Method::Longest, "aab", 2, "R0", MatchWordToken},
      {"step back fails at the start", {}, {"\xAB 'a'"}, "a", Method::Longest, "", 0, "", 0},
      {"skip", {}, {"\xBB 'b'"}, "ab", Method::Longest, "b", 2, "R0", MatchWordToken},
      {"group consuming nothing fails", {}, {"'a' <@'z'>"}, "a", Method::Longest, "", 0, "", 0},
      {"rule consuming nothing fails", {}, {"@'z'"}, "a", Method::Longest, "", 0, "", 0},
      {"start anchor without look-ahead", {}, {"\xA7 'a'"}, "a", Method::Longest, "", 0, "", 0},
      {"cascade feeds each output on", {}, {"^'1' @'eins'", "'ein' ^'s' @'s!'"}, "1x", Method::Cascade, "eins!", 4, "R1", MatchWordToken},
      {"cascade skips what does not match", {}, {"'q'", "'a'"}, "ab", Method::Cascade, "a", 1, "R1", MatchWordToken},
      {"cascade without a match", {}, {"'q'"}, "ab", Method::Cascade, "", 0, "", 0},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh engine for each case, because registers persist between matches and could otherwise
    // carry text from one row into the next.
    RuleEngine engine;
    std::string text = CompiledText(c);
    // Compile succeeds even for patterns that can never match, such as an unknown escape or a
    // reference beyond the list; these faults show only as a failed match.
    ASSERT_TRUE(engine.Compile(text.data(), text.size()));
    // Only the longest match takes a limit; the cascade has no such argument.
    int length = c.method == Method::Longest ? engine.MatchLongest(c.subject.c_str(), RuleSection::Axiome1, NoLimit)
                                             : engine.MatchCascade(c.subject.c_str(), RuleSection::Axiome1);
    EXPECT_EQ(engine.Output(), c.output);
    EXPECT_EQ(length, c.length);
    // The stored length must agree with the returned one after a failure too, where both are 0.
    EXPECT_EQ(engine.MatchLength(), c.length);
    EXPECT_EQ(engine.MatchName(), c.name);
    EXPECT_EQ(engine.MatchFlags(), c.flags);
  }
}

// The limit is exclusive. On "abcd" the limit 4 admits the three letters of the first rule; at 3
// that match is no longer below the limit and the two-letter rule wins; at 2 neither is left.
TEST(RuleEngine, LongestMatchStaysBelowTheLimit) {
  RuleEngine engine;
  std::string text = RuleText({"[Axiome_2]", RuleLine("long", "'abc'"), RuleLine("short", "'ab'")});
  ASSERT_TRUE(engine.Compile(text.data(), text.size()));
  EXPECT_EQ(engine.MatchLongest("abcd", RuleSection::Axiome2, 4), 3);
  EXPECT_EQ(engine.MatchName(), "long");
  EXPECT_EQ(engine.MatchLongest("abcd", RuleSection::Axiome2, 3), 2);
  EXPECT_EQ(engine.MatchName(), "short");
  EXPECT_EQ(engine.MatchLongest("abcd", RuleSection::Axiome2, 2), 0);
  // The output of the previous, successful match must be gone once a match fails.
  EXPECT_EQ(engine.Output(), "");
}

// The mask byte is compared with the class of the subject's first character before a rule is
// tried, in both matching methods.
TEST(RuleEngine, FirstCharacterMaskFiltersRules) {
  struct MaskCase {
    uint8_t subjectFirst;
    uint8_t expectedClass;
  };
  // Pairs on both sides of each border: 'm' and 'n' fall into different classes, as do 'M' and
  // 'N'. The bytes 0xC4, 0xDF and 0xFC are German letters in Latin-1 and have a class of their
  // own, while 0xE9, an accented letter outside German, shares the last class with the blank and
  // '#'.
  const MaskCase classes[] = {{'a', 0x01}, {'m', 0x01}, {'n', 0x02}, {'z', 0x02}, {'A', 0x04}, {'M', 0x04},
                              {'N', 0x08}, {'Z', 0x08}, {0xC4, 0x10}, {0xDF, 0x10}, {0xFC, 0x10}, {'0', 0x20},
                              {'9', 0x20}, {' ', 0x40}, {0xE9, 0x40}, {'#', 0x40}};
  // The cast makes a failure print the character as a number; a uint8_t would be streamed as a raw
  // character.
  for (const MaskCase& c : classes) EXPECT_EQ(FirstCharClass(c.subjectFirst), c.expectedClass) << int(c.subjectFirst);

  RuleEngine engine;
  // The pattern is the skip operator, which accepts any character, so when "x" is refused only the
  // mask can be the reason.
  std::string digitsOnly = std::string(1, static_cast<char>(FirstCharDigit)) + "num=\xBB";
  std::string text = RuleText({"[Axiome_1]", digitsOnly});
  ASSERT_TRUE(engine.Compile(text.data(), text.size()));
  EXPECT_EQ(engine.MatchLongest("7", RuleSection::Axiome1, NoLimit), 1);
  EXPECT_EQ(engine.MatchLongest("x", RuleSection::Axiome1, NoLimit), 0);
  EXPECT_EQ(engine.MatchCascade("x", RuleSection::Axiome1), 0);
}

// A capture into a register takes text out of the output and keeps it for later matches: "kabc"
// reads four characters but writes only "k". The second rule then writes register 3 after its own
// letter, so "uabc" comes out for a single character read.
TEST(RuleEngine, RegistersPersistBetweenMatches) {
  RuleEngine engine;
  std::string text = RuleText({"[Axiome_1]", RuleLine("keep", "'k' ^3:<'a'..'z'>(1..)"), RuleLine("use", "'u' @3:")});
  ASSERT_TRUE(engine.Compile(text.data(), text.size()));
  EXPECT_EQ(engine.MatchLongest("kabc", RuleSection::Axiome1, NoLimit), 4);
  EXPECT_EQ(engine.Output(), "k");
  EXPECT_EQ(engine.Register(3), "abc");
  EXPECT_EQ(engine.MatchLongest("u", RuleSection::Axiome1, NoLimit), 1);
  EXPECT_EQ(engine.Output(), "uabc");
  // A rule tried and not chosen leaves the registers alone.
  EXPECT_EQ(engine.MatchLongest("kx", RuleSection::Axiome1, 2), 0);
  // On "kx" the rule reads two characters, which is not below the limit 2. Its capture of "x" must
  // therefore not replace the "abc" stored earlier.
  EXPECT_EQ(engine.Register(3), "abc");
  EXPECT_EQ(engine.Register(10), "");
}

// The anchor is a position in the text, not the start of the pattern. With the anchor on 'a' the
// nested A0 fails at 'b' and R1 wins with length 1; moved on to 'b', it makes R1 fail and lets R0
// read both letters.
TEST(RuleEngine, StartAnchorHoldsOnlyWhereTheLookAheadBegins) {
  RuleEngine engine;
  std::string text = RuleText({"[Atome]", RuleLine("A0", "\xA7 'b'"), "[Axiome_1]", RuleLine("R0", "'a' A0"),
                               RuleLine("R1", "\xA7 'a'")});
  ASSERT_TRUE(engine.Compile(text.data(), text.size()));
  // A named array, because SetAnchor and MatchLongest must be given pointers into the same buffer
  // for the positions to compare equal.
  const char lookAhead[] = "ab";
  engine.SetAnchor(lookAhead);
  EXPECT_EQ(engine.MatchLongest(lookAhead, RuleSection::Axiome1, NoLimit), 1);
  EXPECT_EQ(engine.MatchName(), "R1");
  engine.SetAnchor(lookAhead + 1);
  EXPECT_EQ(engine.MatchLongest(lookAhead, RuleSection::Axiome1, NoLimit), 2);
  EXPECT_EQ(engine.MatchName(), "R0");
}

// Computes from a pattern alone which first-character classes it can start with. The masks of
// referenced rules come from the callback, so no engine has to be compiled.
TEST(RuleEngine, DerivesTheFirstCharactersOfAPattern) {
  // Atome 0 admits digits, Axiome_1 0 lower-case a-m; nothing else exists.
  RuleEngine::MaskLookup maskOf = [](RuleSection section, size_t index) -> uint8_t {
    // A zero mask stands for a rule that does not exist, and a pattern starting with such a
    // reference, like A5, gets zero as well.
    if (index != 0) return 0;
    return section == RuleSection::Atome ? FirstCharDigit : FirstCharLowerAM;
  };
  struct FirstCase {
    const char* pattern;
    uint8_t mask;
  };
  // Elements that read nothing are passed over: in @'z' #A0 ^0:'A' 'b' the first character read is
  // 'A'. An option adds its own class to that of what follows, since it may be left out. 'Y'..'b'
  // covers three classes because punctuation lies between 'Z' and 'a' in the character set. A
  // roman numeral gives 0x0F, the four letter classes, as its letters lie in both halves of the
  // alphabet and in both cases.
  const FirstCase cases[] = {
      {"'ab'", FirstCharLowerAM},
      {"'a'..'z'", FirstCharLowerAM | FirstCharLowerNZ},
      {"'Y'..'b'", FirstCharUpperNZ | FirstCharOther | FirstCharLowerAM},
      {"A0(1..)", FirstCharDigit},
      {"B0", FirstCharLowerAM},
      {"A5", 0},
      {"['x'] 'N'", FirstCharLowerNZ | FirstCharUpperNZ},
      {"@'z' #A0 ^0:'A' 'b'", FirstCharUpperAM},
      {"{'a'|\\t|<'0'>(2)}", FirstCharLowerAM | FirstCharOther | FirstCharDigit},
      {"$~ 'q'", FirstCharLowerNZ},
      {"$", 0x7F},
      {"* '.'", 0x7F},
      {"\xBB 'a'", 0x7F},
      {"%", 0x0F},
      {"'\xE4'", FirstCharGerman},
      {"", 0},
  };
  for (const FirstCase& c : cases) {
    EXPECT_EQ(RuleEngine::FirstCharClasses(c.pattern, maskOf), c.mask) << c.pattern;
  }
}

// Answers every word query with fixed values and counts the questions.
class StubLexicon : public Base {
 public:
  // The score word packs two scores in hundredths, one in each 16-bit half.
  StubLexicon(int length, uint32_t category, uint32_t scoreWord)
      : Base(nullptr), length_(length), category_(category), scoreWord_(scoreWord) {}
  int Process(const uint8_t*, uint32_t) override { return 1; }
  // The answer is the length of the known word, capped at the length asked for. Without the cap a
  // one-letter text would be reported as a three-letter word by the fixture below.
  int CountAnalyses(const char*, int length) override {
    ++counts;
    return std::min(length_, length);
  }
  // Records the length it was asked about, so a test can see that only the known word is analysed
  // and not the rest of the text.
  int AnalyseWord(const char*, int length, uint32_t* scoreWord, int* analysedLength) override {
    ++analyses;
    lastLength = length;
    *scoreWord = scoreWord_;
    *analysedLength = length_;
    return static_cast<int>(category_);
  }
  int counts = 0;
  int analyses = 0;
  int lastLength = 0;

 private:
  int length_;
  uint32_t category_;
  uint32_t scoreWord_;
};

// The numbers after $ are a category and up to three thresholds. The first two are compared as
// hundredths: $0:3:2 needs 300 and 200 and just holds, $0:4 needs 400 and fails. The third is
// compared with the ratio 200 * 100 / 300 = 66, so 66 holds and 67 does not.
TEST(RuleEngine, LexiconOperatorAsksTheLexicon) {
  // Score word: high half 300, low half 200 (ratio 66); category 0x0203.
  StubLexicon lexicon(4, 0x0203, (300u << 16) | 200u);
  struct LexiconCase {
    const char* pattern;
    std::string output;
    int length;
  };
  // The category is 0x0203, which is 515; 3 is its low byte and 512 its high byte alone, and all
  // three hold, while 4 shares no bit with it and fails. The form $~ asks without reading, so 'H'
  // still finds the first letter of the word. A negative third threshold, unlike the first, is not
  // wrapped to a large number and lets the ratio 66 pass.
  const LexiconCase cases[] = {
      {"$", "Haus", 4},
      {"$ 'x'", "Hausx", 5},
      {"$~ 'H'", "H", 1},
      {"$0:3:2", "Haus", 4},
      {"$0:4", "", 0},
      {"$0:1:3", "", 0},
      {"$0:1:1:66", "Haus", 4},
      {"$0:1:1:67", "", 0},
      {"$3", "Haus", 4},
      {"$515", "Haus", 4},
      {"$512", "Haus", 4},
      {"$4", "", 0},
      {"$-1", "", 0},
      // The first two thresholds are held as 16-bit unsigned hundredths:
      // -1 becomes 65436 and nothing reaches it.
      {"$0:-1", "", 0},
      {"$0:1:1:-5", "Haus", 4},
  };
  for (const LexiconCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    RuleEngine engine;
    engine.SetLexicon(&lexicon);
    std::string text = RuleText({"[Axiome_1]", RuleLine("lex", c.pattern)});
    ASSERT_TRUE(engine.Compile(text.data(), text.size()));
    // The subject has one letter more than the known word, so a length of 4 shows that the
    // operator reads just what the lexicon reports.
    EXPECT_EQ(engine.MatchLongest("Hausx", RuleSection::Axiome1, NoLimit), c.length);
    EXPECT_EQ(engine.Output(), c.output);
  }
}

// An engine over Axiome_1 rules whose lexicon knows every word as three
// letters long, with both score halves at 100.
class LexiconRules : public ::testing::Test {
 protected:
  // Names the rules a, b, c by position, which suits up to 26 rules. The function returns void
  // because ASSERT_TRUE needs it; a failed assertion leaves only this function, not the calling
  // test.
  void Use(const std::vector<std::string>& axiome1) {
    std::vector<std::string> lines{"[Axiome_1]"};
    for (size_t i = 0; i < axiome1.size(); ++i) {
      lines.push_back(RuleLine(std::string(1, static_cast<char>('a' + i)), axiome1[i]));
    }
    std::string text = RuleText(lines);
    ASSERT_TRUE(engine.Compile(text.data(), text.size()));
    engine.SetLexicon(&lexicon);
  }
  // Declared before the engine, which is given its address: members are destroyed in reverse
  // order, so the lexicon outlives the engine.
  StubLexicon lexicon{3, 0, (100u << 16) | 100u};
  RuleEngine engine;
};

// The first rule asks once and the second twice, all at the same position, yet the lexicon sees
// one count and one analysis. The second rule wins because it also reads the 'x' after the three
// known letters.
TEST_F(LexiconRules, AnswersAreCachedPerMatch) {
  Use({"$", "$~ $ 'x'", "'z'"});
  EXPECT_EQ(engine.MatchLongest("Tagx", RuleSection::Axiome1, NoLimit), 4);
  EXPECT_EQ(engine.Output(), "Tagx");
  EXPECT_EQ(lexicon.counts, 1);
  EXPECT_EQ(lexicon.analyses, 1);
  EXPECT_EQ(lexicon.lastLength, 3);
  // Each longest match starts with an empty cache.
  EXPECT_EQ(engine.MatchLongest("Tagx", RuleSection::Axiome1, NoLimit), 4);
  EXPECT_EQ(lexicon.counts, 2);

  // With no lexicon set the operator fails, so neither $ rule matches and the counter stays where
  // it was.
  engine.SetLexicon(nullptr);
  EXPECT_EQ(engine.MatchLongest("Tagx", RuleSection::Axiome1, NoLimit), 0);
  EXPECT_EQ(lexicon.counts, 2);
}

TEST_F(LexiconRules, CascadeAsksAgainOnceTheTextChanged) {
  // Rule a turns "Tag" into "N"; b and c each read that "N" and write it again. A rule that
  // matches makes the text new even if its content stays the same, so the answer stored for b is
  // not reused for c.
  Use({"$~ ^'T' @'N'", "$~ 'N'", "$~ 'N'"});
  EXPECT_EQ(engine.MatchCascade("Tag", RuleSection::Axiome1), 1);
  EXPECT_EQ(engine.Output(), "N");
  EXPECT_EQ(engine.MatchName(), "c");
  // "Tag" once, "N" once after rule a, and again after rule b wrote "N".
  EXPECT_EQ(lexicon.counts, 3);
}

// The first byte of a rule line is its mask whatever it looks like: 0x20 is a blank on screen but
// here means digits only. Either '=' or ':' ends the name, and only the first of them, so ":="
// leaves "= " in front of the pattern. A leading '!' is dropped from the name and disables the
// rule, which keeps its place in the list. Empty lines, lines without a separator and rules before
// the first header are passed over.
TEST(RuleEngine, CompilesSectionsAndRuleLines) {
  // Some literals are split after "\x7F" because a hex escape takes in every hex digit that
  // follows, here the 'd' of "digit".
  std::string text = RuleText({
      "\x7Fignored='a'",  // before the first header
      "[Atome] trailing text",
      "\x7F" "digit  [cond] := '0'..'9'",
      "\x7F!off='x'",
      "\x7F-not a rule",
      "",
      "[Axiome_1]",
      "\x20" "spaced\t:\t'y'",
      "[Axiome_2]",
      "\x7Flast='z'",
  });
  text.pop_back();  // the last line may lack its line end
  RuleEngine engine;
  ASSERT_TRUE(engine.Compile(text.data(), text.size()));
  const std::vector<Rule>& atome = engine.Rules(RuleSection::Atome);
  ASSERT_EQ(atome.size(), 2u);
  EXPECT_EQ(atome[0].name, "digit");
  EXPECT_EQ(atome[0].condition, "cond");
  EXPECT_EQ(atome[0].pattern, "= '0'..'9'");
  EXPECT_TRUE(atome[0].enabled);
  EXPECT_EQ(atome[0].firstCharMask, 0x7F);
  EXPECT_EQ(atome[1].name, "off");
  EXPECT_FALSE(atome[1].enabled);
  const std::vector<Rule>& axiome1 = engine.Rules(RuleSection::Axiome1);
  ASSERT_EQ(axiome1.size(), 1u);
  EXPECT_EQ(axiome1[0].firstCharMask, 0x20);
  EXPECT_EQ(axiome1[0].pattern, "'y'");
  ASSERT_EQ(engine.Rules(RuleSection::Axiome2).size(), 1u);
  EXPECT_EQ(engine.Rules(RuleSection::Axiome2)[0].pattern, "'z'");

  // Text after a NUL or beyond the length is not read.
  std::string cut = RuleText({"[Axiome_1]", RuleLine("a", "'a'")}) + '\0' + RuleText({RuleLine("b", "'b'")});
  // The full size is passed, so it is the NUL alone that keeps rule b out.
  ASSERT_TRUE(engine.Compile(cut.data(), cut.size()));
  EXPECT_EQ(engine.Rules(RuleSection::Axiome1).size(), 1u);
  // Twelve bytes are the ten of the header, its line end and the mask byte of the rule, which
  // leaves a line without name or pattern.
  ASSERT_TRUE(engine.Compile(cut.data(), 12));
  EXPECT_EQ(engine.Rules(RuleSection::Axiome1).size(), 0u);

  // A section value outside the three names no list.
  EXPECT_TRUE(engine.Rules(static_cast<RuleSection>(3)).empty());
  EXPECT_EQ(engine.MatchLongest("a", static_cast<RuleSection>(-1), NoLimit), 0);
}

// A false result does not mean an empty engine: the rules read before the unknown header stay and
// can be matched, those after it are lost.
TEST(RuleEngine, UnknownHeaderStopsCompilationKeepingEarlierRules) {
  std::string text = RuleText({"[Axiome_1]", RuleLine("kept", "'a'"), "[Axiome_3]", RuleLine("lost", "'b'")});
  RuleEngine engine;
  EXPECT_FALSE(engine.Compile(text.data(), text.size()));
  ASSERT_EQ(engine.Rules(RuleSection::Axiome1).size(), 1u);
  EXPECT_EQ(engine.MatchLongest("a", RuleSection::Axiome1, NoLimit), 1);
  EXPECT_EQ(engine.MatchLongest("b", RuleSection::Axiome1, NoLimit), 0);
  // A new compile replaces all lists.
  std::string other = RuleText({"[Atome]", RuleLine("x", "'x'")});
  EXPECT_TRUE(engine.Compile(other.data(), other.size()));
  EXPECT_TRUE(engine.Rules(RuleSection::Axiome1).empty());
}

TEST(RuleEngine, DamagedPatternsEndCleanly) {
  struct DamagedCase {
    std::vector<std::string> atome;
    std::string pattern;
    std::string subject;
    int length;
  };
  // A bracket left open closes at the end of the pattern, so <'a' still reads one letter, while a
  // stray closer ends the pattern and keeps what was read before it. The self-referring rules have
  // to stop at the nesting limit; in {A0|A0|'a'} each level tries two more, so the work could
  // double with every level if depth were the only bound.
  const DamagedCase cases[] = {
      {{}, "'abc", "abc", 0},
      {{}, "'a' '", "a'", 0},
      {{"'0'..'9'"}, "A0(1..", "12", 2},
      {{}, "<'a'", "aa", 1},
      {{}, "{'a'|'b'", "b", 1},
      {{}, "['a'", "a", 1},
      {{}, "'a'..'", "a", 0},
      {{}, "#A9\\", "a", 0},
      {{}, "^", "a", 0},
      {{"A0"}, "A0", "a", 0},
      {{"'a' A0"}, "A0", std::string(500, 'a'), 0},
      {{"{A0|A0|'a'}(1..)"}, "A0", "aaaa", 0},
      {{"<A0 A0>(1..)"}, "A0 'a'", "aaaa", 0},
      {{}, "'a' >'b'", "ab", 1},
      {{}, "'a' =", "a", 0},
      // Nesting deeper than any stack: the constructs give up, nothing overflows.
      {{}, std::string(200000, '<') + "'a'", "a", 0},
      {{}, std::string(200000, '{') + "'a'", "a", 0},
      {{}, std::string(200000, '[') + "'a'", "a", 0},
      {{}, std::string(200000, '^') + "'a'", "a", 0},
  };
  for (const DamagedCase& c : cases) {
    // Shortened because some of these patterns are 200,000 characters long.
    SCOPED_TRACE(c.pattern.substr(0, 40));
    MatchCase m{"", c.atome, {c.pattern}, c.subject, Method::Longest, "", 0, "", 0};
    std::string text = CompiledText(m);
    RuleEngine engine;
    ASSERT_TRUE(engine.Compile(text.data(), text.size()));
    EXPECT_EQ(engine.MatchLongest(c.subject.c_str(), RuleSection::Axiome1, NoLimit), c.length);
    // With a single rule the cascade has nothing to feed on, so both methods must read the same
    // length.
    EXPECT_EQ(engine.MatchCascade(c.subject.c_str(), RuleSection::Axiome1), c.length);
  }
}

// Each letter read opens one more nested reference, so the depth grows with the token. The
// reference is by position: A0 means the first [Atome] rule, although that rule is named "a".
TEST(RuleEngine, RightRecursionReachesLongTokensAndEndsBeyond) {
  RuleEngine engine;
  std::string text = RuleText({"[Atome]", RuleLine("a", "'a' [A0]"), "[Axiome_1]", RuleLine("R", "A0")});
  ASSERT_TRUE(engine.Compile(text.data(), text.size()));
  std::string token(300, 'a');
  EXPECT_EQ(engine.MatchLongest(token.c_str(), RuleSection::Axiome1, NoLimit), 300);
  EXPECT_EQ(engine.Output(), token);
  // Past the nesting bound the innermost option gives up; the rest stands.
  std::string longer(5000, 'a');
  int n = engine.MatchLongest(longer.c_str(), RuleSection::Axiome1, NoLimit);
  // Only the range is checked, so the nesting bound may change as long as tokens of 300 letters
  // still match whole.
  EXPECT_GE(n, 300);
  EXPECT_LT(n, 5000);
}

// Random rule texts and subjects: under the sanitizers this shows that no
// rule text makes the engine read outside its input.
TEST(RuleEngine, SurvivesRandomRuleTexts) {
  const std::string alphabet = "'\"<>{}[]|()*%$~:@^#\\/.;-0123456789aAbBxX \t\xA7\xAB\xBB\xFF\n";
  // A fixed seed, and a plain remainder instead of a library distribution, give the same texts on
  // every run and platform, so a failing round can be repeated.
  std::mt19937 random(6);
  for (int round = 0; round < 400; ++round) {
    std::string text = "[Atome]\xFF\x7F" "A0=";
    for (int i = 0; i < 60; ++i) {
      // The first 30 characters go into the [Atome] rule and the other 30 into the [Axiome_1]
      // rule. The alphabet holds 0xFF too, so a rule may be cut into several lines.
      if (i == 30) text += "\xFF[Axiome_1]\xFF\x7FR0=";
      text += alphabet[random() % alphabet.size()];
    }
    std::string subject;
    for (int i = 0; i < 12; ++i) subject += "ab0X'#-.\t "[random() % 10];
    RuleEngine engine;
    // The result is ignored: the random text may contain a broken header, and the lists read up to
    // there must still be usable.
    engine.Compile(text.data(), text.size());
    int longest = engine.MatchLongest(subject.c_str(), RuleSection::Axiome1, NoLimit);
    EXPECT_LE(longest, static_cast<int>(subject.size()));
    // A cascade in which no rule consumed leaves no output and no name.
    if (engine.MatchCascade(subject.c_str(), RuleSection::Axiome1) == 0) {
      EXPECT_EQ(engine.Output(), "") << text;
      EXPECT_EQ(engine.MatchName(), "") << text;
    }
  }
}

}  // namespace
}  // namespace snv
