// The parser's parts on their own: phrasing patterns, stress, post-lexical
// substitutions and the decision trees' bit stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/framework/Phonemes.h"
#include "engine/text/DecisionTrees.h"
#include "engine/text/FeaturePrograms.h"
#include "engine/text/MarkedCodes.h"
#include "engine/text/PhrasePatterns.h"
#include "engine/text/PostLexicalRules.h"
#include "engine/text/ProsodicHierarchy.h"
#include "engine/text/WordStress.h"
#include "tools/snvfont/PayloadCompiler.h"

namespace snv {
namespace {

// ---- Phrasing patterns ----

constexpr uint8_t Any = pars::PatternAny, Skip = pars::PatternSkip, Begin = pars::PatternBegin,
                  Join = pars::PatternJoin, Set = pars::PatternSet;

// Selects the method under test: MatchMarkers, Test or Act.
enum class Kind { Markers, Test, Action };

// What the last list holds depends on the kind: the markers after a marker rule, the values after
// an action. A Test case leaves it empty because it is not compared.
struct PatternCase {
  const char* name;
  Kind kind;
  std::vector<uint8_t> values;
  std::vector<uint8_t> pattern;
  std::vector<uint32_t> markers;  // before (Markers)
  bool matches;
  std::vector<uint32_t> after;    // markers, or values for an action
};

void PrintTo(const PatternCase& c, std::ostream* out) { *out << c.name; }

class PhrasePattern : public testing::TestWithParam<PatternCase> {};

TEST_P(PhrasePattern, Matches) {
  const PatternCase& c = GetParam();
  std::vector<uint8_t> values = c.values;
  std::vector<uint32_t> markers = c.markers;
  // One marker per value; a case that lists none starts with no marks at all.
  markers.resize(values.size(), 0);
  // Points into the local copy, so an action can change the values without touching the shared
  // parameter.
  const FeatureSpan span{values.data(), values.size(), 1};
  PhrasePatterns patterns;
  switch (c.kind) {
    case Kind::Markers:
      EXPECT_EQ(patterns.MatchMarkers(c.pattern, span, markers.data()), c.matches);
      // Compared after failures too, which shows that a rule that fails leaves the markers as they
      // were.
      EXPECT_EQ(markers, c.after);
      break;
    case Kind::Test:
      EXPECT_EQ(patterns.Test(c.pattern, span), c.matches);
      break;
    case Kind::Action: {
      // 7 is the value the action writes where its pattern has Set, so a 7 in the expected list
      // shows which place was chosen.
      EXPECT_EQ(patterns.Act(c.pattern, span, 7), c.matches);
      EXPECT_EQ(std::vector<uint32_t>(values.begin(), values.end()), c.after);
      break;
    }
  }
}

// In the first case the skip stops before each 5 of 1 5 2 5, and Begin writes 255 at both places.
// Join writes 0 instead: with markers 255 255 and the values 1 3, only the one at the 3 is
// cleared. A marker rule may end before the span does, while a test or action must use up all of
// it, which a last Skip does by itself.
INSTANTIATE_TEST_SUITE_P(
    Patterns, PhrasePattern,
    testing::Values(
        // Marker rules: a 252 tries every unit and keeps every success.
        PatternCase{"EveryFiveBeginsAGroup", Kind::Markers, {1, 5, 2, 5}, {Skip, Begin, 5}, {}, true, {0, 255, 0, 255}},
        PatternCase{"AnyDoesNotTakeTheMark", Kind::Markers, {5, 3, 7}, {5, Begin, Any, 7}, {}, true, {0, 0, 255}},
        PatternCase{"AFailedRuleRestoresTheMarkers", Kind::Markers, {5, 5, 3}, {Begin, 5, 4}, {}, false, {0, 0, 0}},
        PatternCase{"UsedUpAnywhereInTheSpan", Kind::Markers, {5, 9}, {Begin, 5}, {}, true, {255, 0}},
        PatternCase{"JoinContinuesTheGroup", Kind::Markers, {1, 3}, {Skip, Join, 3}, {255, 255}, true, {255, 0}},
        PatternCase{"MarkWhereALastSkipStarts", Kind::Markers, {2, 4, 6}, {2, Begin, Skip}, {}, true, {0, 255, 0}},
        PatternCase{"FailedAttemptsLeaveNothing", Kind::Markers, {5, 1, 5, 2}, {Skip, Begin, 5, 2}, {}, true,
                    {0, 0, 255, 0}},
        // Feature rules and conditions: the whole span.
        PatternCase{"SkipFindsAValue", Kind::Test, {1, 5, 2}, {Skip, 5, Skip}, {}, true, {}},
        PatternCase{"SkipFindsNoValue", Kind::Test, {1, 2}, {Skip, 5, Skip}, {}, false, {}},
        PatternCase{"WholeSpanUsedUp", Kind::Test, {1, 2}, {1, Any}, {}, true, {}},
        PatternCase{"SpanNotUsedUp", Kind::Test, {1, 2, 3}, {1, Any}, {}, false, {}},
        PatternCase{"LastSkipTakesTheRest", Kind::Test, {1, 9, 9}, {1, Skip}, {}, true, {}},
        PatternCase{"MarksIgnored", Kind::Test, {1, 2}, {Begin, 1, Join, 2}, {}, true, {}},
        // Context actions: 255 sets the rule's value.
        PatternCase{"SetsTheFirstMatch", Kind::Action, {1, 5, 5}, {Skip, Set, 5, Skip}, {}, true, {1, 7, 5}},
        PatternCase{"SetsThroughAny", Kind::Action, {3}, {Set, Any}, {}, true, {7}},
        PatternCase{"LastSkipNeedsASetValue", Kind::Action, {1, 2}, {1, Skip}, {}, false, {1, 2}},
        PatternCase{"AFailedActionRestoresTheValues", Kind::Action, {1, 3}, {Set, 1, 2}, {}, false, {1, 3}}),
    [](const testing::TestParamInfo<PatternCase>& param) { return std::string(param.param.name); });

// ---- The hierarchy's rules ----

ParserCode CompiledCode(const std::string& source) {
  // The font tool compiles the source and the parser's own reader takes the bytes, so the test
  // runs on the same form a font contains.
  const std::vector<uint8_t> bytes = snvfont::FindPayloadCompiler("programs")->compile(source);
  ParserCode code;
  // A failure is reported, but the helper still returns, so later expectations may fail as a
  // consequence.
  EXPECT_TRUE(ReadParserCode(bytes.data(), bytes.size(), code));
  return code;
}

// Four words (category, phrase): (1, 0) (2, 2) (1, 0) (6, 1). The word after
// the comma begins the second RP; a feature rule marks the RP with a comma
// and skips the catch-all rule after it; a context rule sets the category of
// the first word of an RP that holds the sentence end.
TEST(ProsodicHierarchy, FeatureAndContextRulesOfALevel) {
  // With the categories 1 2 1 6 the marker rule begins a group after the 2, which gives the RPs 1
  // 2 and 1 6. The first holds a 2 and gets 5 from the first feature rule; the second does not and
  // falls through to the 7.
  const ParserCode code = CompiledCode(
      "[category]\nlast 0 category output\nor 1\n"
      "[level]\nfeatures 2\nfirst 0 output\nor 1\n"
      "marker-rule 1 * 2 begin *\n"
      "feature-rule 1 * 2 * gives 0 5 skip 2\n"
      "feature-rule 1 * gives 0 7\n"
      "context-rule 1 1 * 1 * then 0 0 set any * value 9\n");
  const uint8_t words[] = {1, 0, 2, 2, 1, 0, 6, 1};
  ProsodicHierarchy hierarchy;
  // The table is four rows of two bytes, one row per word.
  hierarchy.Build(code, words, 4, 2, OutputPositionsOf(code.category));
  EXPECT_EQ(hierarchy.Feature(1, 0, 0), 5);  // the RP with the comma
  // The second feature joins the phrase bytes of the RP's words with OR: 0 | 2 = 2 here, and 0 | 1
  // = 1 for the second RP.
  EXPECT_EQ(hierarchy.Feature(1, 0, 1), 2);
  EXPECT_EQ(hierarchy.Feature(1, 1, 0), 7);  // the other: the catch-all rule
  EXPECT_EQ(hierarchy.Feature(1, 1, 1), 1);
  // Only the third word changes, from 1 to 9: it is the first of the RP whose second feature is 1.
  const uint8_t categories[] = {hierarchy.Feature(0, 0, 0), hierarchy.Feature(0, 1, 0), hierarchy.Feature(0, 2, 0),
                                hierarchy.Feature(0, 3, 0)};
  EXPECT_EQ(std::vector<uint8_t>(categories, categories + 4), (std::vector<uint8_t>{1, 2, 9, 6}));
  // Fewer than five levels with output positions: no records.
  for (const WordRecords& records : hierarchy.Records()) EXPECT_FALSE(records.present[0]);
}

// ---- Stress ----

// Items from SAMPA text with marks; "*" before a symbol marks a nucleus.
std::vector<uint16_t> Items(const std::string& text) {
  std::string codes;
  size_t start = 0;
  // Splits the text at each star. For the last piece the position is npos, and substr cuts the
  // oversized count off at the end of the text.
  for (size_t star = text.find('*');; star = text.find('*', start)) {
    // The result is used unchecked, so the texts in the cases must be valid SAMPA.
    const std::optional<std::vector<uint8_t>> piece = SampaToCodes(text.substr(start, star - start));
    codes.append(piece->begin(), piece->end());
    if (star == std::string::npos) break;
    // The code 4 marks the symbol after it as a nucleus. "#b*an*o" is converted as "#b", "an" and
    // "o" with this code between the pieces, so a and o become nuclei.
    codes += '\x04';
    start = star + 1;
  }
  return MarkedCodesToItems(codes);
}

std::string Text(const std::vector<uint16_t>& items) {
  // Each item has two bytes and the length is given in bytes. Nucleus marks do not show in the
  // result, so the expected texts have no stars.
  return PhonemeItemsText(reinterpret_cast<const uint8_t*>(items.data()), items.size() * 2);
}

// The second and third numbers of a morph are the features 2 and 3 that the steps in the case list
// refer to.
struct StressCase {
  const char* name;
  const char* items;
  std::vector<MorphStress> morphs;  // empty: the word has no analysis
  const char* stressed;
};

void PrintTo(const StressCase& c, std::ostream* out) { *out << c.name; }

class Stress : public testing::TestWithParam<StressCase> {};

TEST_P(Stress, Assigned) {
  std::vector<uint16_t> items = Items(GetParam().items);
  const std::vector<MorphStress>& morphs = GetParam().morphs;
  // Changes the items in place. The last argument tells whether the word has an analysis, which
  // here is the same as having any morphs.
  AssignStress(items.data(), items.size(), morphs.data(), morphs.size(), !morphs.empty());
  EXPECT_EQ(Text(items), GetParam().stressed);
}

// In the cases of step 4, feature 3 of the second morph acts on the stress before it: 4 turns
// primary into secondary, 3 clears stress and length, and 1 clears the length alone. The same 3
// does nothing when its own morph is unstressed.
INSTANTIATE_TEST_SUITE_P(
    Words, Stress,
    testing::Values(
        // Step 1: the first item with secondary stress after the part's first becomes primary.
        StressCase{"SecondaryOnlyBecomesPrimary", "#t\"*Es", {}, "#t'Es"},
        StressCase{"TheFirstSecondaryIsPromoted", "#b\"*a-n\"*a", {}, "#b'a-n\"a"},
        // Step 2: feature 2 places the stress before the morph or on the next one.
        StressCase{"PlacedOnTheNucleusBefore", "#b*an*o", {{0, 0, 0}, {2, 1, 0}}, "#b'ano"},
        StressCase{"PlacedOnTheFollowingMorph", "#f*6k*au", {{0, 2, 0}, {2, 0, 0}}, "#f6k'au"},
        // Step 3: no stress at all: the first nucleus.
        StressCase{"FirstNucleusOfAnUnstressedPart", "#d*e:*6", {{0, 0, 0}}, "#d'e:6"},
        // Step 4: feature 3 of a stressed morph reduces the stress before it.
        StressCase{"ReducedToSecondary", "#b'*an'*o", {{0, 0, 0}, {2, 0, 4}}, "#b\"an'o"},
        StressCase{"StressAndLengthCleared", "#b'*a:n'*o", {{0, 0, 0}, {2, 0, 3}}, "#ban'o"},
        StressCase{"LengthCleared", "#b'*a:n'*o", {{0, 0, 0}, {2, 0, 1}}, "#b'an'o"},
        StressCase{"NoReductionBeforeAnUnstressedMorph", "#b'*a:n*o", {{0, 0, 0}, {2, 0, 3}}, "#b'a:no"},
        // Last: later parts keep only secondary stress.
        StressCase{"SecondPartSecondary", "#h'*as#t'*y:r", {}, "#h'as#t\"y:r"}),
    [](const testing::TestParamInfo<StressCase>& param) { return std::string(param.param.name); });

// ---- Post-lexical substitutions ----

Substitution Rule(const std::string& pattern, const std::string& replacement) {
  return {{pattern.begin(), pattern.end()}, {replacement.begin(), replacement.end()}};
}

// The rules are tried in the order given, so their order is part of the case.
struct SubstitutionCase {
  const char* name;
  std::vector<Substitution> rules;
  const char* text;
  const char* result;
};

void PrintTo(const SubstitutionCase& c, std::ostream* out) { *out << c.name; }

class Substitutions : public testing::TestWithParam<SubstitutionCase> {};

TEST_P(Substitutions, Applied) {
  std::string out;
  ApplySubstitutions(GetParam().rules, GetParam().text, out);
  EXPECT_EQ(out, GetParam().result);
}

// Byte 1 opens a set and byte 3 closes it. The literals are split after \x01 because a following d
// would be read as a further hex digit. In "aab" the rule for "ab" fails at the first a, so "a"
// gives 2; at the second a "ab" matches and gives 1, hence "21".
INSTANTIATE_TEST_SUITE_P(
    Rules, Substitutions,
    testing::Values(
        SubstitutionCase{"HashMatchesTheEnd", {Rule("d#", "t")}, "#r'a:d", "#r'a:t"},
        SubstitutionCase{"HashDoesNotMatchInside", {Rule("d#", "t")}, "#r'a:d-a", "#r'a:d-a"},
        SubstitutionCase{"HashMatchesAHash", {Rule("#s", "#z")}, "#s'a-s#s", "#z'a-s#z"},
        SubstitutionCase{"SetOfAlternatives", {Rule("\x01" "dg\x03#", "k")}, "#t'a:g", "#t'a:k"},
        SubstitutionCase{"SetTakesOneByte", {Rule("\x01" "dg\x03", "x")}, "#dgb", "#xxb"},
        SubstitutionCase{"FirstRuleThatMatches", {Rule("ab", "1"), Rule("a", "2")}, "aab", "21"},
        SubstitutionCase{"ReplacementNotScannedAgain", {Rule("a", "aa")}, "aa", "aaaa"},
        SubstitutionCase{"EmptyPatternNeverUsed", {Rule("", "x"), Rule("a", "b")}, "ca", "cb"}),
    [](const testing::TestParamInfo<SubstitutionCase>& param) { return std::string(param.param.name); });

// ---- Decision trees ----

// Writes bits and small numbers as the stream's description gives them.
class Bits {
 public:
  // Keeps only the lowest bit, so Number can pass a shifted value without masking it.
  Bits& Bit(unsigned b) {
    bits_.push_back(static_cast<uint8_t>(b & 1));
    return *this;
  }
  // The prefix gives the width: 0 for two bits, 1 0 for four, 1 1 for eight, each value lowest bit
  // first. 9 is written as 1 0 1 0 0 1 and takes six bits. Bits above the eighth are lost, so
  // larger values must be split by the caller.
  Bits& Number(unsigned v) {
    if (v < 4) {
      Bit(0);
      for (int i = 0; i < 2; ++i) Bit(v >> i);
    } else if (v < 16) {
      Bit(1).Bit(0);
      for (int i = 0; i < 4; ++i) Bit(v >> i);
    } else {
      Bit(1).Bit(1);
      for (int i = 0; i < 8; ++i) Bit(v >> i);
    }
    return *this;
  }
  size_t Size() const { return bits_.size(); }
  Bits& Append(const Bits& other) {
    bits_.insert(bits_.end(), other.bits_.begin(), other.bits_.end());
    return *this;
  }
  // The weight is a whole byte in front of the bit stream. The bits follow, lowest first in each
  // byte, and the last byte is filled up with zeros: 9 bits need (9 + 7) / 8 = 2 bytes, 3 with the
  // weight.
  std::vector<uint8_t> Bytes(uint8_t weight) const {
    std::vector<uint8_t> out(1 + (bits_.size() + 7) / 8, 0);
    out[0] = weight;
    for (size_t i = 0; i < bits_.size(); ++i) out[1 + i / 8] |= static_cast<uint8_t>(bits_[i] << (i % 8));
    return out;
  }

