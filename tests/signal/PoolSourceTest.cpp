/*
 * Checks that unit pools written as text become the right font bytes and come back as text. Most
 * tests build a font from a text and an in-memory file map, load the bytes into a container, then
 * read the pool's units and tables or dump it and build again, expecting the same bytes. Tables of
 * faulty sources pin down the error messages and their line numbers. The WAV reader is tested
 * apart on RIFF data assembled byte by byte, and the writer of dump folders on a real temporary
 * directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/fonts/Container.h"
#include "engine/fonts/FontWriter.h"
#include "engine/framework/Phonemes.h"
#include "engine/signal/PcmPool.h"
#include "tools/snvfont/DumpFiles.h"
#include "tools/snvfont/FontText.h"
#include "tools/snvfont/OutputFile.h"
#include "tools/snvfont/PoolSyntax.h"
#include "tools/snvfont/WavFile.h"
#include "tests/signal/PcmChunks.h"

namespace snv {
namespace {

using Files = std::map<std::string, std::string>;
using Bytes = std::vector<uint8_t>;

// The time is written out instead of taken from the clock, so a comparison of whole font files
// does not depend on when the test runs.
const std::string Head = "header {\n type \"SNV4\"\n version \"0100\"\n time \"202612181130\"\n}\n";

// An unknown word makes value() throw, so a misspelt phone fails the test instead of looking up a
// wrong code.
uint8_t Ph(const char* sampa) { return snvfont::ParsePhoneWord(sampa).value(); }

// Wraps the samples in a WAV file made by the tool's own writer; the RIFF helpers further down
// assemble theirs by hand.
std::string Wav16(uint32_t rate, const std::vector<int16_t>& samples) {
  Bytes bytes;
  // WAV data is little-endian: the low byte goes first, so -2 (0xFFFE) is stored as FE FF.
  for (int16_t s : samples) bytes.push_back(static_cast<uint8_t>(s)), bytes.push_back(static_cast<uint8_t>(s >> 8));
  return snvfont::WriteWav(Linear16, rate, bytes.data(), bytes.size(), static_cast<uint32_t>(samples.size()));
}

// A pulse train: one period of `period` samples repeated, a falling edge
// through zero at each period start.
std::vector<int16_t> Voiced(size_t count, size_t period) {
  // The phase restarts with i % period, so each multiple of the period holds exactly 9000. With a
  // period of 80 that is true of samples 0, 80 and 160.
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i)
    samples[i] = static_cast<int16_t>(9000 * std::cos(2 * M_PI * double(i % period) / double(period)));
  return samples;
}

// Values from -2000 to 2000 out of a generator with a fixed seed. Two calls give the same
// sequence, so a test can call it again for the expected samples, and a shorter result is a prefix
// of a longer one.
std::vector<int16_t> Noise(size_t count) {
  std::vector<int16_t> samples(count);
  uint32_t state = 12345;
  for (int16_t& s : samples) s = static_cast<int16_t>(((state = state * 1103515245u + 12345u) >> 16) % 4001) - 2000;
  return samples;
}

// Builds a font whose references are looked up in the given map. The input only points at the map,
// which is enough because the caller's argument outlives the call.
Bytes Build(const std::string& text, const Files& files) {
  snvfont::BuildInput input{text, "font.txt", ".", std::nullopt};
  input.files = &files;
  return snvfont::BuildFontText(input);
}

// A failed load is reported but does not stop the test, and the container is returned either way.
// It owns the chunk tree, so chunk pointers taken from it are valid only while it is held.
std::unique_ptr<Container> Load(const Bytes& font) {
  auto container = std::make_unique<Container>();
  EXPECT_EQ(container->LoadBytes(font.data(), font.size()), 1);
  return container;
}

// Builds a pool from the MSEG chunk of a font. The container dies on return, so the tests read the
// pool after its chunk tree is gone.
ModelPtr<CpcmMSegPool> LoadPool(const Bytes& font) {
  std::unique_ptr<Container> container = Load(font);
  ChunkNode* mseg = container->Root().FindChild(MakeChunkId("MSEG"));
  EXPECT_NE(mseg, nullptr);
  ModelPtr<CpcmMSegPool> pool(new CpcmMSegPool());
  // The pool is given its segment class before it loads; the cast in UnitOf relies on the units
  // being of this class.
  pool->Prepare(&CpcmMSegSegment::classRecord, nullptr, nullptr);
  // ASSERT_NE cannot be used in a function that returns a value, so the null chunk is guarded here
  // after the failure has been recorded.
  if (mseg != nullptr) {
    EXPECT_EQ(pool->Load(*mseg), 1);
  }
  return pool;
}

// Throws for an empty slot, which fails the test with the slot number instead of dereferencing
// null.
const CpcmMSegSegment& UnitOf(const CMSegPool& pool, size_t slot) {
  if (pool.Unit(slot) == nullptr) throw std::runtime_error("no unit " + std::to_string(slot));
  return static_cast<const CpcmMSegSegment&>(*pool.Unit(slot));
}

// Throws with the fixture's name when the file cannot be read, so the test does not go on with an
// empty text.
std::string ReadFixture(const std::string& name) {
  std::optional<std::string> text = snvfont::ReadWholeFile(std::string(SONVEL_FIXTURES) + "/" + name);
  if (!text) throw std::runtime_error("no fixture " + name);
  return *text;
}

// The example of README.md with WAV files made here.
Files ExampleFiles() {
  return {
      {"example/pool.txt", ReadFixture("pools/example/pool.txt")},
      {"example/0000.marks", ReadFixture("pools/example/0000.marks")},
      {"example/0000.wav", Wav16(22050, Voiced(330, 110))},
      {"example/0001.wav", Wav16(22050, Noise(200))},
      {"example/0002.wav", Wav16(22050, Noise(180))},
      {"example/0003.wav", Wav16(22050, Voiced(330, 110))},
  };
}

const std::string ExampleFont = Head + "MSEG pool file \"example/pool.txt\"\n";

// FindUnit takes the right phone before the left one, the reverse of a line in the source: the
// pair written as "a t" is looked up as (t, a). Tables 0 and 1 lead to units with samples, table 2
// to the rule unit in slot 4.
TEST(PoolSourceTest, TheReadmeExampleBuildsThePoolItDescribes) {
  ModelPtr<CpcmMSegPool> pool = LoadPool(Build(ExampleFont, ExampleFiles()));
  EXPECT_EQ(pool->Header().name, "Demo units");
  EXPECT_EQ(pool->Defaults().pitch, 2000);
  ASSERT_EQ(pool->UnitCount(), 5u);
  const uint8_t a = Ph("a"), t = Ph("t");
  EXPECT_EQ(pool->FindUnit(0, t, a), pool->Unit(0));
  EXPECT_EQ(pool->FindUnit(1, t, a), pool->Unit(1));
  EXPECT_EQ(pool->FindUnit(0, a, t), pool->Unit(2));
  EXPECT_EQ(pool->FindUnit(1, a, t), pool->Unit(3));
  EXPECT_EQ(pool->FindUnit(2, t, a), pool->Unit(4));
  // A pair that the table does not cover gives null, not some default unit.
  EXPECT_EQ(pool->FindUnit(2, a, t), nullptr);
  EXPECT_EQ(pool->DefaultRuleUnit()->Rules().size(), 2u);

  const CpcmMSegSegment& vowel = UnitOf(*pool, 0);
  EXPECT_EQ(vowel.Kind(), CMSegSegment::KindVoiced);
  EXPECT_EQ(vowel.SampleFormat(), Linear16);
  EXPECT_EQ(vowel.SampleRate(), 22050);
  EXPECT_EQ(vowel.SampleCount(), 330);
  EXPECT_EQ(vowel.Marks(), (std::vector<uint16_t>{110, 220}));
  EXPECT_EQ(vowel.Hints().flags, 1);
  EXPECT_EQ(vowel.Hints().fitAnchor, 200);

  const CpcmMSegSegment& stop = UnitOf(*pool, 1);
  EXPECT_EQ(stop.Kind(), CMSegSegment::KindUnvoiced);
  EXPECT_EQ(stop.SampleFormat(), ALaw);
  // A-law takes one byte per sample, so 200 samples are 200 bytes.
  EXPECT_EQ(stop.StoredByteCount(), 200u);
  // A-law is lossy, so the expected value is the source sample sent through the same codec, not
  // the sample itself.
  EXPECT_EQ(DecodeALaw(stop.Samples()[7]), DecodeALaw(EncodeALaw(Noise(200)[7])));

  const CpcmMSegSegment& later = UnitOf(*pool, 3);
  EXPECT_EQ(later.Start(), 40);
  EXPECT_EQ(later.End(), 330);
  EXPECT_EQ(later.Marks(), (std::vector<uint16_t>{0, 110, 220})) << "marks count from the playable start";
  EXPECT_EQ(later.Hints().splitA, -10);
  ASSERT_EQ(later.MouthTrack().size(), 1u);
  EXPECT_EQ(later.MouthTrack()[0].viseme, 2);

  EXPECT_EQ(pool->Unit(4)->Rules(), (std::vector<RuleWord>{pooltest::Word(0, 1, 2, 1, 12, true, true),
                                                             pooltest::Word(1, 1, 2, 2, 20, true, true)}));
}

// Comparing whole font files also covers the fields that no check here names. The second dump then
// shows that the text form is stable: dumping the rebuilt font changes neither the text nor the
// files.
TEST(PoolSourceTest, DumpThenBuildGivesTheSameBytesWithTheSourceAndFilesBeside) {
  Bytes font = Build(ExampleFont, ExampleFiles());
  std::unique_ptr<Container> container = Load(font);
  snvfont::FontTextDump dump = snvfont::DumpFontTextWithFiles(*container, "voice");
  EXPECT_NE(dump.text.find("MSEG pool file \"voice.pool/pool.txt\"\n"), std::string::npos) << dump.text;
  for (const char* name : {"voice.pool/pool.txt", "voice.pool/0000.wav", "voice.pool/0000.marks",
                           "voice.pool/0001.wav", "voice.pool/0003.marks", "voice.pool/0003.wav"})
    EXPECT_EQ(dump.files.count(name), 1u) << name;
  EXPECT_EQ(dump.files.count("voice.pool/0004.wav"), 0u) << "a rule unit has no samples";
  // Mark files count from the first sample, while the loaded unit counts from its playable start:
  // 40 plus 0, 110 and 220 gives these lines. If the file were missing, operator[] would yield an
  // empty string and the check would fail.
  EXPECT_EQ(dump.files["voice.pool/0003.marks"], "40\n150\n260\n");
  EXPECT_EQ(Build(dump.text, dump.files), font);
  // The temporary container lives until the end of the full expression, long enough for the dump
  // to read it.
  snvfont::FontTextDump again = snvfont::DumpFontTextWithFiles(*Load(Build(dump.text, dump.files)), "voice");
  EXPECT_EQ(again.text, dump.text);
  EXPECT_EQ(again.files, dump.files);
}

// This dump returns a single string with no files beside it, so the pool is spelled out as chunks
// instead of referring to a pool folder.
TEST(PoolSourceTest, APlainDumpShowsThePoolAsChunks) {
  std::string text = snvfont::DumpFontText(*Load(Build(ExampleFont, ExampleFiles())));
  EXPECT_NE(text.find("MSEG {\n  UUID guid"), std::string::npos);
  EXPECT_NE(text.find("  WAV0 ["), std::string::npos);
}

// Each of the six formats: a 16-bit WAV encoded by the tool, then written
// back in the stored format and read again unchanged.
TEST(PoolSourceTest, EveryStoredFormatRoundTripsThroughItsWavForm) {
  for (const char* format : {"linear16", "unsigned8", "alaw", "mulaw", "ima-adpcm", "log8"}) {
    SCOPED_TRACE(format);
    Files files = {{"u.wav", Wav16(16000, Voiced(400, 80))}};
    std::string text = Head + "MSEG pool <<END\nuuid {A5000002-0000-0000-0000-000000000001}\nname \"F\"\n"
                              "unit 0 voiced\n  wav \"u.wav\"\n  format " + format + "\n  marks 80 160 240\nEND\n";
    Bytes font = Build(text, files);
    ModelPtr<CpcmMSegPool> pool = LoadPool(font);
    const CpcmMSegSegment& unit = UnitOf(*pool, 0);
    EXPECT_EQ(snvfont::FormatWord(unit.SampleFormat()), format);
    // IMA ADPCM packs two samples into a byte, so the even count of 400 fills whole bytes and
    // needs no padding sample.
    EXPECT_EQ(unit.SampleCount(), 400);
    std::vector<int16_t> decoded;
    DecodeSamples({unit.Samples(), unit.StoredByteCount(), unit.SampleFormat(), 0, 400}, decoded);
    // Sample 160 starts the third period of 80, where the source is at its peak of 9000. The
    // margin of 900 leaves room for the loss in the compressed formats.
    EXPECT_NEAR(decoded[160], 9000, 9000 * 0.1) << "the samples are encoded, not copied";

    snvfont::FontTextDump dump = snvfont::DumpFontTextWithFiles(*Load(font), "f");
    // Fatal, since the lines below read this file; it also ends the loop over the remaining
    // formats.
    ASSERT_EQ(dump.files.count("f.pool/0000.wav"), 1u) << dump.text;
    snvfont::WavSamples wav = snvfont::ReadWav(dump.files["f.pool/0000.wav"]);
    // The dumped WAV keeps the stored format instead of going back to 16 bits. The rebuild
    // therefore does not encode a second time, and the bytes can match even for lossy formats.
    EXPECT_EQ(snvfont::FormatWord(wav.format), format);
    EXPECT_EQ(Build(dump.text, dump.files), font);
  }
}

TEST(PoolSourceTest, ExplicitColumnsAndRowsKeepSharedAndEmptyCells) {
  // Three columns are declared: 0 shared by t and d, 1 without any phone, 2 for a. Index 0 is left
  // out, yet index 1 still lands in Table(1), and the rules index in Table(2). That one has a
  // column but no rows.
  std::string text = Head + "MSEG pool <<END\nuuid {A5000003-0000-0000-0000-000000000001}\nname \"T\"\n"
                            "index 1\n  columns t/d _ a\n  rows a\n  a d 0\n  a a 1\nindex rules\n  columns n\n"
                            "unit 0 rules\nunit 1 rules\nEND\n";
  Bytes font = Build(text, {});
  ModelPtr<CpcmMSegPool> pool = LoadPool(font);
  const IndexTable& table = pool->Table(1);
  EXPECT_EQ(table.columns, 3);
  EXPECT_EQ(table.rightMap[Ph("t")], 0);
  EXPECT_EQ(table.rightMap[Ph("d")], 0);
  EXPECT_EQ(table.rightMap[Ph("a")], 2);
  // The source gives only the pair "a d"; "a t" finds the same unit because both right phones map
  // to column 0.
  EXPECT_EQ(pool->FindUnit(1, Ph("t"), Ph("a")), pool->Unit(0)) << "t shares d's column";
  EXPECT_EQ(pool->Table(2).columns, 1);
  EXPECT_EQ(pool->Table(2).rows, 0);
  snvfont::FontTextDump dump = snvfont::DumpFontTextWithFiles(*Load(font), "t");
  // The source said t/d and the dump says d/t: the table holds a column number for each phone, so
  // the order within a shared column is not kept. The bytes are the same either way.
  EXPECT_NE(dump.files["t.pool/pool.txt"].find("columns d/t _ a\n"), std::string::npos) << dump.files["t.pool/pool.txt"];
  EXPECT_EQ(Build(dump.text, dump.files), font);
}

TEST(PoolSourceTest, ThePoolsOwnModelsFollowInBracesAndStandBeforeItsTables) {
  // The pool itself is empty here, so every chunk in the list below is written even without
  // indexes, units or rules, apart from DURA and TOBI, which come from the braces.
  std::string text = Head +
                     "MSEG pool <<END\nuuid {A5000004-0000-0000-0000-000000000001}\nname \"M\"\nEND\n{\n"
                     "  DURA {\n    DATA [ 01 02 ]\n  }\n  TOBI { }\n}\n";
  Bytes font = Build(text, {});
  std::unique_ptr<Container> container = Load(font);
  ChunkNode* mseg = container->Root().FindChild(MakeChunkId("MSEG"));
  ASSERT_NE(mseg, nullptr);
  std::vector<std::string> ids;
  for (size_t i = 0; i < mseg->ChildCount(); ++i) ids.push_back(ChunkIdText(mseg->Child(i)->Id()));
  // Order matters in this comparison: the models from the braces stand after ADD0 and before TAB0,
  // although the text gives them after the whole pool.
  EXPECT_EQ(ids, (std::vector<std::string>{"UUID", "VERS", "NAME", "PAR0", "ADD0", "DURA", "TOBI", "TAB0", "RUL0",
                                           "RUL1", "WAV0"}));
  snvfont::FontTextDump dump = snvfont::DumpFontTextWithFiles(*container, "m");
  EXPECT_NE(dump.text.find("MSEG pool file \"m.pool/pool.txt\" {\n  DURA {\n    DATA [ 01 02 ]\n  }\n  TOBI { }\n}\n"),
            std::string::npos)
      << dump.text;
  EXPECT_EQ(Build(dump.text, dump.files), font);
}

TEST(PoolSourceTest, APoolWithoutASourceFormIsDumpedAsChunks) {
  // A short PAR0 is read, but the pool writes the long one back.
  FontWriter font({2026, 12, 18, 11, 30});
  // The chunks are put together by hand because the text builder writes only the long PAR0. This
  // one has ten zero bytes and three 16-bit values, 16 bytes in all.
  ChunkNode& mseg = FontWriter::AddContainer(font.Body(), MakeChunkId("MSEG"));
  pooltest::Leaf(mseg, "UUID", pooltest::Bytes().Fill(16, 7));
  pooltest::Leaf(mseg, "VERS", pooltest::Bytes().Text("0100", 4));
  pooltest::Leaf(mseg, "NAME", pooltest::Bytes().Text("x", 2));
  pooltest::Leaf(mseg, "PAR0", pooltest::Bytes().Fill(10, 0).U16(1000).S16(0).U16(100));
  pooltest::Leaf(mseg, "ADD0", pooltest::Bytes().Fill(255, 0));
  pooltest::Leaf(mseg, "TAB0", pooltest::Tab0(0, {}, {}));
  pooltest::Leaf(mseg, "WAV0", pooltest::Wav0(0, {}));
  Bytes file = font.Bytes();
  ModelPtr<CpcmMSegPool> pool = LoadPool(file);
  // Shows that the short PAR0 does load, so the chunk form of the dump below is not the result of
  // a failed read.
  EXPECT_EQ(pool->Defaults().intonation, 100);
  snvfont::FontTextDump dump = snvfont::DumpFontTextWithFiles(*Load(file), "x");
  // The fallback is complete: no pool folder is left beside a text that does not refer to one.
  EXPECT_TRUE(dump.files.empty());
  EXPECT_NE(dump.text.find("# not in pool form: it would not build back into the same bytes\nMSEG {\n"),
            std::string::npos)
      << dump.text;
  EXPECT_EQ(Build(dump.text, dump.files), file);
}

// One faulty pool source and the error it must raise. The description also becomes the test's
// name, and the message need only be a part of the full error text.
struct SourceError {
  std::string what;
  std::string pool;  // lines after the uuid and name
  std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. It prints the description in place of the raw members.
void PrintTo(const SourceError& c, std::ostream* out) { *out << c.what; }

class PoolSourceErrors : public ::testing::TestWithParam<SourceError> {};

TEST_P(PoolSourceErrors, NameTheLineAndTheFault) {
  const SourceError& c = GetParam();
  // The pool names its files relative to its own folder: wav "v.wav" in p/pool.txt is found under
  // p/v.wav.
  Files files = {{"p/v.wav", Wav16(22050, Voiced(300, 100))},
                 {"p/long.wav", Wav16(8000, std::vector<int16_t>(70000, 0))},
                 {"p/bad.marks", "12\n3x\n"},
                 {"p/stereo.wav", [] {
                    std::string wav = Wav16(22050, {1, 2});
                    // The RIFF header takes bytes 0 to 11, the head of the format chunk 12 to 19
                    // and the format tag 20 and 21, so the channel count starts at 22. The file is
                    // otherwise a proper mono one.
                    wav[22] = 2;  // channels
                    return wav;
                  }()}};
  files["p/pool.txt"] = "uuid {A5000005-0000-0000-0000-000000000001}\nname \"E\"\n" + c.pool;
  try {
    Build(Head + "MSEG pool file \"p/pool.txt\"\n", files);
    // Reached only if the build succeeds. An exception of another type is not caught below and
    // fails the test as well.
    FAIL() << "no error";
  } catch (const snvfont::BuildError& error) {
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
  }
}

// A case's description as its test name.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  // GoogleTest allows only letters, digits and underscores in these names, and they must be
  // unique: "the 5 % steps" turns into "the_5___steps". The cast is needed because isalnum is
  // undefined for negative values.
  std::string name;
  for (char ch : info.param.what) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

// Several limits are tested one step beyond what is allowed: 301 is just past the end of 300
// samples, and the mark 5 lies before a range that starts at 10.
INSTANTIATE_TEST_SUITE_P(
    Lines, PoolSourceErrors,
    ::testing::Values(
        SourceError{"an unknown header line", "colour red\n", "p/pool.txt:3: 'colour' is not a line of the pool header"},
        SourceError{"units out of order", "unit 1 rules\n", "p/pool.txt:3: units are numbered from 0 in order: expected unit 0"},
        SourceError{"an unknown kind", "unit 0 loud\n", "p/pool.txt:3: 'loud' is not a unit kind"},
        SourceError{"an unknown phone", "index 0\nqq a 0\n", "p/pool.txt:4: 'qq' is not a phone"},
        SourceError{"a pair given twice", "index 0\na t 0\na t 1\n", "p/pool.txt:5: the pair a t is given twice"},
        SourceError{"a phone missing from explicit columns", "index 0\ncolumns a\na t 0\n",
                    "p/pool.txt:5: the right phone t has no column"},
        SourceError{"a missing WAV file", "unit 0 voiced\nwav \"none.wav\"\n", "p/pool.txt:4: cannot read 'none.wav'"},
        SourceError{"a stereo WAV file", "unit 0 voiced\nwav \"stereo.wav\"\n", "it has 2 channels; a unit is mono"},
        SourceError{"more than 65535 samples", "unit 0 voiced\nwav \"long.wav\"\n", "a unit holds at most 65535 samples"},
        SourceError{"a mark outside the range", "unit 0 voiced\nwav \"v.wav\"\nrange 10 200\nmarks 5 100\n",
                    "p/pool.txt:6: the mark 5 lies outside the playable range 10-200"},
        SourceError{"marks out of order", "unit 0 voiced\nwav \"v.wav\"\nmarks 100 50\n",
                    "p/pool.txt:5: the marks are not in ascending order"},
        SourceError{"a bad mark list", "unit 0 voiced\nwav \"v.wav\"\nmarks \"bad.marks\"\n",
                    "bad.marks:2: '3x' is not a sample position"},
        SourceError{"a range beyond the samples", "unit 0 voiced\nwav \"v.wav\"\nrange 0 301\n",
                    "the range 0-301 does not lie in the 300 samples"},
        SourceError{"equal split points", "unit 0 voiced\nwav \"v.wav\"\nsplit 30 30\n",
                    "split points that coincide are read as -10 20"},
        SourceError{"a rule in a unit with samples", "unit 0 voiced\nuse 0 a t on 1 weight 50\n",
                    "p/pool.txt:4: only a rule unit has rules"},
        SourceError{"samples in a rule unit", "unit 0 rules\nwav \"v.wav\"\n", "a rule unit has rules and mouth entries only"},
        SourceError{"a weight off the 5 % steps", "default rules\nuse 0 a t on 1 weight 52\n",
                    "the weight is a percentage 0-155 in steps of 5"},
        SourceError{"a mouth entry without its valid bit", "default rules\nmouth 0 0 0 0 0 0 0 0 at 0 flags 2\n",
                    "mouth flags need bit 0"},
        SourceError{"fewer slots than units", "units 1\nunit 0 rules\nunit 1 rules\n",
                    "'units' counts fewer slots than the units given"},
        SourceError{"the rate of a WAV unit", "unit 0 voiced\nwav \"v.wav\"\nrate 8000\n",
                    "the rate of a unit with a WAV file is the file's"}),
    CaseName<SourceError>);

TEST(PoolSourceTest, APoolNeedsItsUuidAndName) {
  // The first text lacks the uuid and the second the name, so each requirement is tested by
  // itself.
  for (const std::string& pool : {std::string("name \"x\"\n"), std::string("uuid {A5000005-0000-0000-0000-000000000001}\n")}) {
    Files files = {{"p.txt", pool}};
    EXPECT_THROW(Build(Head + "MSEG pool file \"p.txt\"\n", files), snvfont::BuildError);
  }
}

TEST(PoolSourceTest, RuleWordsReadBackFromTheirText) {
  // The words include zero, some with the top bit set and one with the low 26 bits all set, so
  // fields are tried empty as well as full.
  const std::vector<uint32_t> words = {0x80000000u, 0x80000001u, 0x80000002u, 0x7C000000u, 0,
                                       0x03FFFFFFu, 0x0283A261u, 0x02A30201u};
  for (uint32_t word : words) {
    SCOPED_TRACE(snvfont::RuleWordText(word));
    std::vector<std::string> parts;
    std::string text = snvfont::RuleWordText(word);
    // Splits at single spaces. For the last word end is the text's size, so at moves one past it
    // and the loop stops. "use 1 @1 @2 on 0 weight 50" gives eight parts.
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find(' ', at);
      if (end == std::string::npos) end = text.size();
      parts.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    std::string error;
    EXPECT_EQ(snvfont::ParseRuleWord(parts, error), word) << error;
  }
  // The round trip alone would also pass if writer and reader agreed on a wrong spelling, so one
  // text is fixed literally.
  EXPECT_EQ(snvfont::RuleWordText(0x02A30201u), "use 1 @1 @2 on 0 weight 50");
}

TEST(PoolSourceTest, EveryPhoneHasAWordThatReadsBack) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int code = 0; code < 256; ++code) {
    std::string word = snvfont::PhoneWord(static_cast<uint8_t>(code));
    EXPECT_EQ(snvfont::ParsePhoneWord(word), code) << word;
    // Phone words stand between spaces in the pool text, where # starts a comment and quotes
    // enclose names. A word with one of these characters would not read back in its place.
    EXPECT_EQ(word.find_first_of(" #\""), std::string::npos) << word;
  }
}

// A whole WAV file as bytes, with either the format and count it must read as or a part of the
// error it must raise. Where an error is expected, format and count are not looked at.
struct WavCase {
  std::string what;
  std::string file;
  std::string error;  // empty: reads
  uint16_t format;
  uint32_t count;
};

void PrintTo(const WavCase& c, std::ostream* out) { *out << c.what; }

// Built from a list of characters, not a C string, so zero bytes are kept.
std::string Le16(uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(static_cast<uint16_t>(v)) + Le16(static_cast<uint16_t>(v >> 16)); }

// The RIFF size counts the four letters of WAVE and the chunks, but not the eight bytes before
// them.
std::string Riff(const std::string& chunks) { return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks; }
// RIFF chunks start at even offsets: an odd body is followed by a zero byte that the size leaves
// out. "abc" is stored with size 3 and takes four bytes.
std::string Chunk(const std::string& id, const std::string& body) {
  return id + Le32(static_cast<uint32_t>(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}
// The sample rate is 8000 in each case, which the test expects back. The byte rate stays at 16000
// even for the 8-bit formats, so the reader must not insist on it.
std::string Fmt(uint16_t tag, uint16_t channels, uint16_t bits, uint16_t blockAlign = 2) {
  return Chunk("fmt ", Le16(tag) + Le16(channels) + Le32(8000) + Le32(16000) + Le16(blockAlign) + Le16(bits));
}

class WavReading : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavReading, TakesTheUnitFormsAndSaysWhatIsWrongWithOthers) {
  const WavCase& c = GetParam();
  try {
    snvfont::WavSamples wav = snvfont::ReadWav(c.file);
    // Reached when the file was read, which is a failure if the case expects an error.
    EXPECT_TRUE(c.error.empty()) << "read, expected: " << c.error;
    EXPECT_EQ(wav.format, c.format);
    EXPECT_EQ(wav.count, c.count);
    EXPECT_EQ(wav.rate, 8000u);
  } catch (const std::runtime_error& error) {
    // Needed beside the next check: an empty expected text is found in every message, so an
    // unexpected error would otherwise pass.
    EXPECT_NE(c.error, "") << error.what();
    EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
  }
}

// In the extensible form the outer tag is 0xFFFE, and the real one is in the first two bytes of
// the 16-byte subformat. The extension size 22 counts the valid bits, the channel mask and that
// subformat: 2 + 4 + 16.
std::string Extensible(uint16_t tag, uint16_t bits) {
  std::string body = Le16(0xFFFE) + Le16(1) + Le32(8000) + Le32(16000) + Le16(2) + Le16(bits) + Le16(22) + Le16(bits) +
                     Le32(4) + Le16(tag) + std::string(14, '\x01');
  return Chunk("fmt ", body);
}

// An ADPCM block starts with a 4-byte header. In the readable case a block of 7 leaves 3 data
// bytes, which are 6 samples. With a block size of 6, the 12 bytes of data make two blocks and are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Files, WavReading,
    ::testing::Values(
        WavCase{"16-bit PCM after an odd-sized chunk", Riff(Chunk("LIST", "abc") + Fmt(1, 1, 16) + Chunk("data", "12345678")), "", Linear16, 4},
        WavCase{"8-bit PCM", Riff(Fmt(1, 1, 8, 1) + Chunk("data", "123")), "", Unsigned8, 3},
        WavCase{"A-law", Riff(Fmt(6, 1, 8, 1) + Chunk("data", "12")), "", ALaw, 2},
        WavCase{"mu-law", Riff(Fmt(7, 1, 8, 1) + Chunk("data", "12")), "", MuLaw, 2},
        WavCase{"the extensible form of PCM", Riff(Extensible(1, 16) + Chunk("data", "1234")), "", Linear16, 2},
        WavCase{"IMA ADPCM in one block from silence", Riff(Fmt(0x11, 1, 4, 7) + Chunk("data", std::string(4, '\0') + "abc")), "", ImaAdpcm, 6},
        WavCase{"IMA ADPCM of several blocks", Riff(Fmt(0x11, 1, 4, 6) + Chunk("data", std::string(4, '\0') + "abcdefgh")), "is not one block", 0, 0},
        WavCase{"IMA ADPCM that starts elsewhere", Riff(Fmt(0x11, 1, 4, 5) + Chunk("data", std::string("\x10\0\0\0a", 5))), "does not start at 0", 0, 0},
        WavCase{"24-bit PCM", Riff(Fmt(1, 1, 24, 3) + Chunk("data", "123")), "PCM with 24 bits", 0, 0},
        WavCase{"floating point", Riff(Fmt(3, 1, 32, 4) + Chunk("data", "1234")), "format tag 0x0003", 0, 0},
        WavCase{"stereo", Riff(Fmt(1, 2, 16, 4) + Chunk("data", "1234")), "2 channels", 0, 0},
        WavCase{"no data", Riff(Fmt(1, 1, 16)), "no 'data' chunk", 0, 0},
        WavCase{"no format", Riff(Chunk("data", "12")), "no 'fmt ' chunk", 0, 0},
        WavCase{"a chunk past the end", Riff(Fmt(1, 1, 16)) + "data" + Le32(100) + "12", "runs past the end", 0, 0},
        WavCase{"16 bits of odd length", Riff(Fmt(1, 1, 16) + Chunk("data", "123")), "odd length", 0, 0},
        WavCase{"not RIFF", std::string("RIFX") + std::string(20, '\0'), "not a RIFF WAVE file", 0, 0}),
    CaseName<WavCase>);

// Gives each test an empty directory of its own. The fixture's address sets apart objects alive at
// the same time, but an address can recur, so SetUp first clears whatever an earlier run left
// there.
class DumpFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = std::filesystem::temp_directory_path() /
                 ("sonvel-dump-files-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::filesystem::path directory_;
};

TEST_F(DumpFilesTest, TheFoldersReplaceEarlierOnesAndNothingTemporaryStays) {
  namespace fs = std::filesystem;
  fs::create_directories(directory_ / "v.pool");
  // The temporary stream closes at the end of the statement, so the stale file is on disk before
  // the dump is written.
  std::ofstream(directory_ / "v.pool" / "9999.wav") << "stale";
  snvfont::FontTextDump dump{"text\n", {{"v.pool/pool.txt", "pool\n"}, {"v.pool/0000.wav", "RIFF"}}};
  snvfont::WriteDumpWithFiles((directory_ / "v.txt").string(), dump);
  EXPECT_EQ(snvfont::ReadWholeFile((directory_ / "v.txt").string()), std::optional<std::string>("text\n"));
  EXPECT_EQ(snvfont::ReadWholeFile((directory_ / "v.pool" / "pool.txt").string()), std::optional<std::string>("pool\n"));
  EXPECT_FALSE(fs::exists(directory_ / "v.pool" / "9999.wav")) << "the earlier folder is replaced whole";
  std::vector<std::string> entries;
  // Directory iteration has no fixed order, so the names are sorted before the comparison. Exactly
  // two entries means that no temporary name was left behind.
  for (const auto& entry : fs::directory_iterator(directory_)) entries.push_back(entry.path().filename().string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"v.pool", "v.txt"}));
}

// A plain file stands where the dump needs a folder. The text file must keep its earlier content
// too, so a failed write does not leave a new text beside an old pool.
TEST_F(DumpFilesTest, AFileInTheWayOfAFolderFailsAndLeavesEverythingAsItWas) {
  namespace fs = std::filesystem;
  std::ofstream(directory_ / "v.pool") << "a file";
  std::ofstream(directory_ / "v.txt") << "earlier";
  snvfont::FontTextDump dump{"text\n", {{"v.pool/pool.txt", "pool\n"}}};
  EXPECT_THROW(snvfont::WriteDumpWithFiles((directory_ / "v.txt").string(), dump), std::runtime_error);
  EXPECT_EQ(snvfont::ReadWholeFile((directory_ / "v.txt").string()), std::optional<std::string>("earlier"));
  EXPECT_EQ(snvfont::ReadWholeFile((directory_ / "v.pool").string()), std::optional<std::string>("a file"));
  // Two entries are the two files made above; a leftover from the failed attempt would raise the
  // count.
  EXPECT_EQ(std::distance(fs::directory_iterator(directory_), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace snv
