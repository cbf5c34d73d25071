/*
 * Writes files through WriteWholeFile and OutputFile into a fresh temporary directory, then looks
 * at the bytes, the kind of each entry and the names left beside it. A table of targets covers
 * what may already stand at the path; two more tests cover permissions and the steps up to Commit.
 * Listing the directory afterwards is what shows that no temporary file stays behind.
 */
#include "tools/common/OutputFile.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tools {
namespace {

namespace fs = std::filesystem;

// The helpers are public because the case functions reach them through an OutputFileTest&, which
// protected access from a derived test class would not allow.
class OutputFileTest : public ::testing::Test {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/sonvel-output-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { fs::remove_all(directory_); }

  std::string PathOf(const std::string& name) const { return directory_ + "/" + name; }
  void Write(const std::string& name, const std::string& text) const { std::ofstream(PathOf(name)) << text; }
  std::string Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory_)) names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string directory_;
};

// What is at the target decides: it is made, replaced, written through, or
// refused with a reason.
TEST_F(OutputFileTest, ReplacesOnlyRegularFilesAndWritesThroughLinks) {
  struct Case {
    const char* what;
    std::function<void(OutputFileTest&)> make;
    const char* written;  // the file that holds the bytes afterwards; "" when refused
    const char* refusal;
  };
  const Case cases[] = {
      {"a new path", [](OutputFileTest&) {}, "out", ""},
      {"a regular file", [](OutputFileTest& t) { t.Write("out", "old"); }, "out", ""},
      {"a link to a regular file",
       [](OutputFileTest& t) {
         t.Write("real", "old");
         // A relative link target counts from the link's own directory, so "real" is the file
         // beside it. The next case mixes a relative and an absolute link.
         fs::create_symlink("real", t.PathOf("out"));
       },
       "real", ""},
      {"a link to a link to a file",
       [](OutputFileTest& t) {
         t.Write("real", "old");
         fs::create_symlink("real", t.PathOf("middle"));
         fs::create_symlink(t.PathOf("middle"), t.PathOf("out"));
       },
       "real", ""},
      {"a dangling link", [](OutputFileTest& t) { fs::create_symlink("real", t.PathOf("out")); }, "real", ""},
      {"a directory", [](OutputFileTest& t) { fs::create_directory(t.PathOf("out")); }, "", "it is a directory"},
      {"the null device", [](OutputFileTest& t) { fs::create_symlink("/dev/null", t.PathOf("out")); }, "",
       "it is a device, not a file (write to standard output instead)"},
      {"a named pipe", [](OutputFileTest& t) { mkfifo(t.PathOf("out").c_str(), 0600); }, "",
       "it is a named pipe, not a file (write to standard output instead)"},
      {"a socket",
       [](OutputFileTest& t) {
         int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::snprintf(address.sun_path, sizeof address.sun_path, "%s", t.PathOf("out").c_str());
         // bind makes the entry in the directory and close does not take it away, so the socket is
         // still at the target when the output is tried.
         bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
         close(fd);
       },
       "", "it is a socket, not a file"},
      {"a loop of links",
       [](OutputFileTest& t) {
         // `out` leads to `b` and `b` back to `out`, so following them never ends at a file.
         fs::create_symlink("b", t.PathOf("out"));
         fs::create_symlink("out", t.PathOf("b"));
       },
       "", "too many symbolic links"},
  };
  for (const Case& c : cases) {
    // The cases share one directory, so it is emptied first. remove_all takes away a link itself
    // and not what it leads to, which leaves /dev/null alone.
    for (const auto& entry : fs::directory_iterator(directory_)) fs::remove_all(entry.path());
    c.make(*this);
    // Taken after the case has set up its target, so a refused write must leave exactly these
    // names.
    std::vector<std::string> before = Names();
    if (*c.written == '\0') {
      try {
        WriteWholeFile(PathOf("out"), "new");
        ADD_FAILURE() << c.what << ": written";
      } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), "cannot write " + PathOf("out") + ": " + c.refusal) << c.what;
      }
      EXPECT_EQ(Names(), before) << c.what << ": something was made or taken away";
      continue;
    }
    WriteWholeFile(PathOf("out"), "new");
    EXPECT_EQ(Read(PathOf(c.written)), "new") << c.what;
    // symlink_status does not follow links, so the entry must itself be a regular file; a link to
    // one would fail here.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(PathOf(c.written)))) << c.what;
    if (std::string(c.written) != "out") {
      EXPECT_TRUE(fs::is_symlink(PathOf("out"))) << c.what << ": the link went";
    }
    for (const std::string& name : Names()) EXPECT_EQ(name.find(".partial-"), std::string::npos) << c.what;
  }
}

TEST_F(OutputFileTest, AReplacedFileKeepsItsPermissionsAndANewOneFollowsTheMask) {
  Write("kept", "old");
  // A file made anew under the common mask 022 would get 0644, so finding 0604 afterwards shows
  // that the mode was carried over.
  ASSERT_EQ(chmod(PathOf("kept").c_str(), 0604), 0);
  WriteWholeFile(PathOf("kept"), "new");
  struct stat info {};
  ASSERT_EQ(stat(PathOf("kept").c_str(), &info), 0);
  // st_mode also holds the file type; 07777 leaves only the permission bits.
  EXPECT_EQ(info.st_mode & 07777, 0604u);

  // umask returns the mask that was in force. With 022 before, the new file is expected to have
  // 0644, not the 0640 that 027 would give. The old mask is put back before any check can end the
  // test.
  mode_t mask = umask(027);
  WriteWholeFile(PathOf("fresh"), "new");
  umask(mask);
  ASSERT_EQ(stat(PathOf("fresh").c_str(), &info), 0);
  // The mask is the one the program started with.
  EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
}

// Until Commit nothing is at the target; an output given up, or one whose
// writes failed, leaves the target as it was and nothing beside it.
TEST_F(OutputFileTest, OnlyACommittedOutputReachesItsTarget) {
  Write("out", "old");
  {
    // Goes out of scope without Commit, which is how an output is given up.
    OutputFile out(PathOf("out"));
    out.Write("new");
    EXPECT_EQ(Read(PathOf("out")), "old");
    EXPECT_TRUE(fs::exists(out.TemporaryPath()));
  }
  EXPECT_EQ(Read(PathOf("out")), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"out"});

  OutputFile other(PathOf("out"));
  other.CloseForOtherWriter();
  // The stream is a temporary, closed at the end of this statement, so its bytes are in the file
  // before Commit.
  std::ofstream(other.TemporaryPath()) << "by another writer";
  other.Commit();
  EXPECT_EQ(Read(PathOf("out")), "by another writer");
  // `other` still exists here, so it is Commit and not the destructor that has left no second
  // name.
  EXPECT_EQ(Names(), std::vector<std::string>{"out"});

  // The target's directory does not exist, so there is nowhere to put even a temporary file.
  EXPECT_THROW(WriteWholeFile(PathOf("missing/out"), "x"), std::runtime_error);
  EXPECT_EQ(Names(), std::vector<std::string>{"out"});
}

}  // namespace
}  // namespace tools
