/*
 * Runs PhonFXBase on sentences built in memory and checks the units it sends on, mostly as SAMPA
 * text. A Sentence collects the input units, the fixture loads rule text as a component, and a
 * RecordingModule behind PhonFXBase keeps what each Process call sends. Words travel as 16-bit
 * phoneme items, which the rules see as text. Run clears the recorded calls first, so one test can
 * rewrite several words in turn.
 */
#include "engine/text/PhonFXBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/FontWriter.h"
#include "engine/framework/PhonemeUnits.h"
#include "engine/framework/Phonemes.h"
#include "engine/framework/Records.h"
#include "engine/framework/TextReference.h"
#include "engine/text/MarkedCodes.h"
#include "tests/text/InterpreterTestModules.h"

namespace snv {
namespace {

using namespace phoneme_item;
using texttest::RecordingModule;
using texttest::SeenUnit;

constexpr char AllFirstCharacters = '\x7F';

// A rule text of "[Axiome_1]" rules, each line ended by 0xFF.
std::vector<uint8_t> RuleText(const std::vector<std::string>& patterns) {
  std::string text = "[Axiome_1]\xFF";
  // The rules are named R0, R1 and so on in list order. A list holding ^'x' @'k' gives the header
  // line, then the byte 0x7F, "R0=^'x' @'k'" and 0xFF; an empty list leaves the header alone.
  for (size_t i = 0; i < patterns.size(); ++i)
    text += std::string(1, AllFirstCharacters) + "R" + std::to_string(i) + "=" + patterns[i] + "\xFF";
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint16_t> Items(const std::string& sampa) {
  auto items = SampaTextToItems(sampa);
  EXPECT_TRUE(items.has_value()) << sampa;
  return items.value_or(std::vector<uint16_t>{});
}

// Items are stored low byte first: 0x74 0x01 becomes 0x0174. The condition i + 1 < size leaves out
// an odd last byte and also holds up for empty data, where size - 1 would wrap around.
std::vector<uint16_t> ItemsOf(const std::vector<uint8_t>& data) {
  std::vector<uint16_t> items;
  for (size_t i = 0; i + 1 < data.size(); i += 2) items.push_back(static_cast<uint16_t>(data[i] | data[i + 1] << 8));
  return items;
}

// The units of a sentence as the parser sends them.
class Sentence {
 public:
  // Writes one finished unit: the record, the items, then the flush to out_, after which the next
  // call starts a new unit. When called on a temporary Sentence, the returned reference is good
  // only until the end of the full expression, so pass it straight to Run.
  Sentence& Word(const std::vector<uint16_t>& items) {
    rec::AddU32(unit_, rec::PCWORD, 0x0101);
    AppendPhonemeItems(unit_, items.data(), items.size());
    unit_.FlushUnit(out_);
    return *this;
  }
  Sentence& Word(const std::string& sampa) { return Word(Items(sampa)); }
  // A word the parser could not analyse: its text reference travels on.
  Sentence& Unanalysed(const char* text) {
    AppendTextReference(unit_, text, static_cast<uint32_t>(std::char_traits<char>::length(text)));
    unit_.FlushUnit(out_);
    return *this;
  }
  Sentence& RecordsOnly() {
    rec::AddEmpty(unit_, rec::MsgSentenceEnd);
    unit_.FlushUnit(out_);
    return *this;
  }
  const uint8_t* Units() const { return out_.Data(); }
  uint32_t Length() const { return out_.Length(); }
  std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(Units(), Units() + Length()); }

 private:
  UnitWriter unit_;
  Stream out_;
};

class PhonFXTest : public ::testing::Test {
 protected:
  void UseRules(const std::vector<std::string>& patterns) { UseRuleText(RuleText(patterns)); }
  void UseRuleText(const std::vector<uint8_t>& text) {
    ChunkNode root(BlankChunkId, true);
    FontWriter::AddComponent(root, PhonFXBase::ChunkIdPHFX, MakeTestUuid(1), "Lautregeln", text);
    ASSERT_EQ(phonFX_.LoadChunk(root.FirstChild()), 1);
  }
  // The one stream PhonFX sent for the sentence.
  std::vector<SeenUnit> Run(const Sentence& in) {
    next_.calls.clear();
    EXPECT_EQ(phonFX_.Process(in.Units(), in.Length()), 1);
    EXPECT_EQ(next_.calls.size(), 1u);
    return next_.calls.empty() ? std::vector<SeenUnit>{} : next_.calls.back();
  }
  // The pronunciation PhonFX makes of one word, as SAMPA text with marks.
  std::string Rewrite(const std::string& sampa) {
    std::vector<SeenUnit> out = Run(Sentence().Word(sampa));
    if (out.size() != 1) return "(" + std::to_string(out.size()) + " units)";
    std::vector<uint16_t> items = ItemsOf(out[0].data);
    return ItemsToSampaText(items.data(), items.size());
  }