 private:
  std::vector<uint8_t> bits_;
};

// Selects features 3 and 44; the root tests feature 44 < 2 (the first two
// words): leaf {7: 200, 9: 20}, otherwise leaf {9: 100}.
std::vector<uint8_t> HandMadeTrees() {
  Bits stream;
  // A stream with 2 as its second number is expected to be refused as another version in the last
  // test.
  stream.Number(1).Number(1);
  // A feature's number is its byte times 8 plus its bit: 0x08 in byte 0 is feature 3, and 0x10 in
  // byte 5 is 5 * 8 + 4 = 44.
  const unsigned mask[6] = {0x08, 0, 0, 0, 0, 0x10};  // bit 3, bit 44
  for (unsigned byte : mask) stream.Number(byte);
  for (int i = 0; i < 8; ++i) stream.Number(0);
  stream.Number(1).Number(1);  // key and value bytes
  Bits fail;
  // A leaf starts with a 1 bit, then its count, then pairs of key and value: here one pair, 9 with
  // 100.
  fail.Bit(1).Number(1).Number(9).Number(100);
  Bits pass;
  pass.Bit(1).Number(2).Number(7).Number(200).Number(9).Number(20);
  // Counted in bits, not bytes: 1 + 3 + 6 + 10 = 20 for this leaf.
  const size_t distance = fail.Size();
  // The 0 bit marks an inner node. The number 1 is the place of feature 44 among the selected
  // ones, not the feature's own number, and 2 is the limit it is compared with.
  stream.Bit(0).Number(1).Bit(1).Number(2);
  // Four numbers, highest byte first: 20 is written as 0, 0, 0, 20.
  for (int i = 3; i >= 0; --i) stream.Number((distance >> (8 * i)) & 0xFF);
  // The leaf for a failed test must directly follow the node, because the distance leads across
  // exactly its bits to the other leaf.
  stream.Append(fail).Append(pass);
  return stream.Bytes(40);
}

TEST(DecisionTrees, HeaderSelectsTheFeaturesOfTheMask) {
  const std::vector<uint8_t> bytes = HandMadeTrees();
  const TreeHeader header = ReadTreeHeader(bytes.data(), bytes.size());
  EXPECT_TRUE(header.usable);
  EXPECT_EQ(header.weight, 40);
  // An assertion, since the two entries read next have a meaning only if there are two.
  ASSERT_EQ(header.selectedCount, 2);
  EXPECT_EQ(header.selected[0], 3);
  EXPECT_EQ(header.selected[1], 44);
}

TEST(DecisionTrees, WalkFollowsTheDistanceWhenTheTestHolds) {
  const std::vector<uint8_t> bytes = HandMadeTrees();
  const TreeHeader header = ReadTreeHeader(bytes.data(), bytes.size());
  // Values are given in the order of the selected features, so the second is feature 44. As 1 < 2
  // holds, the walk goes 20 bits further to the leaf with two keys.
  const uint8_t firstWord[2] = {0, 1};
  const std::optional<uint64_t> near = WalkTree(bytes.data(), bytes.size(), header, firstWord);
  ASSERT_TRUE(near);
  EXPECT_EQ(LeafProbability(bytes.data(), bytes.size(), header, *near, 7), 200);
  EXPECT_EQ(LeafProbability(bytes.data(), bytes.size(), header, *near, 9), 20);
  // 5 < 2 fails, so the walk stays with the leaf directly after the node, which knows only key 9.
  const uint8_t laterWord[2] = {0, 5};
  const std::optional<uint64_t> far = WalkTree(bytes.data(), bytes.size(), header, laterWord);
  ASSERT_TRUE(far);
  EXPECT_EQ(LeafProbability(bytes.data(), bytes.size(), header, *far, 9), 100);
  // A key the leaf does not list gives no value, which is not the same as a probability of 0.
  EXPECT_FALSE(LeafProbability(bytes.data(), bytes.size(), header, *far, 7));
}

TEST(DecisionTrees, ModelWritesTheSameStream) {
  const std::vector<uint8_t> bytes = HandMadeTrees();
  const std::optional<DecisionTreeModel> model = ReadDecisionTrees(bytes.data(), bytes.size());
  ASSERT_TRUE(model);
  // Compares every byte, so the model must keep the weight and the header as well as the tree.
  EXPECT_EQ(WriteDecisionTrees(*model), bytes);
}

TEST(DecisionTrees, OtherVersionsAndCutStreamsAreNotUsed) {
  std::vector<uint8_t> bytes = HandMadeTrees();
  // Leaves the weight and 16 bits of the stream, which end inside the feature mask.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 3);
  EXPECT_FALSE(ReadTreeHeader(cut.data(), cut.size()).usable);
  Bits other;
  other.Number(1).Number(2);
  const std::vector<uint8_t> version = other.Bytes(40);
  EXPECT_FALSE(ReadTreeHeader(version.data(), version.size()).usable);
  // A stream cut inside the last leaf gives no probability from it.
  const TreeHeader header = ReadTreeHeader(bytes.data(), bytes.size());
  // The stream has 147 bits in 19 bytes, and 128 remain after the cut. The leaf begins at bit 111,
  // so its count and key 7 survive while the value 200 is cut off part way. Header and root lie
  // before that and are still complete.
  bytes.resize(bytes.size() - 3);
  const uint8_t firstWord[2] = {0, 1};
  const std::optional<uint64_t> leaf = WalkTree(bytes.data(), bytes.size(), header, firstWord);
  // Accepts either outcome: a walk that finds no leaf, or a leaf that yields no probability.
  EXPECT_FALSE(leaf && LeafProbability(bytes.data(), bytes.size(), header, *leaf, 7));
}

}  // namespace
}  // namespace snv
