/*
 * Exercises the objects a speech engine talks to: a voice token, read from the registry or built
 * in memory, and the site that receives its audio. Token calls follow the COM conventions, so each
 * key obtained is released and each returned string is freed with TaskMemFree. The registry test
 * writes keys through the registry layer and reads them back through the token. The in-memory test
 * edits a token through several open keys and then checks that the registry stayed untouched.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/com/TaskMemory.h"
#include "platform/registry/Registry.h"
#include "tests/platform/RegistryFixture.h"
#include "tools/enginehost/HostSite.h"
#include "tools/enginehost/Utf16.h"
#include "tools/enginehost/VoiceToken.h"

namespace sonvel {
namespace {

namespace reg = platform::registry;

// The value as the engine reads it: task-allocated UTF-16.
HRESULT ReadString(ISpDataKey& key, const char16_t* name, std::string& value) {
  // Starts as null because the conversion and the free below also run after a failed read, such as
  // that of a missing value.
  LPWSTR text = nullptr;
  HRESULT result = key.GetStringValue(name, &text);
  value = Utf8FromUtf16(text);
  platform::TaskMemFree(text);
  return result;
}

using VoiceTokens = RegistryFixture;

TEST_F(VoiceTokens, ARegistryTokenReadsAsTheFontManagerWroteIt) {
  reg::Key attributes;
  // Creating the deeper path creates Anna on the way, which is why the token key can simply be
  // opened afterwards. The two spellings, and ANNA further down, must reach the same key.
  ASSERT_EQ(attributes.Create(reg::Root::LocalMachine, std::string(kVoiceTokensKey) + "\\Anna\\Attributes"),
            reg::kSuccess);
  ASSERT_EQ(attributes.SetString("Name", "Anna \xC3\x84"), reg::kSuccess);
  ASSERT_EQ(attributes.SetString("Vendor", "Tervane"), reg::kSuccess);
  reg::Key token;
  ASSERT_EQ(token.Open(reg::Root::LocalMachine, std::string(kVoiceTokensKey) + "\\anna"), reg::kSuccess);
  ASSERT_EQ(token.SetString("", "Anna"), reg::kSuccess);
  ASSERT_EQ(token.SetString("CLSID", "{C4BDB787-2324-47BC-92E0-D4693C4BE34F}"), reg::kSuccess);
  ASSERT_EQ(token.SetDword("Order", 3), reg::kSuccess);

  long error = 0;
  VoiceToken* voice = VoiceToken::FromRegistry("ANNA", error);
  ASSERT_NE(voice, nullptr) << error;
  std::string value;
  EXPECT_EQ(ReadString(*voice, nullptr, value), S_OK);  // null and empty: the default value
  EXPECT_EQ(value, "Anna");
  EXPECT_EQ(ReadString(*voice, u"", value), S_OK);
  EXPECT_EQ(ReadString(*voice, u"clsid", value), S_OK);
  EXPECT_EQ(value, "{C4BDB787-2324-47BC-92E0-D4693C4BE34F}");
  DWORD order = 0;
  EXPECT_EQ(voice->GetDWORD(u"Order", &order), S_OK);
  EXPECT_EQ(order, 3u);
  // A string value is not converted: asking for CLSID as a DWORD has to fail.
  EXPECT_NE(voice->GetDWORD(u"CLSID", &order), S_OK);
  EXPECT_EQ(ReadString(*voice, u"Missing", value), SPERR_NOT_FOUND);

  ISpDataKey* sub = nullptr;
  ASSERT_EQ(voice->OpenKey(u"Attributes", &sub), S_OK);
  EXPECT_EQ(ReadString(*sub, u"Name", value), S_OK);
  EXPECT_EQ(value, "Anna \xC3\x84");
  LPWSTR name = nullptr;
  // Indexes start at 0 and follow the order of writing here: Name is 0, Vendor is 1, and 2 is past
  // the end.
  ASSERT_EQ(sub->EnumValues(1, &name), S_OK);
  EXPECT_EQ(Utf8FromUtf16(name), "Vendor");
  platform::TaskMemFree(name);
  EXPECT_EQ(sub->EnumValues(2, &name), SPERR_NO_MORE_ITEMS);
  ISpObjectToken* notAToken = nullptr;
  // A subkey is a plain data key. It must not pass itself off as a token, even though it was
  // opened from one.
  EXPECT_EQ(sub->QueryInterface(IID_ISpObjectToken, reinterpret_cast<void**>(&notAToken)), E_NOINTERFACE);
  sub->Release();

  ISpDataKey* missing = nullptr;
  EXPECT_EQ(voice->OpenKey(u"Nothing", &missing), SPERR_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);
  LPWSTR id = nullptr;
  ASSERT_EQ(voice->GetId(&id), S_OK);
  // The id repeats the name as the caller spelled it, ANNA, and not as the key was created.
  EXPECT_EQ(Utf8FromUtf16(id), "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\ANNA");
  platform::TaskMemFree(id);
  // A count of 0 shows that the subkey and the failed OpenKey left no reference behind.
  EXPECT_EQ(voice->Release(), 0u);

  // A token that does not exist gives null, with the registry's own error code in the second
  // argument.
  EXPECT_EQ(VoiceToken::FromRegistry("Bernd", error), nullptr);
  EXPECT_EQ(error, reg::kFileNotFound);
}

TEST_F(VoiceTokens, ChangesStayWithTheCopyAndSubkeysSeeThem) {
  VoiceToken* voice = VoiceToken::InMemory("Demo", "{C4BDB787-2324-47BC-92E0-D4693C4BE34F}");
  ISpDataKey* attributes = nullptr;
  ASSERT_EQ(voice->OpenKey(u"Attributes", &attributes), S_OK);
  std::string value;
  EXPECT_EQ(ReadString(*attributes, u"Vendor", value), S_OK);
  EXPECT_EQ(value, "Tervane");
  EXPECT_EQ(ReadString(*attributes, u"Language", value), S_OK);
  EXPECT_EQ(value, "407");
  EXPECT_EQ(attributes->SetStringValue(u"Gender", u"Female"), S_OK);
  EXPECT_EQ(attributes->DeleteValue(u"Age"), S_OK);
  // Deleting twice tells the two outcomes apart: the first call removes the value, the second
  // finds nothing.
  EXPECT_EQ(attributes->DeleteValue(u"Age"), SPERR_NOT_FOUND);

  ISpDataKey* again = nullptr;
  // A second key object for the same subkey, opened under another spelling. It sees Gender as set
  // through the first one, so the objects share one tree and hold no copies of their own.
  ASSERT_EQ(voice->OpenKey(u"ATTRIBUTES", &again), S_OK);
  EXPECT_EQ(ReadString(*again, u"Gender", value), S_OK);
  EXPECT_EQ(value, "Female");
  // A key deleted through the token is gone for the keys still open on it.
  EXPECT_EQ(voice->DeleteKey(u"Attributes"), S_OK);
  // The key object outlives its node: reads report "not found" instead of touching freed data, and
  // it still has to be released.
  EXPECT_EQ(ReadString(*again, u"Gender", value), SPERR_NOT_FOUND);
  ISpDataKey* created = nullptr;
  // CreateKey makes the missing level New as well. With Attributes gone, New is then the key at
  // index 0.
  EXPECT_EQ(voice->CreateKey(u"New\\Deeper", &created), S_OK);
  EXPECT_EQ(created->SetDWORD(u"x", 7), S_OK);
  LPWSTR name = nullptr;
  ASSERT_EQ(voice->EnumKeys(0, &name), S_OK);
  EXPECT_EQ(Utf8FromUtf16(name), "New");
  platform::TaskMemFree(name);
  created->Release();
  again->Release();
  attributes->Release();
  voice->Release();
  // Nothing of it reached the registry.
  reg::Key tokens;
  // This proves something only if the tokens key is absent when the test starts.
  EXPECT_EQ(tokens.Open(reg::Root::LocalMachine, kVoiceTokensKey), reg::kFileNotFound);
}

// Runs without the registry fixture, as the in-memory token needs no keys. Null is refused both
// for results and for the string to be stored.
TEST(VoiceToken, NullPointersAreRefused) {
  VoiceToken* voice = VoiceToken::InMemory("Demo", "{}");
  EXPECT_EQ(voice->GetStringValue(u"", nullptr), E_POINTER);
  EXPECT_EQ(voice->GetDWORD(u"", nullptr), E_POINTER);
  EXPECT_EQ(voice->OpenKey(u"Attributes", nullptr), E_POINTER);
  EXPECT_EQ(voice->SetStringValue(u"x", nullptr), E_POINTER);
  EXPECT_EQ(voice->QueryInterface(IID_ISpObjectToken, nullptr), E_POINTER);
  voice->Release();
}

TEST(HostSite, AnswersSettingsAndAbortsWhenTheSinkFails) {
  int calls = 0;
  // The sink refuses a write of exactly 3 bytes, which lets the test choose the failing call by
  // its size.
  HostSite site(
      [&calls](const void*, size_t bytes, std::string& problem) {
        ++calls;
        if (bytes == 3) problem = "disk full";
        return bytes != 3;
      },
      nullptr, -4, 80);
  LONG rate = 0;
  USHORT volume = 0;
  EXPECT_EQ(site.GetRate(&rate), S_OK);
  EXPECT_EQ(site.GetVolume(&volume), S_OK);
  EXPECT_EQ(rate, -4);
  EXPECT_EQ(volume, 80);
  EXPECT_EQ(site.GetActions(), static_cast<DWORD>(SPVES_CONTINUE));
  const char audio[4] = {1, 2, 3, 4};
  // A value no call should produce, so a Write that leaves the count alone is noticed.
  ULONG written = 99;
  EXPECT_EQ(site.Write(audio, 4, &written), S_OK);
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(site.Write(audio, 3, &written), E_FAIL);
  EXPECT_EQ(written, 0u);
  // The refusal is remembered: GetActions now tells the engine to stop, and the problem text stays
  // readable. BytesWritten counts just the accepted 4 bytes.
  EXPECT_EQ(site.GetActions(), static_cast<DWORD>(SPVES_ABORT));
  EXPECT_EQ(site.SinkProblem(), "disk full");
  EXPECT_EQ(site.BytesWritten(), 4u);
  EXPECT_EQ(site.Write(nullptr, 4, &written), E_POINTER);
  // Writing nothing succeeds with both pointers null, even after the failure. Neither of the last
  // two writes reached the sink, so calls stays at 2.
  EXPECT_EQ(site.Write(nullptr, 0, nullptr), S_OK);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(site.AddEvents(nullptr, 1), E_POINTER);
  EXPECT_EQ(site.GetRate(nullptr), E_POINTER);
  ULONGLONG interest = 0;
  EXPECT_EQ(site.GetEventInterest(&interest), S_OK);
  for (int id : {SPEI_TTS_BOOKMARK, SPEI_WORD_BOUNDARY, SPEI_SENTENCE_BOUNDARY, SPEI_PHONEME, SPEI_VISEME}) {
    // The interest is a 64-bit mask with one bit per event id, hence the shift of an unsigned long
    // long.
    EXPECT_TRUE(interest & (1ull << id)) << id;
  }
}

}  // namespace
}  // namespace sonvel
