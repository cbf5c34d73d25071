// The readable sources of the parser data in snvfont: what a dump shows,
// that dump and build keep every byte (readable or, where the form cannot
// say it, in hex), and the faults a source can have, each named with its
// file and line.
#include <gtest/gtest.h>

#include "engine/text/ParserFormat.h"
#include "tests/text/ParserFixture.h"

namespace snv::test {
namespace {

// The text comes from memory. The name given here labels it, and the fault messages expected below
// begin with that label, as in "font.txt:7:".
std::vector<uint8_t> Build(const std::string& text) {
  snvfont::BuildInput input;
  input.text = text;
  input.sourceName = "font.txt";
  input.baseDirectory = SONVEL_FIXTURES;
  return snvfont::BuildFontText(input);
}

std::string Dump(const std::vector<uint8_t>& bytes) {
  Container container;
  container.LoadBytes(bytes.data(), bytes.size());
  return snvfont::DumpFontText(container);
}

// The fixtures are font sources too, so their bytes come from the same Build that the tests
// examine.
std::vector<uint8_t> FixtureBytes(const std::string& name) { return Build(*snvfont::ReadWholeFile(FixturePath(name))); }

TEST(ParserSource, ADumpShowsEveryPartReadable) {
  const std::string dump = Dump(FixtureBytes("parser-font.txt"));
  // A readable block opens with "<<" where the hex form opens with "[", so finding these heads
  // shows that none of the listed parts fell back to hex.
  for (const char* form : {"FORM form <<", "  lexicon <<", "CFMT features <<", "CODE programs <<", "ASSE sounds <<"})
    EXPECT_NE(dump.find(form), std::string::npos) << form;
  // One lexicon line: the letters "haus" with their places "wfl", then a reading with its own
  // places, its four-byte record in hex and its pronunciation between slashes.
  EXPECT_NE(dump.find("haus wfl  wfl 01010000 /h'(au)s/"), std::string::npos);
  EXPECT_NE(Dump(FixtureBytes("parser-trees.txt")).find("DTRE trees <<"), std::string::npos);
}

// Bytes the readable forms cannot say stay in hex; the round trip holds.
struct Unreadable {
  const char* name;
  ChunkId leaf;
  const char* hexLeaf;  // what the dump then shows in hex
  std::function<void(std::vector<uint8_t>&)> change;
};

// GoogleTest finds this overload by argument-dependent lookup and names the case in its messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const Unreadable& c, std::ostream* out) { *out << c.name; }

class ParserSourceFallback : public testing::TestWithParam<Unreadable> {};

// Changes one leaf of a good font, dumps the font, builds the dump again and compares. The leaf
// pointers refer to nodes of the containers, so both containers have to live until the last
// comparison.
TEST_P(ParserSourceFallback, KeepsTheBytes) {
  const std::vector<uint8_t> original = FixtureBytes("parser-font.txt");
  Container container;
  container.LoadBytes(original.data(), original.size());
  ChunkNode* leaf = FindChunk(container, pars::ChunkIdPARS)->FindChild(GetParam().leaf);
  std::vector<uint8_t> bytes(leaf->Data().Data(), leaf->Data().Data() + leaf->Data().Length());
  GetParam().change(bytes);
  leaf->SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
  const std::string dump = snvfont::DumpFontText(container);
  // The leaf's name followed by " [" shows the hex form; the name alone would also match a
  // readable "<<" block.
  EXPECT_NE(dump.find(std::string(GetParam().hexLeaf) + " ["), std::string::npos) << dump;
  const std::vector<uint8_t> rebuilt = Build(dump);
  // Equal dumps alone do not prove that nothing was lost: a byte that the first dump dropped would
  // be absent from both. The byte comparison at the end closes that gap.
  EXPECT_EQ(Dump(rebuilt), dump);
  Container again;
  ASSERT_TRUE(again.LoadBytes(rebuilt.data(), rebuilt.size()));
  const ChunkNode* rebuiltLeaf = FindChunk(again, pars::ChunkIdPARS)->FindChild(GetParam().leaf);
  EXPECT_EQ(std::vector<uint8_t>(rebuiltLeaf->Data().Data(), rebuiltLeaf->Data().Data() + rebuiltLeaf->Data().Length()),
            bytes);
}

// ShortForm sets the FORM data to 300 bytes, AnotherMagic overwrites the first byte,
// TreeInAnotherOrder appends one node of zero bytes, and the other three cases append a single
// byte. The last argument turns the case name into the test name, so a new name has to be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Leaves, ParserSourceFallback,
    testing::Values(
        Unreadable{"ShortForm", pars::ChunkIdFORM, "FORM", [](std::vector<uint8_t>& b) { b.resize(300); }},
        Unreadable{"LettersNoNodeUses", pars::ChunkIdTOKE, "TOKE", [](std::vector<uint8_t>& b) { b.push_back('x'); }},
        Unreadable{"TreeInAnotherOrder", pars::ChunkIdTREE, "TREE",
                   [](std::vector<uint8_t>& b) { b.insert(b.end(), pars::NodeSize, 0); }},
        Unreadable{"OddDescriptors", pars::ChunkIdCFMT, "CFMT", [](std::vector<uint8_t>& b) { b.push_back(1); }},
        Unreadable{"BytesAfterTheLevels", pars::ChunkIdCODE, "CODE", [](std::vector<uint8_t>& b) { b.push_back(9); }},
        Unreadable{"AnotherMagic", pars::ChunkIdASSE, "ASSE", [](std::vector<uint8_t>& b) { b[0] = 99; }}),
    [](const testing::TestParamInfo<Unreadable>& param) { return std::string(param.param.name); });

struct SourceFault {
  const char* name;
  const char* leaf;    // the line of the PARS chunk that holds the source
  const char* source;  // its first line is line 4 of the font text
  const char* message;
};

void PrintTo(const SourceFault& c, std::ostream* out) { *out << c.name; }

class ParserSourceFaults : public testing::TestWithParam<SourceFault> {};

TEST_P(ParserSourceFaults, NameFileLineAndFault) {
  const std::string text = std::string("header { time \"202612181200\" }\nPARS {\n  ") + GetParam().leaf + " <<END\n" +
                           GetParam().source + "\nEND\n}\n";
  try {
    Build(text);
    FAIL() << "built";
  } catch (const snvfont::BuildError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

// VersionAndLevels is reported at its version line, 4, although the levels are counted further
// down. IfWithoutElse has no line number, as that fault shows only when the source ends. Some
// figures follow from the sources: 'M' is byte 77, a table of 2 rows and 2 columns needs 4 bytes
// but gets 3, and A-Z has 26 letters against 25 in a-y.
INSTANTIATE_TEST_SUITE_P(
    Sources, ParserSourceFaults,
    testing::Values(
        SourceFault{"MorphGivenTwice", "lexicon", "record-size 1\nhaus w\nhof w\nhaus l",
                    "font.txt:7: the morph 'haus' is given twice"},
        SourceFault{"UnknownPlace", "lexicon", "record-size 1\nhaus wx",
                    "font.txt:5: places are letters of 'wfml' or '-', not 'wx'"},
        SourceFault{"NoSampaSymbol", "lexicon", "record-size 1\nhaus w w 00 /h!aUs/",
                    "font.txt:5: '!aUs' in /h!aUs/ does not begin with a SAMPA symbol"},
        SourceFault{"RecordOfAnotherSize", "lexicon", "record-size 2\nhaus w w 00 /h/",
                    "font.txt:5: a feature record has 2 bytes, not 1"},
        SourceFault{"RecordNotNamed", "lexicon", "record-size 1\nhaus w w @noun /h/",
                    "font.txt:5: no record is named 'noun'"},
        SourceFault{"PhonemesNotClosed", "lexicon", "record-size 1\nhaus w w 00 /h",
                    "font.txt:5: a phoneme string is not closed with '/'"},
        SourceFault{"ReadingCutShort", "lexicon", "record-size 1\nhaus w w 00",
                    "font.txt:5: expected 'LETTERS PLACES' and then 'PLACES RECORD /PRONUNCIATION/' per reading"},
        SourceFault{"MapOfTwoLengths", "FORM form", "cell-size 1\nmap A-Z a-y",
                    "font.txt:5: the two ranges of a map line have different lengths"},
        SourceFault{"ByteInTwoClasses", "FORM form", "class upper A-Z\nclass lower a-z M",
                    "font.txt:5: byte 77 is in two class lines"},
        SourceFault{"DescriptorLine", "CFMT features", "byte 0 shift 0",
                    "font.txt:4: expected 'byte B shift S width W'"},
        SourceFault{"UnknownStep", "CODE programs", "[reading]\nfeature 0\nsquare 1",
                    "font.txt:6: unknown step 'square'"},
        SourceFault{"TableOfAnotherSize", "CODE programs", "[reading]\ntable2 0 0 rows 2 columns 2 : 1 2 3",
                    "font.txt:5: the table has 3 bytes, not rows x columns"},
        SourceFault{"VersionAndLevels", "CODE programs", "version 5\n[reading]\n[level]\nfeatures 1",
                    "font.txt:4: version 5 has 3 levels, the source 1"},
        SourceFault{"RowBeforeItsGroup", "ASSE sounds", "row 1 : 1 part",
                    "font.txt:4: a row comes after its 'junctions' line"},
        SourceFault{"TwoSonorities", "ASSE sounds", "sonority 9 a\nsonority 7 a",
                    "font.txt:5: 'a' has this property already"},
        SourceFault{"FeatureNotSelected", "DTRE trees", "weight 10\nfeatures 44\ntree\nif 45 = 0",
                    "font.txt:7: feature 45 is not in 'features'"},
        SourceFault{"IfWithoutElse", "DTRE trees", "features 44\ntree\nif 44 = 0\nleaf 1:2",
                    "font.txt: the tree ends without its 'else'"}),
    [](const testing::TestParamInfo<SourceFault>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace snv::test