  // Has to stand before next_: members are initialised in declaration order, and next_ is given
  // this module's address.
  PhonFXBase phonFX_{nullptr};
  RecordingModule next_{&phonFX_};
};

struct RewriteCase {
  const char* name;
  std::vector<std::string> rules;
  std::string word;      // SAMPA text with marks
  std::string expected;  // the same after the rules
};

void PrintTo(const RewriteCase& c, std::ostream* os) { *os << c.name; }

// In a rule, ^ gives the text to match and @ the text to write; several @ parts are joined, and
// '''' writes one quote, the stress mark. The word is matched with a "$" at its end: "#'hEn$"
// becomes "#'he:n$" and goes out without the "$". A later rule sees what an earlier one wrote: R
// becomes r, then r becomes 6. A result that is empty, is not SAMPA or keeps a "$" inside, such as
// "#'ha:$s", is dropped for the old pronunciation.
std::vector<RewriteCase> RewriteCases() {
  return {
      {"NoRuleMatches", {"^'x' @'k'"}, "#'Ro:t", "#'Ro:t"},
      {"OnePhonemeReplaced", {"^'R' @'r'"}, "#'Ro:-t@", "#'ro:-t@"},
      {"EveryPlaceIsRewritten", {"^'R' @'r'"}, "#'Ra:-R@", "#'ra:-r@"},
      {"RulesCascadeOnTheirOutput", {"^'R' @'r'", "^'r' @'6'"}, "#'Ro:t", "#'6o:t"},
      {"AnEndMarkerRuleActsAtTheWordEnd", {"^'@n$' @'n='"}, "#'dEN-k@n", "#'dEN-kn="},
      {"AnEndMarkerRuleLeavesTheMiddle", {"^'@n$' @'n='"}, "#'@n-t@", "#'@n-t@"},
      {"AMatchedEndMarkerNeverReachesTheOutput", {"^'En$' @'e:n$'"}, "#'hEn", "#'he:n"},
      {"EveryEndMarkerAtTheEndIsRemoved", {"^'@n$' @'n=$$'"}, "#'zi:-b@n", "#'zi:-bn="},
      {"StressAndLengthWrittenByARule", {"^'#ta' @'#t' @'''' @'a:'"}, "#ta-ta", "#t'a:-ta"},
      {"SecondaryStressWrittenByARule", {"^'-ta' @'-\"ta'"}, "#'ta-ta", "#'ta-\"ta"},
      {"MorphStartWrittenByARule", {"^'-t' @'-|t'"}, "#'ta-ta", "#'ta|-ta"},
      {"NonSampaOutputKeepsTheOldPronunciation", {"^'a' @'q'"}, "#'ha:s", "#'ha:s"},
      {"AnEndMarkerLeftInsideKeepsTheOldPronunciation", {"^'s$' @'$s'"}, "#'ha:s", "#'ha:s"},
      {"AnEmptyResultKeepsTheOldPronunciation", {"^'#ab$'"}, "#ab", "#ab"},
  };
}

class PhonFXRewriteTest : public PhonFXTest, public ::testing::WithParamInterface<RewriteCase> {};

TEST_P(PhonFXRewriteTest, RewritesTheWordText) {
  const RewriteCase& c = GetParam();
  UseRules(c.rules);
  EXPECT_EQ(Rewrite(c.word), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, PhonFXRewriteTest, ::testing::ValuesIn(RewriteCases()),
                         [](const ::testing::TestParamInfo<RewriteCase>& param) { return std::string(param.param.name); });

// Marks and boundaries have no items of their own: the eight characters of "#t'a:-ta" become four
// items, with the stress and the length folded into the first vowel.
TEST_F(PhonFXTest, StressAndLengthFromARuleBecomeItemBits) {
  UseRules({"^'#ta' @'#t' @'''' @'a:'"});
  std::vector<SeenUnit> out = Run(Sentence().Word("#ta-ta"));
  ASSERT_EQ(out.size(), 1u);
  const std::vector<uint16_t> expected = {static_cast<uint16_t>(BoundaryWord | 't'),
                                          static_cast<uint16_t>(StressPrimary | 0x1000 | 'a'),
                                          static_cast<uint16_t>(BoundarySyllable | 't'), 'a'};
  EXPECT_EQ(ItemsOf(out[0].data), expected);
}

TEST_F(PhonFXTest, WithoutRulesTheOutputIsTheInputUnitForUnit) {
  Sentence in;
  in.Word("#'Ro:t").Unanalysed("Xyz").RecordsOnly();
  // Three ways of having nothing to rewrite: no component loaded, a component with the header line
  // alone, and a rule that finds no match. Each round has its own module, so no rules carry over
  // from the round before.
  for (const std::vector<uint8_t>& text :
       {std::vector<uint8_t>{}, RuleText({}), RuleText({"^'x' @'k'"})}) {
    PhonFXBase module{nullptr};
    RecordingModule next{&module};
    if (!text.empty()) {
      ChunkNode root(BlankChunkId, true);
      FontWriter::AddComponent(root, PhonFXBase::ChunkIdPHFX, MakeTestUuid(1), "Leer", text);
      ASSERT_EQ(module.LoadChunk(root.FirstChild()), 1);
    }
    ASSERT_EQ(module.Process(in.Units(), in.Length()), 1);
    ASSERT_EQ(next.calls.size(), 1u);
    // The recorder saw the same units; compare the bytes sent as well.
    EXPECT_EQ(std::vector<uint8_t>(module.LastData(), module.LastData() + module.LastLength()), in.Bytes())
        << text.size() << " bytes of rules";
  }
}

TEST_F(PhonFXTest, AnUnchangedWordKeepsTheMarksItsTextCannotShow) {
  UseRules({"^'x' @'k'"});
  // A nucleus, third-level stress and a length of 2 have no SAMPA mark.
  const std::vector<uint16_t> items = {static_cast<uint16_t>(BoundaryWord | 'h'),
                                       static_cast<uint16_t>(Nucleus | 0x0300 | 0x2000 | 'a'), 's'};
  // The rule finds no "x", so the original items have to be sent on. Items read back from the
  // word's text would have lost these bits.
  std::vector<SeenUnit> out = Run(Sentence().Word(items));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(ItemsOf(out[0].data), items);
}

TEST_F(PhonFXTest, RecordsTextReferencesAndEmptyUnitsPassAsTheyCame) {
  UseRules({"^'a' @'e'"});
  std::vector<SeenUnit> out = Run(Sentence().Word("#'ha").Unanalysed("ha").RecordsOnly());
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].records, std::vector<std::string>{"PCWORD (Info 00000101)\n"});
  EXPECT_EQ(ItemsToSampaText(ItemsOf(out[0].data).data(), ItemsOf(out[0].data).size()), "#'he");
  EXPECT_TRUE(out[1].hasText);
  EXPECT_EQ(out[1].text, "ha");
  EXPECT_EQ(out[2].records, std::vector<std::string>{"Unknown (00000035)\n"});
  EXPECT_TRUE(out[2].data.empty());
}

TEST_F(PhonFXTest, ARewrittenPronunciationNeverLooksLikeATextReference) {
  // A rule that turns a word into exactly as many items as a text reference
  // has bytes / 2: the writer pads it with an item 0.
  const size_t count = TextReferenceSize / 2;
  UseRules({"^'#b' @'#p'"});
  // The "#" is folded into the first item, so b and count - 1 times a make exactly count items,
  // the size at which the data could be taken for a text reference.
  std::string word = "#b" + std::string(count - 1, 'a');
  std::vector<SeenUnit> out = Run(Sentence().Word(word));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(HoldsPhonemeItems(static_cast<uint32_t>(out[0].data.size())));
  EXPECT_FALSE(out[0].hasText);
  std::vector<uint16_t> items = ItemsOf(out[0].data);
  EXPECT_EQ(ItemsToSampaText(items.data(), items.size()), "#p" + std::string(count - 1, 'a'));
}

TEST_F(PhonFXTest, PronunciationsBeyondTheTextBufferPassUnchanged) {
  UseRules({"^'a' @'e'"});
  struct Case {
    size_t letters;  // "#" and this many "a"
    bool rewritten;
  };
  // The text, its "$" and a NUL must fit the 1024 bytes.
  for (Case c : {Case{1021, true}, Case{1022, false}, Case{2000, false}}) {
    const std::string word = "#" + std::string(c.letters, 'a');
    const std::string rewritten = "#" + std::string(c.letters, 'e');
    EXPECT_EQ(Rewrite(word), c.rewritten ? rewritten : word) << c.letters;
  }
}

TEST_F(PhonFXTest, ARewrittenTextThatOutgrowsTheBufferKeepsTheOldPronunciation) {
  UseRules({"^'a' @'aaaa'"});
  // 300 letters fit on the way in but would grow to 1200, beyond the 1024 bytes; 200 letters grow
  // to 800 and still fit.
  EXPECT_EQ(Rewrite("#" + std::string(300, 'a')), "#" + std::string(300, 'a'));
  EXPECT_EQ(Rewrite("#" + std::string(200, 'a')), "#" + std::string(800, 'a'));
}

TEST_F(PhonFXTest, AFailingSendFailsTheCall) {
  UseRules({"^'a' @'e'"});
  next_.answer = 0;
  Sentence in;
  in.Word("#'ha");
  EXPECT_EQ(phonFX_.Process(in.Units(), in.Length()), 0);
}

TEST_F(PhonFXTest, ComponentsAreSelectedReleasedAndUnloaded) {
  UseRules({"^'a' @'e'"});
  ChunkNode root(BlankChunkId, true);
  FontWriter::AddComponent(root, PhonFXBase::ChunkIdPHFX, MakeTestUuid(2), "Zweite", RuleText({"^'a' @'o'"}));
  ASSERT_EQ(phonFX_.LoadChunk(root.FirstChild()), 1);
  CatalogueEntry first, second;
  first.uuid = MakeTestUuid(1);
  second.uuid = MakeTestUuid(2);
  // The answer is 2 for a component that is loaded but not active and 3 for the active one, here
  // the one loaded last.
  EXPECT_EQ(phonFX_.QueryVoice(first), 2);
  EXPECT_EQ(phonFX_.QueryVoice(second), 3);
  EXPECT_EQ(Rewrite("#ha"), "#ho");

  EXPECT_EQ(phonFX_.SelectVoice(first), 1);
  EXPECT_EQ(Rewrite("#ha"), "#he");

  // Releasing the active component removes it without making the remaining one active. Until
  // Activate is called there are no rules to apply, though one component is still loaded.
  EXPECT_EQ(phonFX_.ReleaseVoice(first), 1);
  EXPECT_EQ(phonFX_.Components().Count(), 1u);
  EXPECT_FALSE(phonFX_.HasRules());
  EXPECT_EQ(phonFX_.Activate(second.uuid), 1);
  EXPECT_EQ(Rewrite("#ha"), "#ho");

  EXPECT_EQ(phonFX_.UnloadAll(), 1);
  EXPECT_EQ(phonFX_.Components().Count(), 0u);
  EXPECT_EQ(Rewrite("#ha"), "#ha");
}

}  // namespace
}  // namespace snv
