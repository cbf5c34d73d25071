/*
 * Checks when an engine object acts on a voice token, using tokens that count their references,
 * their reads and the opening of subkeys. SetObjectToken only keeps the token; the lookup runs
 * when GetObjectToken is called, and once it has succeeded it is not repeated. An engine takes one
 * token, so a test that needs a second one makes another engine. The last tests call TokenVoice
 * directly to read attributes and to find a voice in a catalogue.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sapi/TokenVoice.h"
#include "tests/sapi/EngineFixture.h"
#include "tests/sapi/TestToken.h"

namespace snv::test {
namespace {

class TokenTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ASSERT_EQ(tts_->QueryInterface(IID_ISpObjectWithToken, reinterpret_cast<void**>(&withToken_)), S_OK);
  }
  void TearDown() override {
    if (withToken_ != nullptr) withToken_->Release();
    EngineFixture::TearDown();
  }
  // Asks for the token and gives back the reference it came with.
  HRESULT AskForToken(ISpObjectToken* expected) {
    ISpObjectToken* token = nullptr;
    HRESULT result = withToken_->GetObjectToken(&token);
    EXPECT_EQ(token, expected);
    if (token != nullptr) token->Release();
    return result;
  }

  // A token that outlives the engine objects that hold it.
  TestDataKey& Token(const std::string& name) {
    tokens_.push_back(MakeVoiceToken(name));
    return *tokens_.back();
  }

  // Members go after TearDown has run, so releases made there still reach living tokens. Holding
  // pointers keeps a reference from Token good while the vector grows.
  std::vector<std::unique_ptr<TestDataKey>> tokens_;
  ISpObjectWithToken* withToken_ = nullptr;
};

TEST_F(TokenTest, SecondSetObjectTokenIsRefusedAndTheFirstKept) {
  TestDataKey* first = &Token("Anna");
  TestDataKey* second = &Token("Bernd");
  EXPECT_EQ(withToken_->SetObjectToken(nullptr), E_INVALIDARG);
  EXPECT_EQ(withToken_->SetObjectToken(first), S_OK);
  EXPECT_EQ(withToken_->SetObjectToken(second), SPERR_ALREADY_INITIALIZED);
  // One reference is the test's own and one the engine's; the refused token was not kept and stays
  // at 1.
  EXPECT_EQ(first->references, 2);
  EXPECT_EQ(second->references, 1);
  // Setting loads nothing.
  EXPECT_EQ(first->opens, 0);
  EXPECT_EQ(AskForToken(first), S_OK);
  // The engine object lets go of its token only once both interface pointers are released.
  withToken_->Release();
  withToken_ = nullptr;
  tts_->Release();
  tts_ = nullptr;
  EXPECT_EQ(first->references, 1);
}

TEST_F(TokenTest, GetObjectTokenWithoutATokenOrOutPointer) {
  EXPECT_EQ(withToken_->GetObjectToken(nullptr), E_POINTER);
  EXPECT_EQ(AskForToken(nullptr), S_OK);
}

TEST_F(TokenTest, TheVoiceIsLookedUpOnlyOnceForTheSameToken) {
  TestDataKey* token = &Token("Anna");
  ASSERT_EQ(withToken_->SetObjectToken(token), S_OK);
  EXPECT_EQ(AskForToken(token), S_OK);
  EXPECT_EQ(AskForToken(token), S_OK);
  // The class id is read on each of the two calls, the attributes on the first alone.
  EXPECT_EQ(token->reads["CLSID"], 2);
  EXPECT_EQ(token->opens, 1);
  EXPECT_EQ(token->subkeys["Attributes"]->reads["Name"], 1);
  EXPECT_EQ(token->subkeys["Attributes"]->references, 1);
}

TEST_F(TokenTest, MissingClassIdOrAttributesFailAndAreTriedAgain) {
  TestDataKey* noClass = &Token("Anna");
  noClass->values.erase("CLSID");
  ASSERT_EQ(withToken_->SetObjectToken(noClass), S_OK);
  EXPECT_EQ(AskForToken(noClass), TestDataKey::NotFound);
  // The class id is checked first, so a token without it never gets as far as its attributes.
  EXPECT_EQ(noClass->opens, 0);

  ScriptedEngine* scripted = nullptr;
  ISpTTSEngine* tts = CreateEngine(scripted);
  ISpObjectWithToken* other = nullptr;
  ASSERT_EQ(tts->QueryInterface(IID_ISpObjectWithToken, reinterpret_cast<void**>(&other)), S_OK);
  TestDataKey* noAttributes = &Token("Anna");
  noAttributes->subkeys.clear();
  ASSERT_EQ(other->SetObjectToken(noAttributes), S_OK);
  // The call number is also the expected count of opens: a failed lookup is not remembered, so the
  // second call tries again.
  for (int call = 1; call <= 2; ++call) {
    ISpObjectToken* token = nullptr;
    EXPECT_EQ(other->GetObjectToken(&token), TestDataKey::NotFound);
    if (token != nullptr) token->Release();
    EXPECT_EQ(noAttributes->opens, call);
  }
  other->Release();
  tts->Release();
}

TEST_F(TokenTest, AttributesAreReadInOrderUntilOneIsMissing) {
  struct Case {
    const char* missing;
    std::vector<const char*> notRead;
  };
  // Reading stops at the first missing attribute: without Gender, Language and Vendor keep a read
  // count of 0.
  const Case cases[] = {
      {"Age", {"Gender", "Language", "Vendor"}},
      {"Gender", {"Language", "Vendor"}},
      {"Vendor", {}},
  };
  for (const Case& c : cases) {
    auto token = MakeVoiceToken("Anna");
    TestDataKey& attributes = *token->subkeys["Attributes"];
    attributes.values.erase(c.missing);
    TokenVoice::Attributes read;
    ASSERT_EQ(TokenVoice::ReadAttributes(token.get(), read), S_OK);
    EXPECT_TRUE(read.hasName);
    EXPECT_EQ(read.name, "Anna");
    EXPECT_EQ(read.readResult, TestDataKey::NotFound) << c.missing;
    for (const char* name : c.notRead) EXPECT_EQ(attributes.reads[name], 0) << c.missing << " then " << name;
  }
}

TEST(TokenVoice, NamesAreConvertedAndComparedByTheirFirst63Characters) {
  std::string eighty;
  for (int i = 0; i < 80; ++i) eighty.push_back(static_cast<char>('a' + i % 26));
  struct Case {
    std::string tokenName;
    std::string readName;
  };
  // 80 letters come back as the first 63. FC must return as the same single byte; its escape ends
  // at r, which is no hex digit.
  const Case cases[] = {
      {eighty, eighty.substr(0, 63)},
      {"J\xFCrgen", "J\xFCrgen"},
      {"", ""},
  };
  for (const Case& c : cases) {
    auto token = MakeVoiceToken(c.tokenName);
    TokenVoice::Attributes read;
    ASSERT_EQ(TokenVoice::ReadAttributes(token.get(), read), S_OK);
    EXPECT_EQ(read.name, c.readName);
    EXPECT_EQ(read.readResult, S_OK);
  }
}

// The flags number the entries, so the result tells which one was found. "Anna" passes over entry
// 1, which is no font voice, and entry 2, whose letter case differs, and stops at 3 before the
// equal entry 4.
TEST(TokenVoice, FindsTheFirstFontVoiceWithExactlyThatName) {
  auto entry = [](ChunkId id, const char* name, uint32_t flags) {
    CatalogueEntry e;
    e.componentId = id;
    e.name = name;
    e.flags = flags;
    return e;
  };
  const ChunkId FONT = MainBase::ChunkIdFONT;
  const std::vector<CatalogueEntry> catalogue = {
      entry(MakeChunkId("PARA"), "Anna", 1), entry(FONT, "anna", 2), entry(FONT, "Anna", 3),
      entry(FONT, "Anna", 4),                entry(FONT, "", 5),
  };
  struct Case {
    std::string name;
    int flags;  // of the entry found, 0 for none
  };
  const Case cases[] = {{"Anna", 3}, {"anna", 2}, {"ANNA", 0}, {"", 5}, {"Ann", 0}, {"Anna ", 0}};
  for (const Case& c : cases) {
    const CatalogueEntry* found = TokenVoice::FindVoice(catalogue, c.name);
    EXPECT_EQ(found != nullptr ? static_cast<int>(found->flags) : 0, c.flags) << "'" << c.name << "'";
  }
}

}  // namespace
}  // namespace snv::test
