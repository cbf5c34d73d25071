/*
 * Follows a token's name all the way to a selected voice: a font file is written, its folder is
 * named in the registry, and a new engine object is asked for its token, upon which it loads the
 * fonts and selects a voice. The scripted engine records the names it was told to select, and the
 * tests compare that list. A name that matches no voice still answers S_OK and leaves the list
 * empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/fonts/FontWriter.h"
#include "engine/sapi/EngineDataDirectory.h"
#include "platform/registry/Registry.h"
#include "tests/sapi/EngineFixture.h"
#include "tests/sapi/TestToken.h"

namespace snv::test {
namespace {

using platform::registry::Key;
using platform::registry::Root;

// As long as the part of a token name that is compared.
const std::string SixtyThree(63, 'x');

// Font directories named in the registry, and engine objects that load them.
class VoiceSelectionTest : public RegistryFixture {
 protected:
  void TearDown() override {
    // The engines are released while tokens_ still lives; the tokens go later, with the fixture.
    for (auto& [engine, withToken] : engines_) {
      withToken->Release();
      engine->Release();
    }
    engines_.clear();
    std::filesystem::remove_all(directory_ + "-fonts");
    RegistryFixture::TearDown();
  }

  // A folder with one font file holding the named voices.
  std::string FontFolder(const std::string& folder, const std::vector<std::string>& voices) {
    std::string path = directory_ + "-fonts/" + folder;
    std::filesystem::create_directories(path);
    FontWriter font(CreationTime{2026, 12, 18, 11, 30});
    const ChunkId PHFX = MakeChunkId("PHFX");
    FontWriter::AddComponent(font.Body(), PHFX, MakeTestUuid(0x50), "Regeln", {1});
    // Voices take ids counting up from 0x60, so two get 0x60 and 0x61; all refer to the one
    // component 0x50 added above.
    uint8_t id = 0x60;
    for (const std::string& name : voices) {
      FontWriter::AddVoice(font.Body(), MakeTestUuid(id++), name, "", FlagFemale, {{PHFX, MakeTestUuid(0x50)}});
    }
    EXPECT_EQ(font.Write(path + "/voices.snv"), 1);
    return path;
  }

  // Returns nothing because ASSERT macros need a void function; a failure ends this helper, not
  // the calling test.
  static void SetEnginePath(Root root, const std::string& directory) {
    Key key;
    ASSERT_EQ(key.Create(root, EngineDataDirectory::KeyPath), platform::registry::kSuccess);
    ASSERT_EQ(key.SetString(EngineDataDirectory::ValueName, directory), platform::registry::kSuccess);
  }

  // A new engine object given a token for `name`; returns what GetObjectToken
  // answered.
  HRESULT Select(const std::string& name, ScriptedEngine*& scripted, ISpObjectWithToken*& withToken) {
    // One engine refuses a second token, so each selection needs a new one.
    ISpTTSEngine* tts = CreateScriptedEngine(scripted);
    EXPECT_NE(tts, nullptr);
    EXPECT_EQ(tts->QueryInterface(IID_ISpObjectWithToken, reinterpret_cast<void**>(&withToken)), S_OK);
    // Recorded before the token is set, so TearDown releases both pointers whatever the later
    // checks find.
    engines_.emplace_back(tts, withToken);
    tokens_.push_back(MakeVoiceToken(name));
    EXPECT_EQ(withToken->SetObjectToken(tokens_.back().get()), S_OK);
    EXPECT_TRUE(scripted->selected.empty());  // setting the token loads nothing
    ISpObjectToken* token = nullptr;
    HRESULT result = withToken->GetObjectToken(&token);
    if (token != nullptr) token->Release();
    return result;
  }

  std::vector<std::unique_ptr<TestDataKey>> tokens_;
  std::vector<std::pair<ISpTTSEngine*, ISpObjectWithToken*>> engines_;
};

TEST_F(VoiceSelectionTest, TokenNameSelectsTheVoiceWithExactlyThatName) {
  SetEnginePath(Root::CurrentUser, FontFolder("all", {"Sonvel Anna", "Sonvel Bernd", SixtyThree}));
  struct Case {
    std::string tokenName;
    std::vector<std::string> selected;
  };
  // The last token name has 63 + 17 = 80 characters; cut to 63 it equals the third voice's name.
  // "Sonvel" begins two voice names and still selects none.
  const Case cases[] = {
      {"Sonvel Bernd", {"Sonvel Bernd"}},
      {"Sonvel Anna", {"Sonvel Anna"}},
      {"sonvel anna", {}},  // letter case counts
      {"Sonvel", {}},
      {SixtyThree + std::string(17, 'y'), {SixtyThree}},  // compared by its first 63
  };
  for (const Case& c : cases) {
    ScriptedEngine* scripted = nullptr;
    ISpObjectWithToken* withToken = nullptr;
    EXPECT_EQ(Select(c.tokenName, scripted, withToken), S_OK);
    EXPECT_EQ(scripted->selected, c.selected) << c.tokenName;
  }
}

TEST_F(VoiceSelectionTest, SecondGetObjectTokenSelectsNothingMore) {
  SetEnginePath(Root::CurrentUser, FontFolder("all", {"Sonvel Anna"}));
  ScriptedEngine* scripted = nullptr;
  ISpObjectWithToken* withToken = nullptr;
  ASSERT_EQ(Select("Sonvel Anna", scripted, withToken), S_OK);
  ISpObjectToken* token = nullptr;
  ASSERT_EQ(withToken->GetObjectToken(&token), S_OK);
  token->Release();
  EXPECT_EQ(scripted->selected, std::vector<std::string>{"Sonvel Anna"});
}

TEST_F(VoiceSelectionTest, DataDirectoryOfTheUserComesBeforeTheMachines) {
  struct Case {
    bool user, machine;
    std::string tokenName;
    bool selected;
  };
  // In the third row the user's folder holds only "Nutzer", and the machine's folder is not
  // searched as a fallback, so "Maschine" stays unselected.
  const Case cases[] = {
      {false, true, "Maschine", true},
      {true, true, "Nutzer", true},
      {true, true, "Maschine", false},
      {false, false, "Maschine", false},
  };
  std::string user = FontFolder("user", {"Nutzer"});
  std::string machine = FontFolder("machine", {"Maschine"});
  for (const Case& c : cases) {
    // Cleared for each row, or the last one, which wants no directory, would still find those of
    // the row before.
    platform::registry::DeleteTree(Root::CurrentUser, EngineDataDirectory::KeyPath);
    platform::registry::DeleteTree(Root::LocalMachine, EngineDataDirectory::KeyPath);
    if (c.user) SetEnginePath(Root::CurrentUser, user);
    if (c.machine) SetEnginePath(Root::LocalMachine, machine);
    ScriptedEngine* scripted = nullptr;
    ISpObjectWithToken* withToken = nullptr;
    EXPECT_EQ(Select(c.tokenName, scripted, withToken), S_OK);
    EXPECT_EQ(scripted->selected.size(), c.selected ? 1u : 0u) << c.user << c.machine << " " << c.tokenName;
  }
}

}  // namespace
}  // namespace snv::test
