#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/fonts/Container.h"
#include "engine/fonts/ContainerWriter.h"
#include "engine/fonts/FontWriter.h"
#include "engine/framework/Status.h"
#include "tests/fonts/RawBytes.h"

namespace snv {
namespace {

using namespace rawbytes;

int LoadFrom(Container& container, const Bytes& bytes) { return container.LoadBytes(bytes.data(), bytes.size()); }

// The tree as one line per node: depth, id, and a leaf's bytes.
void Describe(const ChunkNode& node, int depth, std::string& out) {
  for (size_t i = 0; i < node.ChildCount(); ++i) {
    const ChunkNode& child = *node.Child(i);
    out += std::to_string(depth) + ":" + ChunkIdText(child.Id());
    if (child.IsContainer()) {
      out += "{}\n";
      Describe(child, depth + 1, out);
    } else {
      out += "=" + std::string(reinterpret_cast<const char*>(child.Data().Data()), child.Data().Length()) + "\n";
    }
  }
}

std::string Describe(const Container& container) {
  std::string out;
  Describe(container.Root(), 0, out);
  return out;
}

const Bytes SampleBody = Box("FONT", Leaf("NAME", Text("Anna")) + Box("SUBC", {}) + Leaf("EMPT", {})) +
                         Leaf("DATA", Text("xyz"));

TEST(ContainerLoad, ReadsHeaderAndTree) {
  Container container;
  ASSERT_EQ(LoadFrom(container, FileHeader(false, "SNV4", "0123", "202612181130") + SampleBody), 1);
  EXPECT_EQ(container.Type(), "SNV4");
  EXPECT_EQ(container.Version(), "0123");
  EXPECT_EQ(container.Time(), (CreationTime{2026, 12, 18, 11, 30}));
  EXPECT_EQ(container.State(), Container::StateOpened | Container::StateNormalOrder | Container::StateLoaded);
  EXPECT_EQ(Describe(container), "0:FONT{}\n1:NAME=Anna\n1:SUBC{}\n1:EMPT=\n0:DATA=xyz\n");
  ChunkNode* empty = container.Root().FindChild(MakeChunkId("FONT"))->FindChild(MakeChunkId("EMPT"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Data().Length(), 0u);
  EXPECT_TRUE(empty->Loaded());
  ChunkNode* data = container.Root().FindChild(MakeChunkId("DATA"));
  EXPECT_EQ(data->Data().Position(), 0u);
  EXPECT_EQ(data->Data().Capacity(), 3u);
}

TEST(ContainerLoad, ReversedMagicGivesTheSameTree) {
  Container normal, reversed;
  ASSERT_EQ(LoadFrom(normal, FileHeader(false) + SampleBody), 1);
  ASSERT_EQ(LoadFrom(reversed, FileHeader(true) + SampleBody), 1);
  EXPECT_EQ(Describe(reversed), Describe(normal));
  EXPECT_TRUE(reversed.IsReversed());
  EXPECT_EQ(reversed.State(), Container::StateOpened | Container::StateReversedOrder | Container::StateLoaded);
}

TEST(ContainerLoad, NonDigitTimeCharactersCountAsZero) {
  Container container;
  ASSERT_EQ(LoadFrom(container, FileHeader(false, "SNV4", "0100", "2x26121a11 5")), 1);
  EXPECT_EQ(container.Time(), (CreationTime{2026, 12, 10, 11, 5}));
}

struct ShortBodyCase {
  const char* what;
  Bytes body;
};

void PrintTo(const ShortBodyCase& c, std::ostream* out) { *out << c.what; }

class ContainerShortBody : public ::testing::TestWithParam<ShortBodyCase> {};

TEST_P(ContainerShortBody, LoadsWithNoChunks) {
  Container container;
  ASSERT_EQ(LoadFrom(container, FileHeader() + GetParam().body), 1);
  EXPECT_EQ(container.Root().ChildCount(), 0u);
  EXPECT_TRUE(container.IsLoaded());
}

INSTANTIATE_TEST_SUITE_P(Cases, ContainerShortBody,
                         ::testing::Values(ShortBodyCase{"empty", {}}, ShortBodyCase{"one", {1}},
                                           ShortBodyCase{"seven", {'F', 'O', 'N', 'T', 0xFF, 0xFF, 0xFF}}));

TEST(ContainerLoad, TrailingBytesAfterTheLastChunkAreIgnored) {
  Container container;
  ASSERT_EQ(LoadFrom(container, FileHeader() + SampleBody + Bytes{1, 2, 3, 4, 5, 6, 7}), 1);
  EXPECT_EQ(Describe(container), "0:FONT{}\n1:NAME=Anna\n1:SUBC{}\n1:EMPT=\n0:DATA=xyz\n");
}

TEST(ContainerLoad, StrayBytesInsideAContainerKeepItsSiblingsReadable) {
  // FONT claims 12 + 3 bytes: one leaf and three stray bytes.
  Bytes font = RawChunk("FONT", 0x80000000u | 15, Leaf("NAME", Text("Anna")) + Bytes{9, 9, 9});
  Container container;
  ASSERT_EQ(LoadFrom(container, FileHeader() + font + Leaf("NEXT", Text("ok"))), 1);
  EXPECT_EQ(Describe(container), "0:FONT{}\n1:NAME=Anna\n0:NEXT=ok\n");
  EXPECT_EQ(container.Root().FindChild(MakeChunkId("FONT"))->StrayBytes(), std::string("\x09\x09\x09"));
}

struct DamagedCase {
  const char* what;
  Bytes file;
  uint64_t offset;  // where the reader gives up
  std::string fault;
};

void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.what; }

const std::string Longer = "chunk longer than what remains of its parent";

class ContainerDamaged : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(ContainerDamaged, LoadFails) {
  Container container;
  lastStatus = StatusOk;
  EXPECT_EQ(LoadFrom(container, GetParam().file), 0) << GetParam().what;
  EXPECT_FALSE(container.IsLoaded());
  EXPECT_NE(lastStatus, StatusOk);
  EXPECT_EQ(container.LastFailure().offset, GetParam().offset);
  EXPECT_EQ(container.LastFailure().what, GetParam().fault);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContainerDamaged,
    ::testing::Values(
        DamagedCase{"short header", Bytes{'S', 'N', 'V', 0, 'S', 'N'}, 0, "header shorter than 24 bytes"},
        DamagedCase{"nothing at all", {}, 0, "header shorter than 24 bytes"},
        DamagedCase{"wrong magic", Bytes{'S', 'N', 'V', '4'} + Text("SNV40100202612181130"), 0,
                    "not a container file (wrong magic)"},
        DamagedCase{"id of zero bytes", FileHeader() + RawChunk(std::string(4, '\0'), 0, {}), 24, "zero byte in chunk id"},
        DamagedCase{"one zero byte in the id", FileHeader() + RawChunk(std::string("NA\0E", 4), 0, {}), 24,
                    "zero byte in chunk id"},
        DamagedCase{"leaf longer than the body", FileHeader() + RawChunk("DATA", 5, Text("abcd")), 24, Longer},
        DamagedCase{"container longer than the body", FileHeader() + RawChunk("FONT", 0x80000010u, {}), 24, Longer},
        DamagedCase{"child longer than its parent",
                    FileHeader() + RawChunk("FONT", 0x8000000Cu, RawChunk("NAME", 8, Text("Anna"))) +
                        Leaf("PAD_", Text("padding!")),
                    32, Longer},
        DamagedCase{"zero id inside a container",
                    FileHeader() + Box("FONT", RawChunk(std::string(4, '\0'), 0, {})), 32,
                    "zero byte in chunk id"},
        DamagedCase{"huge length", FileHeader() + RawChunk("DATA", 0x7FFFFFFF, Text("abcd")), 24, Longer}));

TEST(ContainerLoad, NestingBeyondTheDepthLimitFails) {
  Bytes nested;
  for (int i = 0; i <= MaxChunkDepth; ++i) nested = Box("NEST", nested);
  Container container;
  EXPECT_EQ(LoadFrom(container, FileHeader() + nested), 0);
  Bytes shallow;
  for (int i = 0; i < 8; ++i) shallow = Box("NEST", shallow);
  EXPECT_EQ(LoadFrom(container, FileHeader() + shallow), 1);
}

TEST(ContainerLoad, MissingOrEmptyPathFails) {
  Container container;
  EXPECT_EQ(container.Load(""), 0);
  EXPECT_EQ(container.Load("/nonexistent/dir/font.snv"), 0);
}

TEST(ChunkNodeSearch, DuplicateIdsAreFoundInOrder) {
  ChunkNode parent(BlankChunkId, true);
  const ChunkId requ = MakeChunkId("REQU");
  ChunkNode* first = parent.AddChild(requ);
  parent.AddChild(MakeChunkId("NAME"));
  ChunkNode* second = parent.AddChild(requ);
  EXPECT_EQ(parent.FindChild(requ), first);
  EXPECT_EQ(parent.FindNextChild(requ), second);
  EXPECT_EQ(parent.FindNextChild(requ), nullptr);
  EXPECT_EQ(parent.FindNextChild(requ), nullptr) << "no wrapping past the last child";
  EXPECT_EQ(parent.FindChild(requ), first) << "FindChild starts from the first child again";
}

TEST(ChunkNodeSearch, FindNextChildWithoutCursorStartsAtTheFirstChild) {
  ChunkNode parent(BlankChunkId, true);
  ChunkNode* only = parent.AddChild(MakeChunkId("REQU"));
  EXPECT_EQ(parent.FindNextChild(MakeChunkId("REQU")), only);
}

TEST(ChunkNodeSearch, FailedFindChildPutsTheCursorBackAtTheFirstChild) {
  ChunkNode parent(BlankChunkId, true);
  parent.AddChild(MakeChunkId("AAAA"));
  ChunkNode* b = parent.AddChild(MakeChunkId("BBBB"));
  ChunkNode* a2 = parent.AddChild(MakeChunkId("AAAA"));
  EXPECT_EQ(parent.FindChild(MakeChunkId("BBBB")), b);
  EXPECT_EQ(parent.FindChild(MakeChunkId("ZZZZ")), nullptr);
  EXPECT_EQ(parent.FindNextChild(MakeChunkId("AAAA")), a2) << "search resumes after the first child";
  EXPECT_EQ(parent.FindChild(AnyChunkId), parent.FirstChild());
}

TEST(ChunkNodeSearch, NodeWithoutIdHasFourSpaces) {
  ChunkNode node;
  EXPECT_EQ(ChunkIdText(node.Id()), "    ");
}

class ContainerSaveTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove(path_); }
  std::string path_ = (std::filesystem::temp_directory_path() / "sonvel-container-save.snv").string();
};

