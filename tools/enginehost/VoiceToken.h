#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/sapi/VoiceTokenLayout.h"
#include "platform/registry/RegTree.h"
#include "platform/sapi/SapiInterfaces.h"

// The host's voice token, handed to the engine's SetObjectToken as SAPI
// hands its own: a data key over a copy of the token's registry key (read
// once, when the token is made) or over a token made in memory. Changes made
// through the interface stay with this copy; the registry is left alone.

namespace sonvel {

// SAPI's results for a missing key or value and for the end of an enumeration.
inline constexpr HRESULT SPERR_NOT_FOUND = static_cast<HRESULT>(0x8004503Au);
inline constexpr HRESULT SPERR_NO_MORE_ITEMS = static_cast<HRESULT>(0x80045039u);

// Where SAPI keeps the voice tokens, below HKEY_LOCAL_MACHINE.
inline constexpr const char* kVoiceTokensKey = snv::VoiceTokenLayout::TokensKeyPath;

class VoiceToken final : public ISpObjectToken {
 public:
  // The token key of that name, or nullptr with the registry's error.
  static VoiceToken* FromRegistry(const std::string& name, long& error);
  // A token as the font manager would write it, for a voice without one.
  static VoiceToken* InMemory(const std::string& name, const std::string& classIdText);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE SetData(LPCWSTR pszValueName, ULONG cbData, const BYTE* pData) override;
  HRESULT STDMETHODCALLTYPE GetData(LPCWSTR pszValueName, ULONG* pcbData, BYTE* pData) override;
  HRESULT STDMETHODCALLTYPE SetStringValue(LPCWSTR pszValueName, LPCWSTR pszValue) override;
  HRESULT STDMETHODCALLTYPE GetStringValue(LPCWSTR pszValueName, LPWSTR* ppszValue) override;
  HRESULT STDMETHODCALLTYPE SetDWORD(LPCWSTR pszValueName, DWORD dwValue) override;
  HRESULT STDMETHODCALLTYPE GetDWORD(LPCWSTR pszValueName, DWORD* pdwValue) override;
  HRESULT STDMETHODCALLTYPE OpenKey(LPCWSTR pszSubKeyName, ISpDataKey** ppSubKey) override;
  HRESULT STDMETHODCALLTYPE CreateKey(LPCWSTR pszSubKey, ISpDataKey** ppSubKey) override;
  HRESULT STDMETHODCALLTYPE DeleteKey(LPCWSTR pszSubKey) override;
  HRESULT STDMETHODCALLTYPE DeleteValue(LPCWSTR pszValueName) override;
  HRESULT STDMETHODCALLTYPE EnumKeys(ULONG Index, LPWSTR* ppszSubKeyName) override;
  HRESULT STDMETHODCALLTYPE EnumValues(ULONG Index, LPWSTR* ppszValueName) override;

  HRESULT STDMETHODCALLTYPE SetId(LPCWSTR pszCategoryId, LPCWSTR pszTokenId, BOOL fCreateIfNotExist) override;
  HRESULT STDMETHODCALLTYPE GetId(LPWSTR* ppszCoMemTokenId) override;
  HRESULT STDMETHODCALLTYPE GetCategory(ISpObjectTokenCategory** ppTokenCategory) override;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                                           void** ppvObject) override;
  HRESULT STDMETHODCALLTYPE GetStorageFileName(REFCLSID clsidCaller, LPCWSTR pszValueName, LPCWSTR pszFileNameSpecifier,
                                               ULONG nFolder, LPWSTR* ppszFilePath) override;
  HRESULT STDMETHODCALLTYPE RemoveStorageFileName(REFCLSID clsidCaller, LPCWSTR pszKeyName, BOOL fDeleteFile) override;
  HRESULT STDMETHODCALLTYPE Remove(const CLSID* pclsidCaller) override;
  HRESULT STDMETHODCALLTYPE IsUISupported(LPCWSTR pszTypeOfUI, void* pvExtraData, ULONG cbExtraData,
                                          IUnknown* punkObject, BOOL* pfSupported) override;
  HRESULT STDMETHODCALLTYPE DisplayUI(HWND hwndParent, LPCWSTR pszTitle, LPCWSTR pszTypeOfUI, void* pvExtraData,
                                      ULONG cbExtraData, IUnknown* punkObject) override;
  HRESULT STDMETHODCALLTYPE MatchesAttributes(LPCWSTR pszAttributes, BOOL* pfMatches) override;

 private:
  VoiceToken(std::shared_ptr<platform::registry::RegTree> tree, std::vector<std::string> levels, std::string id,
             bool isToken);
  ~VoiceToken() = default;
  // The key's node, or nullptr when it has been deleted through another key.
  platform::registry::RegNode* Node() const;

  std::shared_ptr<platform::registry::RegTree> tree_;
  std::vector<std::string> levels_;  // below the token's own key
  std::string id_;
  bool isToken_;  // the token itself, not one of its subkeys
  std::atomic<ULONG> references_{1};
};

}  // namespace sonvel
