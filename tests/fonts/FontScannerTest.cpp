#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fonts/Component.h"
#include "engine/fonts/FontScanner.h"
#include "engine/fonts/FontWriter.h"
#include "tests/fonts/RawBytes.h"

namespace snv {
namespace {

using namespace rawbytes;

const ChunkId FONT = MakeChunkId("FONT");
const ChunkId PHFX = MakeChunkId("PHFX");

std::vector<CatalogueEntry> Scan(const Bytes& file, int expected = 1) {
  MemorySource source(file.data(), file.size());
  std::vector<CatalogueEntry> entries;
  EXPECT_EQ(ScanFontSource(source, entries), expected);
  return entries;
}

// "id:first-uuid-byte:name:alias:flags" per entry.
std::string Describe(const std::vector<CatalogueEntry>& entries) {
  std::string out;
  for (const CatalogueEntry& e : entries) {
    char flags[16];
    std::snprintf(flags, sizeof flags, "%08X", e.flags);
    out += (e.componentId == 0 ? std::string("0") : ChunkIdText(e.componentId)) + ":" +
           std::to_string(e.uuid.bytes[0]) + ":" + e.name + ":" + e.alias + ":" + flags + "\n";
  }
  return out;
}

TEST(FontScanner, FindsEveryComponentWithItsTexts) {
  FontWriter font({2026, 1, 1, 0, 0});
  FontWriter::AddComponent(font.Body(), PHFX, MakeTestUuid(1), "Regeln", {1, 2});
  FontWriter::AddVoice(font.Body(), MakeTestUuid(2), "Sonvel Anna", "anna", FlagFemale | FlagAdult,
                       {{PHFX, MakeTestUuid(1)}});
  EXPECT_EQ(Describe(Scan(font.Bytes())),
            "PHFX:1:Regeln::00000001\n"
            "FONT:2:Sonvel Anna:anna:00120001\n");
}

TEST(FontScanner, ReversedMagicScansTheSame) {
  Bytes body = Box("FONT", Leaf("UUID", UuidBytes(5)) + Leaf("NAME", Text("X")));
  EXPECT_EQ(Describe(Scan(FileHeader(true) + body)), Describe(Scan(FileHeader(false) + body)));
}

TEST(FontScanner, LongNameIsCutTo255Characters) {
  std::string name(300, 'n');
  name[254] = 'E';
  FontWriter font({2026, 1, 1, 0, 0});
  FontWriter::AddVoice(font.Body(), MakeTestUuid(2), name, std::string(400, 'a'), 0, {});
  std::vector<CatalogueEntry> entries = Scan(font.Bytes());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, name.substr(0, 255));
  EXPECT_EQ(entries[0].alias, std::string(255, 'a'));
}

struct ScanCase {
  const char* what;
  Bytes body;
  std::string entries;  // as Describe writes them; "" when the file is ignored
};

void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.what; }

class FontScannerCases : public ::testing::TestWithParam<ScanCase> {};

TEST_P(FontScannerCases, GivesTheseEntries) {
  const ScanCase& c = GetParam();
  EXPECT_EQ(Describe(Scan(FileHeader() + c.body, c.entries.empty() ? 0 : 1)), c.entries) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FontScannerCases,
    ::testing::Values(
        ScanCase{"a UUID directly in the body", Leaf("UUID", UuidBytes(7)), "0:7:::00000001\n"},
        ScanCase{"no component at all", Box("FONT", Leaf("NAME", Text("Anna"))), ""},
        ScanCase{"an empty body", {}, ""},
        ScanCase{"a null UUID is no identity", Box("FONT", Leaf("UUID", Bytes(16, 0)) + Leaf("NAME", Text("A"))),
                 ""},
        ScanCase{"a UUID shorter than 16 bytes is no identity", Box("FONT", Leaf("UUID", Bytes{1, 2, 3})), ""},
        ScanCase{"nested levels before the UUID are scanned, after it skipped",
                 Box("FONT", Box("SUB1", Leaf("UUID", UuidBytes(1))) + Leaf("UUID", UuidBytes(2)) +
                                 Box("SUB2", Leaf("UUID", UuidBytes(3)))),
                 "SUB1:1:::00000001\nFONT:2:::00000001\n"},
        ScanCase{"the same UUID twice gives one entry",
                 Box("PHFX", Leaf("UUID", UuidBytes(1))) + Box("AUFX", Leaf("UUID", UuidBytes(1))),
                 "PHFX:1:::00000001\n"},
        ScanCase{"a short FLAG is not read",
                 Box("FONT", Leaf("FLAG", Bytes{0, 0}) + Leaf("UUID", UuidBytes(4))), "FONT:4:::00000001\n"},
        ScanCase{"a longer FLAG gives its first four bytes",
                 Box("FONT", Leaf("FLAG", U32(0x00110000) + Bytes{9, 9}) + Leaf("UUID", UuidBytes(4))),
                 "FONT:4:::00110001\n"},
        ScanCase{"a damaged nested level contributes nothing, the rest is scanned",
                 Box("PHFX", Box("SUB1", Leaf("UUID", UuidBytes(1)) + RawChunk(std::string(4, '\0'), 0, {})) +
                                 Leaf("UUID", UuidBytes(2))) +
                     Box("AUFX", Leaf("UUID", UuidBytes(3))),
                 "PHFX:2:::00000001\nAUFX:3:::00000001\n"},
        ScanCase{"a damaged top level ignores the file",
                 Box("PHFX", Leaf("UUID", UuidBytes(1))) + RawChunk("BAD_", 100, {}), ""},
        ScanCase{"a zero byte in a top-level id ignores the file",
                 Box("PHFX", Leaf("UUID", UuidBytes(1))) + RawChunk(std::string("A\0CD", 4), 0, {}), ""},
        ScanCase{"up to seven trailing bytes are ignored",
                 Box("PHFX", Leaf("UUID", UuidBytes(1))) + Bytes{1, 2, 3, 4, 5, 6, 7}, "PHFX:1:::00000001\n"},
        ScanCase{"stray bytes inside a level keep its siblings readable",
                 RawChunk("PHFX", 0x80000000u | 27, Leaf("UUID", UuidBytes(1)) + Bytes{1, 2, 3}) +
                     Box("AUFX", Leaf("UUID", UuidBytes(2))),
                 "PHFX:1:::00000001\nAUFX:2:::00000001\n"}));

TEST(FontScanner, FileThatCannotBeOpenedIsIgnored) {
  FontFileRecord record;
  EXPECT_EQ(ScanFontPath("/nonexistent/font.snv", record), 0);
  EXPECT_EQ(ScanFontPath("", record), 0);
}

TEST(FontScanner, BadHeaderIsIgnored) {
  Bytes file = Text("RIFF") + Text("SNV40100202612181130") + Leaf("UUID", UuidBytes(1));
  Scan(file, 0);
  Scan(Bytes{'S', 'N', 'V', 0, 'S'}, 0);
}

}  // namespace
}  // namespace snv
