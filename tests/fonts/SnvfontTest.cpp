#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/fonts/Container.h"
#include "engine/fonts/FontWriter.h"
#include "engine/chain/MainBase.h"
#include "engine/signal/AudioFXBase.h"
#include "tests/fonts/FontFiles.h"
#include "tests/fonts/RawBytes.h"
#include "tools/snvfont/FontText.h"
#include "tools/common/InputFile.h"
#include "tools/snvfont/PayloadCompiler.h"

namespace snv {
namespace {

using namespace rawbytes;

std::string Dump(const Bytes& file) {
  Container container;
  EXPECT_EQ(container.LoadBytes(file.data(), file.size()), 1);
  return snvfont::DumpFontText(container);
}

Bytes Build(const std::string& text, const std::string& base = ".") {
  snvfont::BuildInput input{text, "font.txt", base, std::nullopt};
  return snvfont::BuildFontText(input);
}

Bytes TwoVoices() {
  FontWriter font({2026, 12, 18, 11, 30});
  const ChunkId PHFX = MakeChunkId("PHFX"), AUFX = MakeChunkId("AUFX");
  FontWriter::AddComponent(font.Body(), PHFX, MakeTestUuid(1), "Regeln", {'a', '\n', 0});
  FontWriter::AddComponent(font.Body(), AUFX, MakeTestUuid(2), "Hall", std::vector<uint8_t>(40, 7), "");
  FontWriter::AddVoice(font.Body(), MakeTestUuid(0xF1), "Sonvel Anna", "anna", 0x00120000,
                       {{PHFX, MakeTestUuid(1)}, {AUFX, MakeTestUuid(2)}, {MakeChunkId("FONT"), MakeTestUuid(0xF2)}});
  return font.Bytes();
}

struct RoundTripCase {
  const char* what;
  Bytes file;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.what; }

class SnvfontRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(SnvfontRoundTrip, DumpThenBuildGivesTheSameBytes) {
  const Bytes& file = GetParam().file;
  std::string text = Dump(file);
  Bytes rebuilt = Build(text);
  EXPECT_EQ(rebuilt, file) << GetParam().what << "\n" << text;
  EXPECT_EQ(Dump(rebuilt), text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SnvfontRoundTrip,
    ::testing::Values(
        RoundTripCase{"two voices", TwoVoices()},
        RoundTripCase{"an empty body", FileHeader()},
        RoundTripCase{"reversed magic and odd header fields", FileHeader(true, "AB\"\\", "\x01\xFF  ", "2026x2181 3\x7F")},
        RoundTripCase{"empty leaves and containers", FileHeader() + Box("EMPT", {}) + Leaf("NAME", {}) + Leaf("DATA", {})},
        RoundTripCase{"ids that need quoting",
                      FileHeader() + Leaf("a b ", Text("x")) + Leaf("\"\\#\xE4", Text("y")) + Box("{}[]", {})},
        RoundTripCase{"texts with every kind of byte",
                      FileHeader() + Leaf("NAME", Text(std::string("J\xFCrgen\t\"1\"\\\r\n\0\x01", 16))) +
                          Leaf("ALIA", Text("no terminator"))},
        RoundTripCase{"typed leaves of the wrong size fall back to hex",
                      FileHeader() + Leaf("UUID", Bytes{1, 2, 3}) + Leaf("FLAG", Bytes{1, 2, 3}) +
                          Leaf("REQU", Bytes(19, 1)) + Leaf("REQU", Bytes(20, 0))},
        RoundTripCase{"long data over several lines", FileHeader() + Leaf("DATA", Bytes(100, 0x41))},
        RoundTripCase{"stray bytes at every level",
                      FileHeader() + RawChunk("FONT", 0x80000000u | 27, Leaf("UUID", UuidBytes(1)) + Bytes{1, 2, 3}) +
                          Bytes{9, 8, 7, 6, 5, 4, 3}},
        RoundTripCase{"deep nesting", FileHeader() + Box("AAAA", Box("BBBB", Box("CCCC", Leaf("DATA", U32(5)))))}));

TEST(SnvfontDump, ShowsLeavesInTheirReadableForms) {
  std::string text = Dump(TwoVoices());
  for (const char* line : {"  magic normal\n", "  type \"SNV4\"\n", "  time \"202612181130\"\n", "PHFX {\n",
                           "  UUID guid {11111101-1111-1111-1111-111111111111}\n", "  NAME \"Regeln\\0\"\n",
                           "  VERS \"0100\"\n", "  IVER \"1000\"\n", "  DATA [ 61 0a 00 ]\n",
                           "  FLAG u32 0x00120000\n", "  REQU requ PHFX {11111101-1111-1111-1111-111111111111}\n",
                           "  REQU requ FONT {111111F2-1111-1111-1111-111111111111}\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
}

struct ErrorCase {
  const char* what;
  std::string text;
  std::string message;  // the start of the message
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.what; }

class SnvfontBuildErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SnvfontBuildErrors, NameTheLineAndTheFault) {
  try {
    Build(GetParam().text);
    FAIL() << GetParam().what << ": no error";
  } catch (const snvfont::BuildError& error) {
    EXPECT_EQ(std::string(error.what()).substr(0, GetParam().message.size()), GetParam().message) << error.what();
  }
}

const std::string Head = "header {\n type \"SNV4\"\n version \"0100\"\n time \"202612181130\"\n}\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, SnvfontBuildErrors,
    ::testing::Values(
        ErrorCase{"no header", "FONT {\n}\n", "font.txt:1: the text starts with 'header {'"},
        ErrorCase{"no time", "header {\n type \"SNV4\"\n}\n", "font.txt:1: no header time"},
        ErrorCase{"short time", "header {\n time \"2026\"\n}\n", "font.txt:2: time has twelve characters"},
        ErrorCase{"long type", "header {\n type \"SNV4x\"\n}\n", "font.txt:2: type has at most four characters"},
        ErrorCase{"unknown header field", "header {\n colour \"red\"\n}\n", "font.txt:2: unknown header field 'colour'"},
        ErrorCase{"three-letter id", Head + "FON {\n}\n", "font.txt:6: a chunk id has four characters: 'FON'"},
        ErrorCase{"zero byte in id", Head + "\"A\\0BC\" [ ]\n", "font.txt:6: a chunk id has no zero byte"},
        ErrorCase{"unclosed container", Head + "FONT {\n NAME \"x\"\n", "font.txt:8: expected '}' but the text ends"},
        ErrorCase{"extra brace", Head + "}\n", "font.txt:6: '}' without a matching '{'"},
        ErrorCase{"odd hex", Head + "DATA [ 0 ]\n", "font.txt:6: odd number of hexadecimal digits"},
        ErrorCase{"bad hex", Head + "DATA [ zz ]\n", "font.txt:6: not a hexadecimal digit at 'zz'"},
        ErrorCase{"bad guid", Head + "UUID guid {1234}\n", "font.txt:6: not a UUID: '{1234}'"},
        ErrorCase{"bad number", Head + "FLAG u32 0x100000000\n", "font.txt:6: not a 32-bit number"},
        ErrorCase{"unclosed text", Head + "NAME \"abc\nVERS \"0100\"\n", "font.txt:6: text not closed"},
        ErrorCase{"bad escape", Head + "NAME \"\\q\"\n", "font.txt:6: unknown escape \\q"},
        ErrorCase{"unknown form", Head + "DATA bogus 12\n", "font.txt:6: unknown payload form 'bogus'"},
        ErrorCase{"missing file", Head + "DATA file \"no-such-file.bin\"\n",
                  "font.txt:6: ./no-such-file.bin: cannot be opened: no such file"},
        ErrorCase{"too many stray bytes", Head + "stray [ 00 00 00 00 00 00 00 00 ]\n", "font.txt:6: at most 7 stray"},
        ErrorCase{"chunk after stray bytes", Head + "stray [ 00 ]\nDATA [ ]\n", "font.txt:7: stray bytes come after"}));

TEST(SnvfontBuild, CommandLineTimeReplacesTheHeaderTime) {
  snvfont::BuildInput input{Head, "font.txt", ".", std::string("199912312359")};
  Bytes bytes = snvfont::BuildFontText(input);
  EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 24), "199912312359");
  input.time = "1999-12-31";
  EXPECT_THROW(snvfont::BuildFontText(input), snvfont::BuildError);
}

class SnvfontFiles : public FontDirectoryTest {};

TEST_F(SnvfontFiles, LeavesComeFromFilesNextToTheText) {
  WriteBytes("raw.bin", {0, 1, 2, 0xFF});
  WriteBytes("rules.txt", {'a', ' ', '-', '>', ' ', 'b', '\n'});
  Bytes built = Build(Head + "PHFX {\n DATA file \"raw.bin\"\n DATA textfile \"rules.txt\"\n}\n", directory_.string());
  Bytes expected = FileHeader() + Box("PHFX", Leaf("DATA", Bytes{0, 1, 2, 0xFF}) + Leaf("DATA", Text("a -> b\n") + Bytes{0}));
  EXPECT_EQ(built, expected);
}

// A toy typed payload: decimal byte values separated by spaces, one line.
snvfont::PayloadCompiler DecimalCompiler() {
  snvfont::PayloadCompiler compiler;
  compiler.name = "decimal";
  compiler.contexts = {{MakeChunkId("DATA"), MakeChunkId("TEST")}};
  compiler.compile = [](const std::string& source) {
    std::vector<uint8_t> bytes;
    int line = 1;
    size_t at = 0;
    while (at < source.size()) {
      if (source[at] == '\n') ++line;
      if (source[at] == ' ' || source[at] == '\n') {
        ++at;
        continue;
      }
      size_t used = 0;
      int value = -1;
      try {
        value = std::stoi(source.substr(at), &used);
      } catch (const std::exception&) {
      }
      if (value < 0 || value > 255) throw snvfont::CompileError(line, "not a byte value");
      bytes.push_back(static_cast<uint8_t>(value));
      at += used;
    }
    return bytes;
  };
  compiler.decompile = [](const std::vector<uint8_t>& payload) -> std::optional<std::string> {
    if (!payload.empty() && payload[0] == 0xEE) return std::string("999");  // does not compile back
    std::string text;
    for (uint8_t b : payload) text += (text.empty() ? "" : " ") + std::to_string(b);
    return text;
  };
  return compiler;
}

TEST(SnvfontCompilers, ARegisteredCompilerGivesItsFormInItsPlaceOnly) {
  if (snvfont::FindPayloadCompiler("decimal") == nullptr) snvfont::RegisterPayloadCompiler(DecimalCompiler());
  Bytes file = FileHeader() + Box("TEST", Leaf("DATA", Bytes{1, 2, 30})) + Box("OTHR", Leaf("DATA", Bytes{1})) +
               Box("TEST", Leaf("DATA", Bytes{0xEE, 1}));
  std::string text = Dump(file);
  EXPECT_NE(text.find("TEST {\n  DATA decimal <<END\n1 2 30\nEND\n}\n"), std::string::npos) << text;
  EXPECT_NE(text.find("OTHR {\n  DATA [ 01 ]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("DATA [ ee 01 ]"), std::string::npos) << "bytes that do not come back stay hex\n" << text;
  EXPECT_EQ(Build(text), file);
}

TEST(SnvfontCompilers, CompileErrorsNameTheLineInTheText) {
  if (snvfont::FindPayloadCompiler("decimal") == nullptr) snvfont::RegisterPayloadCompiler(DecimalCompiler());
  try {
    Build(Head + "TEST {\n  DATA decimal <<END\n1 2\n3 300\nEND\n}\n");
    FAIL() << "no error";
  } catch (const snvfont::BuildError& error) {
    EXPECT_STREQ(error.what(), "font.txt:9: not a byte value");
  }
}

TEST_F(SnvfontFiles, TheTwoVoiceFixtureSpeaksWithEachVoicesOwnComponents) {
  Bytes font = Build(tools::ReadInputFile(SONVEL_FIXTURES "/two-voices.txt"), SONVEL_FIXTURES);
  MainBase engine;
  engine.ScanFontFile(WriteBytes("two-voices.snv", font));
  EXPECT_EQ(engine.EntryCount(), 5u);
  EXPECT_EQ(engine.VoiceCount(), 2u);
  auto& effects = *static_cast<AudioFXBase*>(engine.Modules()[8]);
  ASSERT_EQ(engine.SelectVoiceByName("BERND", 0, 0, 0), 1);
  EXPECT_EQ(effects.Components().Current()->name, "Trocken");
  ASSERT_EQ(engine.SelectVoiceByName("Anna", 0, 0, 0), 1);
  EXPECT_EQ(effects.Components().Current()->name, "Hall");
}

}  // namespace
}  // namespace snv
