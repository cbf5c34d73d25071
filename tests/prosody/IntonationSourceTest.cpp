/*
 * Checks the text form of the intonation tables in both directions. Source lines are compiled to
 * bytes, and the engine's own reader turns these into records whose fields are compared. Dumps go
 * the other way and must compile back to identical bytes. Faulty sources must throw a CompileError
 * carrying the line and a telling message, and the last test ties the compiler to its chunk ids.
 */
#include "tools/snvfont/IntonationSource.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "engine/prosody/IntonationTables.h"
#include "tools/snvfont/FontText.h"
#include "tools/snvfont/PayloadCompiler.h"

namespace snvfont {
namespace {

// A source that does not compile throws out of here and fails the test; bytes the engine cannot
// read are reported together with their source.
snv::IntonationTables Tables(const std::string& source) {
  const std::vector<uint8_t> bytes = CompileIntonationSource(source);
  snv::IntonationTables tables;
  EXPECT_TRUE(snv::ReadIntonationTables(bytes.data(), bytes.size(), tables)) << source;
  return tables;
}

// Keeps all 16 bytes, so padding and zeros inside a name can be compared; Label() gives the text
// without the padding.
std::string Name(const snv::IntonationRecord& record) {
  return std::string(record.name.begin(), record.name.end());
}

TEST(IntonationSource, EveryFieldReachesItsRecord) {
  // Fields may come in any order: the ip line has rows before repeat, the sentence line repeat
  // before rows. A "-" stands for an absent entry, and a lone "-" for a whole absent row.
  const snv::IntonationTables t = Tables(
      "boundary 10 12 \"L-L%\"\n"
      "accent 20 \"L+H*\"   # a comment\n"
      "ap 30 \"neutral\" default 1 candidates 0 2 fixed 1 boundary 3 parameters 150 -2\n"
      "ip 40 \"Aussage\" parameters -15 -25 -39 51 27 -45 -15 0x7FFF rows 4 | 0 - | - repeat 1 2\n"
      "sentence 50 1 0 0 255 \"Frage\" repeat 0 1 rows - | 1 1\n");
  ASSERT_EQ(t.boundaryTones.size(), 1u);
  // Keys left out are stored as 0.
  EXPECT_EQ(t.boundaryTones[0].keys, (std::array<uint8_t, 5>{10, 12, 0, 0, 0}));
  EXPECT_EQ(Name(t.boundaryTones[0]), std::string("L-L%") + std::string(12, '\0'));
  ASSERT_EQ(t.accents.size(), 1u);
  EXPECT_EQ(t.accents[0].Label(), "L+H*");

  ASSERT_EQ(t.apTypes.size(), 1u);
  EXPECT_EQ(t.apTypes[0].defaultAccent, 1);
  EXPECT_EQ(t.apTypes[0].candidates, (std::vector<uint8_t>{0, 2}));
  EXPECT_EQ(t.apTypes[0].fixed, 1u);
  EXPECT_EQ(t.apTypes[0].boundaryIndex, 3);
  EXPECT_EQ(t.apTypes[0].parameter1, 150);
  // The parameter is compared as an unsigned 16-bit value, so -2 reads as 0x10000 - 2 = 0xFFFE.
  EXPECT_EQ(t.apTypes[0].parameter2, 0xFFFE);

  ASSERT_EQ(t.ipTypes.size(), 1u);
  EXPECT_EQ(t.ipTypes[0].parameters, (std::array<int16_t, 8>{-15, -25, -39, 51, 27, -45, -15, 32767}));
  // Row n takes n bytes, 1+2+3+4+5 = 15 in all. Here 4 is row 1, the pair 0 and 255 is row 2, and
  // the rest is absent. Row 2 counts as present because its first entry is 0, hence the row level
  // of 2.
  const std::array<uint8_t, 15> rows = {4, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  EXPECT_EQ(t.ipTypes[0].rows.bytes, rows);
  EXPECT_EQ(t.ipTypes[0].rowLevel, 2);
  EXPECT_EQ(t.ipTypes[0].rows.repeatStart, 1);
  EXPECT_EQ(t.ipTypes[0].rows.repeatEnd, 2);

  ASSERT_EQ(t.sentenceTypes.size(), 1u);
  EXPECT_EQ(t.sentenceTypes[0].keys, (std::array<uint8_t, 5>{50, 1, 0, 0, 255}));
  EXPECT_EQ(t.sentenceTypes[0].rowLevel, 2);
  EXPECT_EQ(t.sentenceTypes[0].rows.bytes[0], 255);
  EXPECT_EQ(t.sentenceTypes[0].rows.repeatEnd, 1);
}

TEST(IntonationSource, FieldsLeftOutTakeTheirDefaults) {
  const snv::IntonationTables t = Tables("ap 3 \"a\"\nip 4 \"i\"\nsentence 5 \"s\"\n");
  EXPECT_TRUE(t.apTypes[0].candidates.empty());
  EXPECT_EQ(t.apTypes[0].fixed, 0u);
  EXPECT_EQ(t.ipTypes[0].rowLevel, 0);
  EXPECT_EQ(t.ipTypes[0].parameters, (std::array<int16_t, 8>{}));
  // The last byte of row 5: rows left out are filled with 255, not 0, because 0 would be a valid
  // entry.
  EXPECT_EQ(t.sentenceTypes[0].rows.bytes[14], 255);
}

TEST(IntonationSource, NamesAreWindows1252AndKeepEveryByte) {
  // The two UTF-8 bytes C3 A4 become the single byte E4. The \x{..} escapes put in bytes that
  // plain text cannot hold, a zero and a quote.
  const snv::IntonationTables t = Tables("sentence 1 \"Ausrufs\xC3\xA4tze\"\nsentence 2 \"a\\x{00}b\\x{22}\"\n");
  EXPECT_EQ(t.sentenceTypes[0].Label(), "Ausrufs\xE4tze");
  // The explicit length 4 is needed, since a string built from the bare literal would stop at the
  // zero.
  EXPECT_EQ(Name(t.sentenceTypes[1]), std::string("a\0b\"", 4) + std::string(12, '\0'));
}

TEST(IntonationSource, DumpsBuildBackIntoTheSameBytes) {
  snv::IntonationTables t;
  t.boundaryTones.resize(2);
  t.boundaryTones[0].keys = {10, 0, 0, 0, 0};
  std::memcpy(t.boundaryTones[0].name.data(), "L-L%", 4);
  t.boundaryTones[1].keys = {0, 0, 0, 0, 7};  // keys of 0 before a last one
  // A full 16-byte name of awkward bytes: zeros, a quote, a line break, a comment sign, and 0x81,
  // which has no Windows-1252 character. The backslash before x{41} must itself be escaped in the
  // dump, or it would read back as the letter A.
  const char odd[16] = {'H', '-', 0, 'x', '"', '\\', 'x', '{', '4', '1', '}', '\xE4', '\n', '#', 0, '\x81'};
  std::memcpy(t.boundaryTones[1].name.data(), odd, 16);
  t.apTypes.resize(1);
  t.apTypes[0].candidates = {255, 0};
  t.apTypes[0].fixed = 0xFFFFFFFF;
  t.apTypes[0].parameter1 = 0x8000;
  t.ipTypes.resize(1);
  t.ipTypes[0].parameters = {-32768, 32767, 0, 1, -1, 2, -2, 3};
  // Row 4 starts with 255 but has a 3 as its third entry, so a dump that dropped rows by their
  // first entry would lose it.
  t.ipTypes[0].rows.bytes = {255, 1, 255, 255, 255, 255, 255, 255, 3, 255, 255, 255, 255, 255, 255};
  t.sentenceTypes.resize(1);
  t.sentenceTypes[0].rows.bytes.fill(0);
  t.sentenceTypes[0].rows.repeatStart = 255;
  const std::vector<uint8_t> bytes = snv::WriteIntonationTables(t).value();
  std::optional<std::string> source = DecompileIntonationTables(bytes);
  ASSERT_TRUE(source.has_value());
  // Compares bytes rather than text, as different sources can give the same tables.
  EXPECT_EQ(CompileIntonationSource(*source), bytes) << *source;
}

TEST(IntonationSource, ADumpNamesTheLabelsCodesAndTheIndexes) {
  const std::vector<uint8_t> bytes =
      CompileIntonationSource("accent 20 \"L+H*\"\naccent 21 \"H\"\nip 4 \"i\" rows 0 | 0 1 repeat 0 0\n");
  const std::string source = DecompileIntonationTables(bytes).value();
  EXPECT_NE(source.find("accent 20 \"L+H*\"  # 0, 0x20A0\n"), std::string::npos) << source;
  EXPECT_NE(source.find("accent 21 \"H\"  # 1, no ToBI label\n"), std::string::npos) << source;
  // The dump writes out fields the source left out, here eight parameters of 0.
  EXPECT_NE(source.find("ip 4 \"i\" parameters 0 0 0 0 0 0 0 0 rows 0 | 0 1 repeat 0 0  # 0"), std::string::npos)
      << source;
}

TEST(IntonationSource, BytesThatAreNoTablesHaveNoSource) {
  // The first byte announces one record, but only two bytes follow. The empty data lack even the
  // first count.
  EXPECT_FALSE(DecompileIntonationTables({1, 2, 3}).has_value());
  EXPECT_FALSE(DecompileIntonationTables({}).has_value());
}

TEST(IntonationSource, RefusesFaultySourcesNamingTheLine) {
  // Lines count from 1, blank ones included, so the case starting with a line break expects 2. The
  // message is only a fragment to be found in the full text.
  struct FaultCase {
    std::string source;
    int line;
    const char* message;
  };
  // In the Windows-1252 case the euro sign and the dagger do have a byte; the Greek alpha after
  // them is what is refused. The name that is too long has 17 bytes, one over the limit.
  const FaultCase cases[] = {
      {"tone 1 \"H*\"", 1, "unknown record kind 'tone'"},
      {"\naccent \"H*\"", 2, "begins with its keys"},
      {"accent 1 2 3 4 5 6 \"H*\"", 1, "at most 5 keys"},
      {"accent 256 \"H*\"", 1, "a key 256 is not in 0..255"},
      {"accent 1", 1, "expected the record's name"},
      {"accent 1 \"H*", 1, "not closed"},
      {"accent 1 \"0123456789abcdefg\"", 1, "longer than 16 bytes"},
      {"accent 1 \"\xE2\x82\xAC\xE2\x80\xA0\xCE\xB1\"", 1, "has no Windows-1252 byte"},
      {"accent 1 \"H*\" default 2", 1, "unexpected 'default'"},
      {"ap 1 \"a\" fixed 1 fixed 0", 1, "field 'fixed' given twice"},
      {"ap 1 \"a\" parameters 1", 1, "the line ends too early"},
      {"ap 1 \"a\" parameters 1 70000", 1, "parameter 2 70000 is not in -32768..65535"},
      {"ip 1 \"i\" parameters 1 2 3 4 5 6 7", 1, "the line ends too early"},
      {"ip 1 \"i\" rows 0 | 0", 1, "row 2 needs 2 entries"},
      {"ip 1 \"i\" rows 0 | 0 0 | 0 0 0 | 0 0 0 0 | 0 0 0 0 0 | 0", 1, "at most 5 rows"},
      {"sentence 1 \"s\" rows x", 1, "expected a number for a row entry, not 'x'"},
      {"sentence 1 \"s\" repeat 0", 1, "the line ends too early"},
      {"sentence 1 \"s\" \"t\"", 1, "expected a word"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.source);
    try {
      CompileIntonationSource(c.source);
      // Reached only when nothing was thrown; the failure is non-fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "compiled";
    } catch (const CompileError& error) {
      EXPECT_EQ(error.Line(), c.line);
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(IntonationSource, ATableOfMoreThan255RecordsIsRefused) {
  std::string source;
  for (int i = 0; i < 256; ++i) source += "accent 1 \"H*\"\n";
  try {
    CompileIntonationSource(source);
    ADD_FAILURE() << "compiled";
  } catch (const CompileError& error) {
    EXPECT_EQ(error.Line(), 256);
  }
}

TEST(IntonationSource, TheFontTextShowsIntoDataAsSource) {
  const PayloadCompiler* compiler = PayloadCompilerFor(snv::MakeChunkId("DATA"), snv::MakeChunkId("INTO"));
  // Fatal, because the next check dereferences the pointer.
  ASSERT_NE(compiler, nullptr);
  EXPECT_EQ(compiler->name, "intonation");
  EXPECT_EQ(PayloadCompilerFor(snv::MakeChunkId("DATA"), snv::MakeChunkId("PHFX"))->name, "rules");
}

}  // namespace
}  // namespace snvfont