TEST_F(ContainerSaveTest, SaveAndLoadGiveTheSameTreeWithTheTimeOfSaving) {
  Container original;
  ASSERT_EQ(LoadFrom(original, FileHeader(true, "SNV4", "0007", "199901010000") + SampleBody +
                                   Leaf("DUPL", Text("1")) + Leaf("DUPL", Text("2"))),
            1);
  original.SetPath(path_);
  CreationTime before = LocalTimeNow();
  ASSERT_EQ(original.Save(), 1);
  CreationTime after = LocalTimeNow();

  Container again;
  ASSERT_EQ(again.Load(path_), 1);
  EXPECT_EQ(Describe(again), Describe(original));
  EXPECT_EQ(again.Type(), "SNV4");
  EXPECT_EQ(again.Version(), "0007");
  EXPECT_GE(again.Time(), before);
  EXPECT_LE(again.Time(), after);
  EXPECT_FALSE(again.IsReversed()) << "saving writes the normal magic";
}

TEST_F(ContainerSaveTest, SavedSizesAreComputedFromTheTree) {
  ContainerHeader header;
  header.type = "SNV4";
  header.version = "1";
  header.SetTime({2026, 1, 2, 3, 4});
  ChunkNode root(BlankChunkId, true);
  ChunkNode& font = FontWriter::AddContainer(root, MakeChunkId("FONT"));
  FontWriter::AddRawText(font, MakeChunkId("NAME"), "Anna");
  FontWriter::AddContainer(font, MakeChunkId("EMPT"));
  std::vector<uint8_t> bytes;
  ASSERT_EQ(SerializeContainer(header, root, false, bytes), 1);
  Bytes expected = Bytes{'S', 'N', 'V', 0} + Text("SNV41   202601020304") +
                   RawChunk("FONT", 0x80000014u, Leaf("NAME", Text("Anna")) + RawChunk("EMPT", 0x80000000u, {}));
  EXPECT_EQ(bytes, expected);
}

TEST_F(ContainerSaveTest, SaveOnCloseWritesTheFile) {
  Container container;
  ASSERT_EQ(LoadFrom(container, FileHeader() + SampleBody), 1);
  container.SetPath(path_);
  container.SetSaveOnClose(true);
  container.Close();
  EXPECT_EQ(container.Root().ChildCount(), 0u);
  Container again;
  ASSERT_EQ(again.Load(path_), 1);
  EXPECT_EQ(Describe(again), "0:FONT{}\n1:NAME=Anna\n1:SUBC{}\n1:EMPT=\n0:DATA=xyz\n");
}

}  // namespace
}  // namespace snv
