/*
 * Checks the installer's archive from both ends: entries go through ArchiveWriter and back, and
 * archives put together by hand give ArchiveReader wrong names, sizes and data. An entry is its
 * name's length, the name with a zero, the packed size, the unpacked size and the bzip2 data; a
 * name length of 0 ends the archive. Other tests follow the archive into a program: how the
 * program is marked, where the archive is found in it, and how its files are extracted and removed
 * again.
 */
#include <gtest/gtest.h>

#include <bzlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "setup/core/Archive.h"
#include "setup/core/Bzip2.h"
#include "setup/core/Extraction.h"
#include "setup/core/InstallerLayout.h"
#include "setup/core/Packing.h"
#include "tests/setup/SetupFixture.h"

namespace snvsetup {
namespace {

namespace fs = std::filesystem;

// Lowest byte first, as the archive stores its numbers: 4096 becomes 00 10 00 00.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The top byte is cast before the shift, since a value of 0x80 or more would not fit an int once
// moved up 24 bits. The caller must make sure that four bytes are there.
uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<uint8_t> Packed(const std::string& text) {
  std::vector<uint8_t> packed;
  EXPECT_EQ(Bzip2Compress(reinterpret_cast<const uint8_t*>(text.data()), text.size(), text.size() + 1000, packed),
            BZ_OK);
  return packed;
}

// One entry as written by hand: name bytes as given (with their zero),
// packed data, the stated unpacked size.
void PutEntry(std::vector<uint8_t>& out, const std::string& nameWithZero, const std::vector<uint8_t>& packed,
              uint32_t unpacked) {
  // For a.txt with its zero this gives the length 6 at 0, the name at 4, the packed size at 10,
  // the unpacked size at 14 and the data from 18. Nothing is checked, so tests can state sizes
  // that are not true.
  PutU32(out, static_cast<uint32_t>(nameWithZero.size()));
  out.insert(out.end(), nameWithZero.begin(), nameWithZero.end());
  PutU32(out, static_cast<uint32_t>(packed.size()));
  PutU32(out, unpacked);
  out.insert(out.end(), packed.begin(), packed.end());
}

// The start of a Windows program: "MZ", the PE header's offset at 60 and
// "PE\0\0" there.
std::vector<uint8_t> FakeProgram(size_t size) {
  // The size must be at least 0x84, the end of the PE signature.
  std::vector<uint8_t> bytes(size, 0xCC);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  // An installer's mark goes here; zeros leave the program unmarked.
  std::memset(bytes.data() + 56, 0, 4);
  bytes[60] = 0x80;
  bytes[61] = bytes[62] = bytes[63] = 0;
  std::memcpy(bytes.data() + 0x80, "PE\0\0", 4);
  return bytes;
}

struct ReadResult {
  int result;
  std::vector<std::string> names;
  std::string problem;
};

// Next answers 1 for an entry, 0 at the end of the archive and -1 on damage, so the loop ends on
// either of the last two. Names read before a failure are kept.
ReadResult ReadAll(const std::vector<uint8_t>& archive, ArchiveLimits limits = {}) {
  MemoryBytes bytes(archive.data(), archive.size());
  ArchiveReader reader(bytes, 0, archive.size(), limits);
  ReadResult read{0, {}, {}};
  std::string name;
  std::vector<uint8_t> data;
  while ((read.result = reader.Next(name, data)) == 1) read.names.push_back(name);
  read.problem = reader.Problem();
  return read;
}

TEST(Archive, WrittenEntriesReadBackInOrder) {
  ArchiveWriter writer;
  std::string problem;
  ASSERT_TRUE(writer.Add("Setup.inf", Bytes("[DefaultInstall]\r\n"), problem));
  // An empty file still has a name length, so it is not taken for the end.
  ASSERT_TRUE(writer.Add("empty.txt", {}, problem));
  ASSERT_TRUE(writer.Add("Größere Auswahl.snv", std::vector<uint8_t>(100000, 'x'), problem));
  std::vector<uint8_t> archive = writer.Finish();
  EXPECT_EQ(GetU32(archive, 0), 10u);  // "Setup.inf" and its zero
  EXPECT_EQ(GetU32(archive, archive.size() - 4), 0u);
  ReadResult read = ReadAll(archive);
  EXPECT_EQ(read.result, 0) << read.problem;
  EXPECT_EQ(read.names, (std::vector<std::string>{"Setup.inf", "empty.txt", "Größere Auswahl.snv"}));
}

TEST(Archive, DataThatDoesNotCompressStillPacks) {
  // Random bytes grow under bzip2 by more than 1000 bytes at this size.
  std::vector<uint8_t> noise(400000);
  // A fixed seed gives the same noise on each run; the top byte is taken because the low bits of
  // such a generator repeat quickly.
  uint32_t state = 12345;
  for (uint8_t& byte : noise) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<uint8_t>(state >> 24);
  }
  std::vector<uint8_t> packed;
  // Shows that the noise needs more room than Packed would allow; ArchiveWriter has to manage with
  // the same data.
  EXPECT_EQ(Bzip2Compress(noise.data(), noise.size(), noise.size() + 1000, packed), BZ_OUTBUFF_FULL);
  ArchiveWriter writer;
  std::string problem;
  EXPECT_TRUE(writer.Add("noise.bin", noise, problem)) << problem;
  std::vector<uint8_t> archive = writer.Finish();
  MemoryBytes bytes(archive.data(), archive.size());
  ArchiveReader reader(bytes, 0, archive.size());
  std::string name;
  std::vector<uint8_t> data;
  ASSERT_EQ(reader.Next(name, data), 1) << reader.Problem();
  EXPECT_EQ(data, noise);
}

TEST(Archive, EmptyArchiveEndsAtOnce) {
  std::vector<uint8_t> archive;
  PutU32(archive, 0);
  ReadResult read = ReadAll(archive);
  EXPECT_EQ(read.result, 0);
  EXPECT_TRUE(read.names.empty());
}

TEST(Archive, NamesThatAreNotBareFileNamesAreRefused) {
  struct Case {
    const char* label;
    std::string name;  // with its zero
  };
  // Closing zeros are added by hand, since a literal's own zero does not become part of the
  // string. "ok\0/../x" needs its length 8 given, or the string would stop at the inner zero.
  const Case cases[] = {
      {"parent", std::string("..", 2) + '\0'},
      {"dot", std::string(".") + '\0'},
      {"slash", std::string("sub/evil.dll") + '\0'},
      {"backslash", std::string("..\\..\\WINDOWS\\evil.dll") + '\0'},
      {"absolute", std::string("/etc/passwd") + '\0'},
      {"drive", std::string("C:evil.dll") + '\0'},
      {"empty", std::string(1, '\0')},
      {"no closing zero", std::string("name")},
      {"inner zero", std::string("ok\0/../x", 8) + '\0'},
      {"control character", std::string("bad\nname") + '\0'},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> archive;
    // The data and its size of 7 are right, so the name alone can cause the refusal.
    PutEntry(archive, c.name, Packed("payload"), 7);
    PutU32(archive, 0);
    ReadResult read = ReadAll(archive);
    EXPECT_EQ(read.result, -1) << c.label;
    EXPECT_TRUE(read.names.empty()) << c.label;
  }
  EXPECT_TRUE(IsBareFileName("SnvSAPI.dll"));
  EXPECT_TRUE(IsBareFileName("Größere Auswahl.snv"));
  // Two leading dots are allowed as long as more follows.
  EXPECT_TRUE(IsBareFileName("..hidden"));
}

TEST(Archive, DamagedEntriesFailWithoutReadingPastTheEnd) {
  std::vector<uint8_t> good;
  PutEntry(good, std::string("a.txt") + '\0', Packed("payload"), 7);
  PutU32(good, 0);
  struct Case {
    const char* label;
    std::vector<uint8_t> archive;
  };
  std::vector<Case> cases;
  // The cuts leave nothing at all, end inside the name length, before the name's zero, inside the
  // packed size, one byte short of the packed data with the end mark gone, and inside the end
  // mark.
  for (size_t cut : {size_t{0}, size_t{3}, size_t{9}, size_t{13}, good.size() - 5, good.size() - 1}) {
    cases.push_back({"cut", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut))});
  }
  std::vector<uint8_t> longName;
  PutU32(longName, 0x7FFFFFFF);
  cases.push_back({"name longer than the archive", longName});
  std::vector<uint8_t> packedTooLong;
  PutEntry(packedTooLong, std::string("a.txt") + '\0', {}, 7);
  // The size goes from 0 to 255 with no data behind it.
  packedTooLong[10] = 0xFF;  // the packed size's low byte
  cases.push_back({"packed size beyond the end", packedTooLong});
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.archive).result, -1) << c.label << " " << c.archive.size();
}

