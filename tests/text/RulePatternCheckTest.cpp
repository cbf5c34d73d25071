// The faults snvfont finds in the patterns of a rule source, each at its
// line and column; the engine itself compiles and matches such rules as it
// always did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/snvfont/RuleSource.h"

namespace snvfont {
namespace {

struct CheckCase {
  // Also becomes the name of the generated test, so it may hold only letters, digits and
  // underscores and must be unique in the table.
  const char* name;
  // A whole rule source with ordinary line breaks, not the 0xFF-ended form that the engine
  // compiles.
  std::string source;
  std::vector<std::string> faults;  // "line:column: message"
};

// GoogleTest finds this overload by the type of its argument and prints the case name in place of
// a dump of the object's bytes.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

// Turns each diagnostic into one string, so that position and message are compared together and a
// failure prints them readably.
std::vector<std::string> FaultsOf(const std::string& source) {
  std::vector<std::string> faults;
  for (const SourceDiagnostic& d : CheckRuleSource(source))
    faults.push_back(std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.message);
  return faults;
}

// One rule in [Axiome_1] after one [Atome] rule (A0, a digit): line 4.
std::string Rule(const std::string& pattern) { return "[Atome]\nA = '0'..'9'\n[Axiome_1]\nR = " + pattern + "\n"; }

// One test for each table row, so a wrong message in one case does not hide the others.
class RulePatternCheck : public ::testing::TestWithParam<CheckCase> {};

// Compares the complete lists: a missing fault, an extra one or a different order fails the case,
// and an empty list states that the source is sound.
TEST_P(RulePatternCheck, FindsTheseFaults) { EXPECT_EQ(FaultsOf(GetParam().source), GetParam().faults); }

// Patterns start at column 5, after "R = ", so the bar in 'a'|'b', three characters into the
// pattern, is reported at column 8. An unclosed bracket is reported where it opens, a wrong closer
// where it stands. Columns count characters, not bytes: in the last case the open quote is the
// 15th character, though four two-byte letters come before it in UTF-8. Left recursion is found
// through options as well, since [' '] may read nothing before A1 is reached; a reference after a
// character has been read is no fault.
INSTANTIATE_TEST_SUITE_P(
    Patterns, RulePatternCheck,
    ::testing::Values(
        CheckCase{"sound_pattern", Rule("'a' [A0] <'b' 'c'>(1..) {'x'|A0}(2..3) A0(1..;1..9) ^0:'y' @0: #/3' ' * 'z'"), {}},
        CheckCase{"group_without_its_closer", Rule("<'a' 'b'"),
                  {"4:5: '<' without its '>': it closes at the end of the pattern"}},
        CheckCase{"option_closed_by_another_bracket", Rule("['a'> 'b'"),
                  {"4:9: '>' where ']' is needed to close '['"}},
        CheckCase{"alternatives_without_their_closer", Rule("{'a'|'b'"),
                  {"4:5: '{' without its '}': it closes at the end of the pattern"}},
        CheckCase{"stray_closer", Rule("'a' ] 'b'"), {"4:9: ']' without its '[': the rest of the pattern is ignored"}},
        CheckCase{"bar_outside_alternatives", Rule("'a'|'b'"),
                  {"4:8: '|' outside '{...}': the rest of the pattern is ignored"}},
        CheckCase{"unterminated_literal", Rule("'a' 'bc"), {"4:9: the literal has no closing quote: it never matches"}},
        CheckCase{"final_quote_written_doubled", Rule("'a'''"), {}},
        CheckCase{"empty_literal", Rule("''"), {"4:5: an empty literal never matches"}},
        CheckCase{"range_upside_down", Rule("'z'..'a'"),
                  {"4:5: the range holds no character: its first character comes after its last"}},
        CheckCase{"range_of_texts", Rule("'ab'..'z'"), {"4:5: a range has one character on each side of '..'"}},
        CheckCase{"unknown_escape", Rule("\\q"), {"4:5: unknown escape \\q (\\n, \\r, \\t): it never matches"}},
        CheckCase{"unknown_element", Rule("'a' &"),
                  {"4:9: '&' is not an element of the pattern language: the rule never matches past it"}},
        CheckCase{"letter_without_number", Rule("x"),
                  {"4:5: 'x' is not an element: a rule reference is a letter and a number (A3, R12)"}},
        CheckCase{"count_after_a_literal", Rule("'a'(2)"),
                  {"4:8: a count goes after a rule reference, '<...>' or '{...}' only: here the rule never matches "
                   "past it"}},
        CheckCase{"count_without_its_closer", Rule("A0(1.."), {"4:7: '(' without its ')'"}},
        CheckCase{"malformed_count", Rule("A0(one)"), {"4:8: 'one' is no count (n, n..m, n.., ..m): it holds for no number"}},
        CheckCase{"count_of_nothing", Rule("A0(0)|<'a'>(..0)"), {"4:8: the count 0 allows no repetition: the element never matches",
                                                                    "4:10: '|' outside '{...}': the rest of the pattern is ignored"}},
        CheckCase{"value_part_on_a_group", Rule("<'a'>(1;2)"),
                  {"4:12: a value part (after ';') goes with a rule reference only: here it is ignored"}},
        CheckCase{"reference_to_no_atome_rule", Rule("A1"),
                  {"4:5: A1 refers to no rule: [Atome] has 1 rule, numbered from 0"}},
        CheckCase{"reference_to_no_axiome_rule", Rule("'a' [R1]"),
                  {"4:10: R1 refers to no rule: [Axiome_1] has 1 rule, numbered from 0"}},
        CheckCase{"transform_that_does_not_exist", Rule("'1' #A5"),
                  {"4:10: A5 refers to no rule: [Atome] has 1 rule, numbered from 0"}},
        CheckCase{"insert_of_nothing", Rule("'a' @x"),
                  {"4:9: '@' writes a text in quotes or a register (@'text', @3:): as it stands it never matches",
                   "4:10: 'x' is not an element: a rule reference is a letter and a number (A3, R12)"}},
        CheckCase{"scan_with_nothing_after_it", Rule("'a' *"),
                  {"4:9: '*' at the end of a sequence never matches: the rest must read something"}},
        CheckCase{"left_recursion",
                  "[Atome]\nA = {A0 'x'|'y'}\n",
                  {"2:6: 'A' refers to itself before reading a character: matching goes round until the engine's "
                   "nesting limit stops it"}},
        CheckCase{"left_recursion_through_two_rules",
                  "[Atome]\na = [' '] A1 'x'\nb = A0 'y'\n[Axiome_1]\nw = A0\n",
                  {"2:11: the rules 'a' -> 'b' -> 'a' refer to each other before reading a character: matching goes "
                   "round until the engine's nesting limit stops it"}},
        CheckCase{"right_recursion_is_sound", "[Atome]\na = 'x' [A0]\n", {}},
        CheckCase{"disabled_rule_is_not_checked", "[Atome]\n!a = {A0\n", {}},
        CheckCase{"columns_count_characters", "[Atome]\n<äöü> a = 'ä' 'ö\n",
                  {"2:15: the literal has no closing quote: it never matches"}}),
    [](const ::testing::TestParamInfo<CheckCase>& param) { return std::string(param.param.name); });

// Holds a complete, real rule source against the checker, as a guard against faults reported in
// sound rules. The path is a macro that must be defined when this test is built.
TEST(RulePatternCheck, TheDemoVoicesRulesAreSound) {
  std::string source;
  // Binary mode keeps the bytes as they are on disk, with no translation of line ends on any
  // platform.
  FILE* file = std::fopen(SONVEL_PREP_RULES, "rb");
  // Must stop the test here, as reading from a null stream is undefined.
  ASSERT_NE(file, nullptr);
  // The variable is an int so that the byte 0xFF stays distinct from EOF; a char could end the
  // loop too early or not at all.
  for (int c; (c = std::fgetc(file)) != EOF;) source += static_cast<char>(c);
  std::fclose(file);
  // Compared with an empty list instead of calling empty(), so that a failure prints the faults
  // themselves.
  EXPECT_EQ(FaultsOf(source), std::vector<std::string>{});
}

}  // namespace
}  // namespace snvfont
