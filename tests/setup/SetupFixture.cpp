#include "tests/setup/SetupFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/Container.h"
#include "engine/fonts/FontWriter.h"
#include "platform/registry/Registry.h"

namespace snvsetup {

namespace fs = std::filesystem;
namespace registry = platform::registry;

// The first prefix that matches decides, so a longer prefix must come before a shorter one that it
// contains. Without a match, "/opt/x" is Fixed, while an empty or relative path is Other.
platform::DriveType TestSystem::DriveTypeOf(const std::string& path) {
  for (const auto& [prefix, type] : drives) {
    if (path.rfind(prefix, 0) == 0) return type;
  }
  return path.empty() || path[0] != '/' ? platform::DriveType::Other : platform::DriveType::Fixed;
}

// Records the components in one line, with "!" after a required one, for example "Engine!,Voices".
// The preset answer is returned as the user's choice to go on.
bool RecordingUi::SelectComponents(const PageHeader& header, std::vector<ComponentChoice>& components) {
  std::string listed;
  for (size_t i = 0; i < components.size(); ++i) {
    // Can only clear a selection. Components beyond the end of deselect keep the state the caller
    // gave them.
    if (i < deselect.size() && deselect[i]) components[i].selected = false;
    listed += (i > 0 ? "," : "") + components[i].friendly + (components[i].required ? "!" : "");
  }
  shown.push_back({"page 102", listed, header.title});
  return welcome;
}

// Unlike the component page, this overwrites every option: one without a preset entry becomes
// unchecked, whatever its default was.
void RecordingUi::Success(const PageHeader& header, std::vector<OptionChoice>& options) {
  std::string listed;
  for (size_t i = 0; i < options.size(); ++i) {
    options[i].checked = i < checkOptions.size() && checkOptions[i];
    listed += (i > 0 ? "," : "") + options[i].text;
  }
  shown.push_back({"page 105", listed, header.title});
}

std::vector<std::string> RecordingUi::Kinds() const {
  std::vector<std::string> kinds;
  for (const Shown& item : shown) kinds.push_back(item.what);
  return kinds;
}

std::vector<std::string> RecordingUi::Messages() const {
  std::vector<std::string> texts;
  for (const Shown& item : shown) {
    if (item.what == "message") texts.push_back(item.text);
  }
  return texts;
}

void SetupFixture::SetUp() {
  RegistryFixture::SetUp();
  // Must be a writable array, because mkdtemp replaces the X characters in place with the unique
  // name.
  char pattern[] = "/tmp/sonvel-setup-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  // Has to be set before the Path calls below, which build on it.
  root_ = pattern;
  system_.windows = Path("windows");
  system_.temporary = Dir("tmp");
  system_.programs = Path("menu");
  system_.program = Path("program/SnvSetup.exe");
  for (const char* folder : {"windows", "tmp", "menu", "program", "source"}) fs::create_directories(Path(folder));
}

void SetupFixture::TearDown() {
  std::error_code error;
  // The error_code form doesn't throw on a failed removal, so the registry teardown after it still
  // runs.
  fs::remove_all(root_, error);
  RegistryFixture::TearDown();
}

// Creates missing parent folders and replaces an existing file. Binary mode keeps line ends
// exactly as given.
void SetupFixture::Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A missing file reads as empty text, just like an empty one; use Exists to tell them apart.
std::string SetupFixture::Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool SetupFixture::Exists(const std::string& path) { return fs::exists(path); }

// Stores extra in an XTRA chunk, which FontExtra reads back, so tests can tell which of several
// fonts ended up at a path.
void SetupFixture::WriteFont(const std::string& path, uint8_t voice, const snv::CreationTime& time,
                             const std::string& extra) {
  fs::create_directories(fs::path(path).parent_path());
  snv::FontWriter font(time);
  snv::FontWriter::AddVoice(font.Body(), snv::MakeTestUuid(voice), "Sonvel Test", "test", 0x00120000, {});
  snv::FontWriter::AddText(font.Body(), snv::MakeChunkId("XTRA"), extra);
  // A failure here ends only this helper; the calling test is marked as failed but continues.
  ASSERT_NE(font.Write(path), 0);
}

std::string SetupFixture::FontExtra(const std::string& path) {
  snv::Container container;
  if (!container.Load(path)) return "<not a font>";
  snv::ChunkNode* extra = container.Root().FindChild(snv::MakeChunkId("XTRA"));
  if (extra == nullptr) return "<none>";
  // Copies the bytes out while the container is still alive, leaving off the last byte of the
  // chunk.
  return std::string(reinterpret_cast<const char*>(extra->Data().Data()), extra->Data().Length() - 1);
}

std::string SetupFixture::RegistryString(registry::Root root, const std::string& key, const std::string& name) {
  registry::Key opened;
  std::string value;
  // The query runs only if the key opened. A missing key and a missing value give the same marker;
  // KeyExists separates the two.
  if (opened.Open(root, key) != registry::kSuccess || opened.QueryString(name, value) != registry::kSuccess) {
    return "<none>";
  }
  return value;
}

std::string SetupFixture::RegistryDword(registry::Root root, const std::string& key, const std::string& name) {
  registry::Key opened;
  uint32_t value = 0;
  if (opened.Open(root, key) != registry::kSuccess || opened.QueryDword(name, value) != registry::kSuccess) {
    return "<none>";
  }
  // Decimal text, so a stored 0x10 compares as "16".
  return std::to_string(value);
}

bool SetupFixture::KeyExists(registry::Root root, const std::string& key) {
  registry::Key opened;
  return opened.Open(root, key) == registry::kSuccess;
}

}  // namespace snvsetup