TEST(Archive, DecompressionIsBoundedByTheStatedSize) {
  struct Case {
    const char* label;
    uint32_t stated;
    bool reads;
  };
  // "payload" has 7 bytes, and a stated size of 6 or 8 is refused alike. The last size, 1 << 20,
  // exceeds the limit of 1 << 16 set below.
  const Case cases[] = {
      {"exact", 7, true},
      {"stream holds more", 6, false},
      {"stream holds less", 8, false},
      {"beyond the limit", 1u << 20, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> archive;
    PutEntry(archive, std::string("a.txt") + '\0', Packed("payload"), c.stated);
    PutU32(archive, 0);
    ArchiveLimits limits;
    limits.maxUnpackedSize = 1u << 16;
    ReadResult read = ReadAll(archive, limits);
    EXPECT_EQ(read.result == 0, c.reads) << c.label << ": " << read.problem;
  }
  std::vector<uint8_t> archive;
  // A bzip2 stream begins with "BZh"; this one does not, and the library's name for that error
  // must reach the problem text.
  PutEntry(archive, std::string("a.txt") + '\0', Bytes("not bzip2 at all"), 7);
  PutU32(archive, 0);
  EXPECT_NE(ReadAll(archive).problem.find("BZ_DATA_ERROR_MAGIC"), std::string::npos);
}

TEST(Bzip2, ResultsHaveTheirLibraryNames) {
  EXPECT_STREQ(Bzip2ResultName(BZ_OK), "BZ_OK");
  EXPECT_STREQ(Bzip2ResultName(BZ_OUTBUFF_FULL), "BZ_OUTBUFF_FULL");
  EXPECT_STREQ(Bzip2ResultName(BZ_UNEXPECTED_EOF), "BZ_UNEXPECTED_EOF");
  EXPECT_STREQ(Bzip2ResultName(BZ_DATA_ERROR), "BZ_DATA_ERROR");
  EXPECT_STREQ(Bzip2ResultName(BZ_MEM_ERROR), "BZ_MEM_ERROR");
  EXPECT_STREQ(Bzip2ResultName(42), "BZ_UNKNOWN");
}

TEST(InstallerLayout, MarkerAndOffsetSitInTheHeadersOrTheTrailer) {
  std::vector<uint8_t> windows = FakeProgram(4096);
  std::vector<uint8_t> archive = {0, 0, 0, 0};
  windows.insert(windows.end(), archive.begin(), archive.end());
  MarkInstaller(windows, 4096);
  // In a Windows program the mark sits in the DOS header at 56 and the offset 8 bytes into the PE
  // header, where the format keeps its time stamp.
  EXPECT_EQ(std::memcmp(windows.data() + 56, "SFX\0", 4), 0);
  EXPECT_EQ(GetU32(windows, 0x80 + 8), 4096u);
  MemoryBytes windowsBytes(windows.data(), windows.size());
  InstallerLayout layout = ReadInstallerLayout(windowsBytes);
  EXPECT_TRUE(layout.marked);
  EXPECT_FALSE(layout.trailer);
  EXPECT_EQ(layout.archiveOffset, 4096u);

  std::vector<uint8_t> elf(3000, 0);
  // Split in two, or the E would be read as part of the hex escape.
  std::memcpy(elf.data(), "\x7F" "ELF", 4);
  elf.insert(elf.end(), archive.begin(), archive.end());
  MarkInstaller(elf, 3000);
  MemoryBytes elfBytes(elf.data(), elf.size());
  layout = ReadInstallerLayout(elfBytes);
  EXPECT_TRUE(layout.marked && layout.trailer);
  EXPECT_EQ(layout.archiveOffset, 3000u);
  // 3000 + 4: the end leaves out the trailer that MarkInstaller appended.
  EXPECT_EQ(layout.archiveEnd, 3004u);

  std::vector<uint8_t> plain = FakeProgram(4096);
  MemoryBytes plainBytes(plain.data(), plain.size());
  EXPECT_FALSE(ReadInstallerLayout(plainBytes).marked);
  std::vector<uint8_t> pointingOutside = FakeProgram(4096);
  // 9999 lies past the file's 4096 bytes; such an offset counts as no mark.
  MarkInstaller(pointingOutside, 9999);
  MemoryBytes outsideBytes(pointingOutside.data(), pointingOutside.size());
  EXPECT_FALSE(ReadInstallerLayout(outsideBytes).marked);
}

TEST(Packing, NamesFollowTheLastDotAndTheDollar) {
  struct Case {
    std::string program;
    std::string copy;
    std::string installer;
  };
  // Only a dot after the last separator counts: the one in a.b belongs to a folder, so that
  // SnvSetup has no extension to replace and just gains one.
  const Case cases[] = {
      {"C:\\Pack\\SnvSetup.exe", "C:\\Pack\\SnvSetup$.EXE", "C:\\Pack\\SnvSetup.EXE"},
      {"C:\\Pack\\Snv.Setup.exe", "C:\\Pack\\Snv.Setup$.EXE", "C:\\Pack\\Snv.Setup.EXE"},
      {"/home/a.b/SnvSetup", "/home/a.b/SnvSetup$.EXE", "/home/a.b/SnvSetup.EXE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackingCopyName(c.program), c.copy);
    EXPECT_EQ(InstallerNameFor(c.copy), c.installer);
  }
}

class ExtractionTest : public SetupFixture {};

TEST_F(ExtractionTest, CountersAlreadyTakenAreSkipped) {
  fs::create_directories(system_.temporary + "~STP0000");
  Write(system_.temporary + "~STP0001", "a file takes the name too");
  std::string directory;
  std::string problem;
  ASSERT_TRUE(CreateTemporaryDirectory(system_.temporary, directory, problem)) << problem;
  EXPECT_EQ(directory, system_.temporary + "~STP0002/");
  ASSERT_TRUE(CreateTemporaryDirectory(system_.temporary, directory, problem));
  EXPECT_EQ(directory, system_.temporary + "~STP0003/");
  // A missing path is created on the way, and the counter starts at 0000 there.
  ASSERT_TRUE(CreateTemporaryDirectory(Path("fresh/deeper/"), directory, problem));
  EXPECT_EQ(directory, Path("fresh/deeper/~STP0000/"));
}

TEST_F(ExtractionTest, PackedFolderExtractsAndOnlyItsOwnFilesAreRemoved) {
  std::vector<uint8_t> stub = FakeProgram(2048);
  // The program copy and the older installer at the target lie in the packed folder too, and must
  // not end up in the archive; nor does the subfolder.
  Write(Path("pack/SnvSetup$.EXE"), std::string(stub.begin(), stub.end()));
  Write(Path("pack/SnvSetup.EXE"), "an older installer");
  Write(Path("pack/Setup.inf"), "[DefaultInstall]\r\n");
  Write(Path("pack/SnvSAPI.dll"), std::string(5000, 'd'));
  fs::create_directories(Path("pack/subfolder"));
  std::string problem;
  ASSERT_TRUE(BuildInstaller(Path("pack/SnvSetup$.EXE"), Path("pack"), Path("pack/SnvSetup.EXE"), problem)) << problem;

  std::string installer = Read(Path("pack/SnvSetup.EXE"));
  EXPECT_EQ(installer.substr(56, 4), std::string("SFX\0", 4));
  std::string directory;
  ASSERT_TRUE(CreateTemporaryDirectory(system_.temporary, directory, problem));
  std::vector<std::string> written;
  ASSERT_TRUE(ExtractArchive(Path("pack/SnvSetup.EXE"), directory, written, problem)) << problem;
  EXPECT_EQ(written, (std::vector<std::string>{"Setup.inf", "SnvSAPI.dll"}));
  EXPECT_EQ(Read(directory + "SnvSAPI.dll"), std::string(5000, 'd'));

  Write(directory + "made by the installation.txt", "stays");
  EXPECT_FALSE(RemoveExtractedFiles(directory, written));
  EXPECT_FALSE(Exists(directory + "Setup.inf"));
  EXPECT_TRUE(Exists(directory + "made by the installation.txt"));
  fs::remove(directory + "made by the installation.txt");
  // The folder can go now that it is empty; files already removed the first time do not count as a
  // failure.
  EXPECT_TRUE(RemoveExtractedFiles(directory, written));
  EXPECT_FALSE(Exists(directory));
}

TEST_F(ExtractionTest, AnEntryThatEscapesStopsTheExtractionBeforeWriting) {
  std::vector<uint8_t> installer = FakeProgram(1024);
  // The first entry is sound and is written before the second is refused; the third is not
  // reached.
  PutEntry(installer, std::string("good.txt") + '\0', Packed("fine"), 4);
  PutEntry(installer, std::string("..\\escaped.txt") + '\0', Packed("evil"), 4);
  PutEntry(installer, std::string("../escaped.txt") + '\0', Packed("evil"), 4);
  PutU32(installer, 0);
  MarkInstaller(installer, 1024);
  Write(Path("evil.exe"), std::string(installer.begin(), installer.end()));
  std::string directory;
  std::string problem;
  ASSERT_TRUE(CreateTemporaryDirectory(system_.temporary, directory, problem));
  std::vector<std::string> written;
  EXPECT_FALSE(ExtractArchive(Path("evil.exe"), directory, written, problem));
  EXPECT_NE(problem.find("not a bare file name"), std::string::npos) << problem;
  EXPECT_EQ(written, std::vector<std::string>{"good.txt"});
  // Where ../escaped.txt would land from inside the ~STP folder.
  EXPECT_FALSE(Exists(system_.temporary + "escaped.txt"));
  EXPECT_FALSE(Exists(Path("escaped.txt")));
}

}  // namespace
}  // namespace snvsetup
