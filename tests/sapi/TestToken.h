/*
 * Imitates a SAPI voice token with maps in memory, so that the engine's reading of a voice can be
 * tested without a registry. One class serves as both the token and its subkeys: OpenKey leads
 * from the token to a subkey, and GetStringValue reads from either. Lookups are counted as they
 * happen, so a test can tell what was asked for and how often. The other data and token methods
 * answer E_NOTIMPL and leave their outputs untouched.
 */
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/com/TaskMemory.h"
#include "platform/sapi/SapiInterfaces.h"
#include "platform/text/CodePage.h"

// A voice token held in memory: string values on the token, and an
// "Attributes" subkey with its own. Counts the reads it answers.

namespace snv::test {

class TestDataKey final : public ISpObjectToken {
 public:
  std::map<std::string, std::string> values;  // 8-bit names and values
  std::map<std::string, std::unique_ptr<TestDataKey>> subkeys;
  // Counts per value name, including names that were not found.
  std::map<std::string, int> reads;
  int opens = 0;
  // Starts at 1 for the owner; a test can compare it afterwards to see whether the references
  // taken were given back.
  int references = 1;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
  // Reaching zero deletes nothing, because the unique_ptr holding the key frees it.
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references); }

  HRESULT STDMETHODCALLTYPE SetData(LPCWSTR, ULONG, const BYTE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetData(LPCWSTR, ULONG*, BYTE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetStringValue(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetStringValue(LPCWSTR name, LPWSTR* value) override {
    std::string key = Narrow(name);
    // Counted before the lookup, so a failed read leaves a trace as well.
    ++reads[key];
    auto found = values.find(key);
    // The output pointer is not written here, unlike in OpenKey, which sets it to null on failure.
    if (found == values.end()) return NotFound;
    platform::WideString wide = platform::WideFromAnsi(found->second);
    // The copy belongs to the caller, who frees it with TaskMemFree. The extra character is the
    // terminator: "407" needs four WCHARs.
    auto* copy = static_cast<WCHAR*>(platform::TaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
    std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    *value = copy;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetDWORD(LPCWSTR, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDWORD(LPCWSTR, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OpenKey(LPCWSTR name, ISpDataKey** subkey) override {
    // Attempts are counted, whether or not the subkey exists.
    ++opens;
    auto found = subkeys.find(Narrow(name));
    if (found == subkeys.end()) {
      *subkey = nullptr;
      return NotFound;
    }
    // The reference is taken for the caller, who must Release it. The parent still owns the
    // subkey, so the pointer must not be used after the parent is gone.
    found->second->AddRef();
    *subkey = found->second.get();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateKey(LPCWSTR, ISpDataKey**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeleteKey(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeleteValue(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumKeys(ULONG, LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumValues(ULONG, LPWSTR*) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE SetId(LPCWSTR, LPCWSTR, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetId(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCategory(ISpObjectTokenCategory**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, DWORD, REFIID, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetStorageFileName(REFCLSID, LPCWSTR, LPCWSTR, ULONG, LPWSTR*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RemoveStorageFileName(REFCLSID, LPCWSTR, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Remove(const CLSID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsUISupported(LPCWSTR, void*, ULONG, IUnknown*, BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DisplayUI(HWND, LPCWSTR, LPCWSTR, void*, ULONG, IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE MatchesAttributes(LPCWSTR, BOOL*) override { return E_NOTIMPL; }

  // SPERR_NOT_FOUND as SAPI reports a missing value or key.
  static constexpr HRESULT NotFound = static_cast<HRESULT>(0x8004503Au);

 private:
  static std::string Narrow(LPCWSTR name) {
    // A null name is looked up as the empty name instead of being read.
    if (name == nullptr) return {};
    size_t n = 0;
    while (name[n] != 0) ++n;
    return platform::AnsiFromWide(name, n);
  }
};

// A token for a voice: "CLSID" and the usual attributes.
inline std::unique_ptr<TestDataKey> MakeVoiceToken(const std::string& name) {
  auto token = std::make_unique<TestDataKey>();
  token->values = {{"", name}, {"CLSID", "{C4BDB787-2324-47BC-92E0-D4693C4BE34F}"}};
  auto attributes = std::make_unique<TestDataKey>();
  // The language is hexadecimal text: 407 stands for 0x407 = 1031, the number the speak tests
  // expect in SysLanguage.
  attributes->values = {{"Name", name}, {"Age", "Adult"}, {"Gender", "Female"}, {"Language", "407"},
                        {"Vendor", "Tervane"}};
  // The token takes ownership, so the attributes live exactly as long as it keeps them in subkeys.
  token->subkeys["Attributes"] = std::move(attributes);
  return token;
}

}  // namespace snv::test
