/*
 * Checks the translation between readable UTF-8 rule sources and the byte form that the rule
 * engine compiles, in both directions. In the byte form every line ends in 0xFF and a rule line
 * starts with a mask of the first characters it can match. Compiling is tested against exact bytes
 * and error lines, dumping by rebuilding the same bytes, and the last test takes rules through a
 * whole font text and back.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/text/RuleEngine.h"
#include "tools/snvfont/FontText.h"
#include "tools/snvfont/PayloadCompiler.h"
#include "tools/snvfont/RuleCharset.h"
#include "tools/snvfont/RuleSource.h"

namespace snvfont {
namespace {

// Both helpers copy by iterator, so NUL and 0xFF bytes survive.
std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
// A literal passed here is first turned into a std::string, which stops at its first NUL. Inputs
// with a NUL inside therefore give their length explicitly.
std::vector<uint8_t> Vector(const std::string& bytes) { return std::vector<uint8_t>(bytes.begin(), bytes.end()); }

// A mask is written in angle brackets or derived from what the rule can start with, following
// references even to later rules: 'Haus' gives 0x04 for A to M. A rule that refers to itself gets
// every class, 0x7F.
TEST(RuleSource, CompilesSourceLinesToRuleText) {
  struct SourceCase {
    const char* what;
    std::string source;
    std::string bytes;
  };
  // Literals are split after some hex escapes because the escape would swallow a following hex
  // digit such as "d" or "a". In the widened case the classes add up to 0x01 + 0x02 + 0x08 + 0x10
  // + 0x40 = 0x5B, which is "[" and would look like a section header. Adding A to M gives 0x5F,
  // which only lets the engine try the rule more often.
  const SourceCase cases[] = {
      {"explicit mask", "[Axiome_1]\n<0-9 other> num = '1'", "[Axiome_1]\xFF\x60num = '1'\xFF"},
      {"every class", "[Atome]\n<all> x='a'\n<a-z,A-Z> y='a'", "[Atome]\xFF\x7Fx='a'\xFF\x0Fy='a'\xFF"},
      {"whole byte", "[Atome]\n<0x85> x='a'", "[Atome]\xFF\x85x='a'\xFF"},
      {"umlaut class", "[Atome]\n<\xC3\xA4\xC3\xB6\xC3\xBC> x='\xC3\xA4'", "[Atome]\xFF\x10x='\xE4'\xFF"},
      {"derived from a literal", "[Atome]\nx = 'Haus'", "[Atome]\xFF\x04x = 'Haus'\xFF"},
      {"derived through a reference", "[Atome]\nd='0'..'9'\n[Axiome_1]\nn=A0(1..) | 'x'",
       "[Atome]\xFF\x20" "d='0'..'9'\xFF[Axiome_1]\xFF\x20n=A0(1..) | 'x'\xFF"},
      {"derived before the rule it refers to", "[Axiome_1]\na=B1\nb='q'", "[Axiome_1]\xFF\x02" "a=B1\xFF\x02" "b='q'\xFF"},
      {"reference cycle gets every class", "[Atome]\na=A0", "[Atome]\xFF\x7F" "a=A0\xFF"},
      {"disabled rule", "[Atome]\n!off='a'", "[Atome]\xFF\x01!off='a'\xFF"},
      {"single-byte operators", "[Axiome_1]\n<all> a=\xC2\xA7 \xC2\xAB \xC2\xBB", "[Axiome_1]\xFF\x7F" "a=\xA7 \xAB \xBB\xFF"},
      {"escaped bytes", "[Atome]\n<all> a='\\x{0A}'\\n\\x{81}", "[Atome]\xFF\x7F" "a='\x0A'\\n\x81\xFF"},
      {"comments dropped, kept lines kept", "# note\n;-- kept\n\n[Atome]", "-- kept\xFF\xFF[Atome]\xFF"},
      {"windows line ends and a byte-order mark", "\xEF\xBB\xBF[Atome]\r\n<all> a='b'\r\n", "[Atome]\xFF\x7F" "a='b'\xFF"},
      {"an empty last line", "[Atome]\n\n", "[Atome]\xFF\xFF"},
      {"a mask that would read as a header is widened", "[Atome]\nz={'a'|'n'|'N'|'\xC3\xA4'|'-'}",
       "[Atome]\xFF\x5Fz={'a'|'n'|'N'|'\xE4'|'-'}\xFF"},
      {"nothing", "", ""},
      {"a NUL after the last line", "[Atome]\n\\x{00}\n", std::string("[Atome]\xFF\0", 9)},
  };
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Bytes(CompileRuleSource(c.source)), c.bytes);
  }
}

// Each source must be refused with a CompileError that has the right line, counted from 1, and a
// message containing the given words.
TEST(RuleSource, RefusesFaultySourcesNamingTheLine) {
  struct FaultCase {
    std::string source;
    int line;
    const char* message;
  };
  // The fourth case writes out the same 0x5B mask that is widened when derived. An explicit mask
  // is not changed silently but refused. The ";" cases fail because the kept line, once its ";" is
  // removed, would start like a header or a rule.
  const FaultCase cases[] = {
      {"[Atome]\n<a-z digits> x='a'", 2, "unknown first-character class"},
      {"[Atome]\n<a-z x='a'", 2, "without its '>'"},
      {"[Atome]\n<> x='a'", 2, "at least one"},
      {"[Atome]\n<a-m n-z N-Z \xC3\xA4\xC3\xB6\xC3\xBC other> x='a'", 2, "cannot start a rule line"},
      {"[Atome]\n<all>  'a'", 2, "begins with '!' or its name"},
      {"[Atome]\n[Axiome_3]", 2, "unknown section header"},
      {"[Atome]\nx='\xE2\x86\x92'", 2, "U+2192"},
      {"[Atome]\nx='\xC3'", 2, "not UTF-8"},
      {"[Atome]\nx='\xC3\xBF'", 2, "0xFF"},
      {"[Atome]\nx='\\x{00}'", 2, "NUL"},
      {"[Atome]\n  x='a'", 2, "expected a section header"},
      {"\\x{00}\n[Atome]", 1, "expected a section header"},
      {";[Atome]", 1, "must not read as a rule or a header"},
      {";xy", 1, "must not read as a rule or a header"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.source);
    try {
      CompileRuleSource(c.source);
      // Reached only when nothing was thrown; without it a source that compiles would pass the
      // test unnoticed.
      ADD_FAILURE() << "compiled";
    } catch (const CompileError& error) {
      EXPECT_EQ(error.Line(), c.line);
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

// Dumping and compiling again must give the same bytes, even for odd texts: bare line ends, a
// final NUL, or characters that look like an escape and must not turn into the byte they name. The
// masks 0x3C and 0x3B are "<" and ";", which have a meaning of their own in the source form.
TEST(RuleSource, DumpedRuleTextsBuildToTheSameBytes) {
  const std::string texts[] = {
      "",
      "\xFF",
      std::string("\0", 1),
      std::string("[Atome]\xFF\xFF\0", 10),
      "[Atome]\xFF\x20" "d = '0'..'9'\xFF\xFF\xFF",
      "\x7F" "before='a'\xFF-- note \xFF[Axiome_2] x\xFF\x85" "a=\xA7\xAB\xBB'\x81\x0D'\t\xFF",
      "[Axiome_1]\xFF\x3Cr=\\x{41}\\x{zz} \xFF\x3B!r2 [cond] ~ %\xFF;\xFF \xFF",
      "[Atome]\xFF\x01" "a=' '\xFF\x01" "b='\t\xFF\x0A" "c=\xA0\xAD\xE4\xDF\xFF",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::optional<std::string> source = DecompileRuleText(Vector(text));
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(Bytes(CompileRuleSource(*source)), text) << *source;
  }
  // Random lines: anything but a line end, a NUL or a header start.
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    std::string text = "[Atome]\xFF";
    for (int line = 0; line < 4; ++line) {
      int length = static_cast<int>(random() % 12);
      for (int i = 0; i < length; ++i) {
        // The range is 1 to 254, which leaves out NUL and the line end 0xFF.
        char c = static_cast<char>(1 + random() % 254);
        if (i == 0 && c == '[') c = ']';
        text += c;
      }
      text += '\xFF';
    }
    std::optional<std::string> source = DecompileRuleText(Vector(text));
    ASSERT_TRUE(source.has_value());
    // An assertion rather than an expectation, so the first bad round ends the test instead of
    // filling the log.
    ASSERT_EQ(Bytes(CompileRuleSource(*source)), text) << *source;
  }
}

TEST(RuleSource, DumpShowsMasksAndLeavesOtherBytesAlone) {
  std::optional<std::string> source = DecompileRuleText(Vector("[Axiome_1]\xFF\x2Cn=\xA7'\xE4'\xFF--x\xFF"));
  ASSERT_TRUE(source.has_value());
  // The mask 0x2C is A-Z (0x0C) plus 0-9 (0x20). "--x" does not read as a rule, so its first byte
  // is not shown as a mask and the line is kept behind a ";". The last 0xFF adds no line end to
  // the source.
  EXPECT_EQ(*source, "[Axiome_1]\n<A-Z 0-9> n=\xC2\xA7'\xC3\xA4'\n;--x");
  // A dump is refused when the source form could not give the bytes back: a last line without its
  // 0xFF, or a NUL anywhere but after the last line end.
  EXPECT_FALSE(DecompileRuleText(Vector("[Atome]\xFF" "a")).has_value());
  EXPECT_FALSE(DecompileRuleText(Vector(std::string("[Atome]\xFF\0x", 10))).has_value());
  EXPECT_FALSE(DecompileRuleText(Vector(std::string("[Atome]\0\xFF", 9))).has_value());
  EXPECT_EQ(DecompileRuleText(Vector(std::string("[Atome]\xFF\0", 9))), "[Atome]\n\\x{00}");
  EXPECT_FALSE(DecompileRuleText(Vector("a -> a:\n")).has_value());

  struct MaskCase {
    uint8_t mask;
    const char* text;
  };
  // The low bits stand for a-m, n-z, A-M, N-Z, umlauts, digits and other, in that order. Pairs are
  // joined where possible, so 0x03 is "a-z", and 0x80 belongs to no class and is written as a
  // number.
  const MaskCase masks[] = {{0x7F, "all"}, {0x03, "a-z"}, {0x05, "a-m A-M"}, {0x0A, "n-z N-Z"},
                            {0x10, "\xC3\xA4\xC3\xB6\xC3\xBC"}, {0x60, "0-9 other"}, {0x80, "0x80"}};
  for (const MaskCase& m : masks) {
    EXPECT_EQ(FirstCharMaskText(m.mask), m.text);
    EXPECT_EQ(ParseFirstCharMask(m.text), m.mask);
  }
}

// The chosen rule becomes the only one in Axiome_2, while the Axiome_1 rules stay so that numbered
// references still hit the same rules.
TEST(RuleSource, SingleRuleTextKeepsReferencesAndDropsTheOtherRules) {
  std::vector<uint8_t> text = CompileRuleSource(
      "[Atome]\nd = '0'..'9'\n[Axiome_1]\nshort = A0\nlong = A0(1..)\n[Axiome_2]\nany = \xC2\xBB");
  std::vector<uint8_t> single = SingleRuleText(text, snv::RuleSection::Axiome1, "short");
  snv::RuleEngine engine;
  ASSERT_TRUE(engine.Compile(reinterpret_cast<const char*>(single.data()), single.size()));
  ASSERT_EQ(engine.Rules(snv::RuleSection::Axiome2).size(), 1u);
  EXPECT_EQ(engine.Rules(snv::RuleSection::Axiome1).size(), 2u);
  // "long" would take all three digits, so a match of 1 proves that only "short" takes part.
  EXPECT_EQ(engine.MatchLongest("123", snv::RuleSection::Axiome2, 65535), 1);
  EXPECT_EQ(engine.MatchName(), "short");
  // The name exists, but in another section, and that gives an empty result.
  EXPECT_TRUE(SingleRuleText(text, snv::RuleSection::Atome, "short").empty());
}

TEST(RuleSource, Cp1252CoversTheCodePage) {
  for (int byte = 1; byte < 256; ++byte) {
    std::optional<uint32_t> cp = Cp1252ToUnicode(static_cast<uint8_t>(byte));
    // Windows-1252 leaves these five bytes without a character. Every other byte from 1 on must
    // convert to Unicode and back to itself.
    bool undefined = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
    EXPECT_EQ(cp.has_value(), !undefined) << byte;
    if (cp) {
      EXPECT_EQ(UnicodeToCp1252(*cp), byte);
    }
  }
  // These two characters lie outside Latin-1, so simply widening the byte would give a wrong code
  // point.
  EXPECT_EQ(Cp1252ToUnicode(0x80), 0x20ACu);
  EXPECT_EQ(Cp1252ToUnicode(0x9F), 0x0178u);
  EXPECT_FALSE(UnicodeToCp1252(0x0100).has_value());
  std::string error;
  // The euro sign becomes the single byte 0x80 and the two-digit escape becomes "A", while the
  // one-digit form is no escape and stays as text.
  EXPECT_EQ(SourceToCp1252("\xE2\x82\xAC\\x{41}\\x{4}", error), "\x80" "A\\x{4}");
  EXPECT_FALSE(SourceToCp1252("\xED\xA0\x80", error).has_value());  // a surrogate
  EXPECT_FALSE(SourceToCp1252("\xC0\xAF", error).has_value());      // an overlong form
}

// The rule form inside a font text: built, dumped again as rules, rebuilt
// to the same file.
TEST(RuleSource, FontTextCarriesRuleSources) {
  const std::string fontText =
      "header {\n  magic normal\n  type \"SNV4\"\n  version \"0100\"\n  time \"202612181130\"\n}\n"
      "PREP {\n  IVER \"1000\"\n  DATA rules <<END\n[Axiome_1]\nword = <'a'..'z'>(1..)\n<all> any = \xC2\xBB\nEND\n}\n";
  BuildInput input;
  input.text = fontText;
  input.sourceName = "test.txt";
  std::vector<uint8_t> file = BuildFontText(input);
  std::string bytes = Bytes(file);
  // "word" has no mask in the source, so the build derives 0x03 from 'a'..'z'.
  EXPECT_NE(bytes.find("[Axiome_1]\xFF\x03word = <'a'..'z'>(1..)\xFF\x7F" "any = \xBB\xFF"), std::string::npos);

  snv::Container container;
  ASSERT_TRUE(container.LoadBytes(file.data(), file.size()));
  std::string dumped = DumpFontText(container);
  // The dump writes the derived mask out as <a-z>, so it differs from the first font text.
  EXPECT_NE(dumped.find("DATA rules <<END\n[Axiome_1]\n<a-z> word = <'a'..'z'>(1..)\n<all> any = \xC2\xBB\nEND"),
            std::string::npos)
      << dumped;
  input.text = dumped;
  // Rebuilding from the dump has to give the same file byte for byte, although the text it starts
  // from is not the same.
  EXPECT_EQ(BuildFontText(input), file);
}

}  // namespace
}  // namespace snvfont
