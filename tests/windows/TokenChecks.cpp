/*
 * Checks how an engine takes, holds and gives back a voice token, and how it finds voices through
 * the EnginePath registry value. Both checks build their tokens with MakeToken and judge the
 * engine by its result codes; CheckToken also uses the token's reference count and read counters.
 * CheckToken works on the caller's engine, which must not hold a token yet, because a second one
 * is refused. CheckDataFolder writes the registry first and then creates a new engine for each row
 * of its table.
 */
#include "tests/windows/TokenChecks.h"

#include <sperror.h>

#include "tests/windows/ClientText.h"
#include "tests/windows/TestToken.h"

namespace {

// The token comes back with one reference, which the caller must release; the Attributes subkey
// goes with it. Without withVendor a read of "Vendor" ends in SPERR_NOT_FOUND.
TestToken* MakeToken(const std::wstring& clsidText, const std::wstring& name, bool withVendor = true) {
  auto* token = new TestToken();
  token->SetValue(L"", name);
  token->SetValue(L"CLSID", clsidText);
  TestToken& attributes = token->Subkey(L"Attributes");
  attributes.SetValue(L"Name", name);
  attributes.SetValue(L"Gender", L"Female");
  attributes.SetValue(L"Age", L"Adult");
  attributes.SetValue(L"Language", L"407");
  if (withVendor) attributes.SetValue(L"Vendor", L"Tervane");
  return token;
}

// EnginePath below "SOFTWARE\\Tervane\\Sonvel\\SAPI 5"; an empty folder
// removes the value.
void SetEnginePath(HKEY root, const std::wstring& folder) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(root, L"SOFTWARE\\Tervane\\Sonvel\\SAPI 5", 0, nullptr, 0, KEY_ALL_ACCESS | kRegistryView,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  if (folder.empty()) {
    // The result is not looked at: a value that was not there is as good as a removed one.
    RegDeleteValueW(key, L"EnginePath");
  } else {
    // The size is in bytes and includes the terminating null, which belongs to REG_SZ data.
    RegSetValueExW(key, L"EnginePath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
  }
  RegCloseKey(key);
}

}  // namespace

void CheckToken(Checks& checks, ISpTTSEngine* engine, REFCLSID clsid) {
  ISpObjectWithToken* withToken = nullptr;
  HRESULT hr = engine->QueryInterface(__uuidof(ISpObjectWithToken), reinterpret_cast<void**>(&withToken));
  if (!checks.ExpectResult(hr, S_OK, "the engine answers ISpObjectWithToken")) return;

  // A pointer that is not null and is not dereferenced: if it is null after the call, the engine
  // must have written it.
  ISpObjectToken* held = reinterpret_cast<ISpObjectToken*>(1);
  checks.ExpectResult(withToken->GetObjectToken(&held), S_OK, "GetObjectToken without a token");
  checks.Expect(held == nullptr, "no token is held yet");
  checks.ExpectResult(withToken->GetObjectToken(nullptr), E_POINTER, "GetObjectToken with a null out pointer");

  TestToken* token = MakeToken(GuidText(clsid), L"Sonvel Test");
  TestToken* other = MakeToken(GuidText(clsid), L"Another");
  checks.ExpectResult(withToken->SetObjectToken(token), S_OK, "SetObjectToken");
  // One reference from MakeToken and one of the engine's make 2.
  checks.ExpectEqual(token->References(), 2, "the engine holds the token");
  // This counter covers the token's own values; reads of its attributes count on the subkey.
  checks.ExpectEqual(token->StringReads(), 0, "SetObjectToken reads nothing");
  checks.ExpectResult(withToken->SetObjectToken(other), SPERR_ALREADY_INITIALIZED, "a second SetObjectToken");
  checks.ExpectEqual(other->References(), 1, "the second token is not kept");

  for (int call = 1; call <= 2; ++call) {
    // Cleared in each round, so that the comparison below cannot pass on the pointer left by the
    // round before.
    held = nullptr;
    hr = withToken->GetObjectToken(&held);
    checks.ExpectResult(hr, S_OK, "GetObjectToken call " + std::to_string(call));
    checks.Expect(held == token, "GetObjectToken returns the first token");
    if (held != nullptr) held->Release();
  }
  // Subkey finds the key that MakeToken made, with the count the engine raised on it. How many
  // reads there are is left open, so only "more than 0" is compared.
  checks.ExpectEqual(token->Subkey(L"Attributes").StringReads() > 0, 1, "the voice's attributes are read");
  checks.ExpectEqual(token->OpenKeyCalls(), 1, "a second GetObjectToken with the same token selects nothing again");
  checks.ExpectEqual(token->References(), 2, "GetObjectToken's references are balanced");

  // This was the only reference to the second token, so it is deleted here. The first one still
  // has the engine's reference after the next line.
  other->Release();
  token->Release();
  withToken->Release();
}

// The engine reads its data folder at creation, HKEY_CURRENT_USER before
// HKEY_LOCAL_MACHINE, and selects a token's voice by its exact name. The
// tokens lack "Vendor": GetObjectToken answers S_OK only when it selected a
// voice, else the failed read's SPERR_NOT_FOUND.
void CheckDataFolder(Checks& checks, REFCLSID clsid, const std::wstring& machineFolder,
                     const std::wstring& userFolder) {
  struct Case {
    bool userFolderSet;
    const wchar_t* voice;
    HRESULT expected;
  };
  // Anna and Bernd are expected from the machine folder and Carla from the user folder. The
  // lower-case row shows that case matters, and the last row that a user folder replaces the
  // machine folder instead of adding to it.
  const Case table[] = {
      {false, L"Sonvel Anna", S_OK},
      {false, L"Sonvel Bernd", S_OK},
      {false, L"sonvel anna", SPERR_NOT_FOUND},
      {false, L"Sonvel Carla", SPERR_NOT_FOUND},
      {true, L"Sonvel Carla", S_OK},
      {true, L"Sonvel Anna", SPERR_NOT_FOUND},
  };
  SetEnginePath(HKEY_LOCAL_MACHINE, machineFolder);
  for (const Case& row : table) {
    // Has to come before CoCreateInstance, or the engine would start with the folder of the
    // previous row.
    SetEnginePath(HKEY_CURRENT_USER, row.userFolderSet ? userFolder : L"");
    std::string what =
        std::string(row.userFolderSet ? "with" : "without") + " a user folder, voice " + Narrow(row.voice);
    ISpObjectWithToken* engine = nullptr;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ISpObjectWithToken),
                                  reinterpret_cast<void**>(&engine));
    // No token has been made yet, so there is nothing to release when the row is skipped.
    if (!checks.ExpectResult(hr, S_OK, what + ": the engine")) continue;
    TestToken* token = MakeToken(GuidText(clsid), row.voice, false);
    engine->SetObjectToken(token);
    ISpObjectToken* held = nullptr;
    checks.ExpectResult(engine->GetObjectToken(&held), row.expected, what);
    // Tests the pointer and not the result code, so that a reference handed out in a failing row
    // is released too.
    if (held != nullptr) held->Release();
    engine->Release();
    token->Release();
  }
  SetEnginePath(HKEY_CURRENT_USER, L"");
  SetEnginePath(HKEY_LOCAL_MACHINE, L"");
}
