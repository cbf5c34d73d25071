#pragma once

#include <atomic>
#include <map>
#include <string>

#include "platform/sapi/SapiInterfaces.h"

// A voice token of the client's own, as SAPI hands one to an engine: string
// values and subkeys held in memory (Wine's tokens cannot read values). It
// counts the calls the engine makes, so that the checks can see what was
// read. Only the data-key reads are implemented; the rest answer E_NOTIMPL.
class TestToken final : public ISpObjectToken {
 public:
  TestToken();

  void SetValue(const std::wstring& name, const std::wstring& value);
  // The subkey, created on first use; owned by this token.
  TestToken& Subkey(const std::wstring& name);

  int OpenKeyCalls() const { return openKeyCalls_; }
  int StringReads() const { return stringReads_; }
  ULONG References() const { return references_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE SetData(LPCWSTR, ULONG, const BYTE*) override;
  HRESULT STDMETHODCALLTYPE GetData(LPCWSTR, ULONG*, BYTE*) override;
  HRESULT STDMETHODCALLTYPE SetStringValue(LPCWSTR, LPCWSTR) override;
  HRESULT STDMETHODCALLTYPE GetStringValue(LPCWSTR name, LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE SetDWORD(LPCWSTR, DWORD) override;
  HRESULT STDMETHODCALLTYPE GetDWORD(LPCWSTR, DWORD*) override;
  HRESULT STDMETHODCALLTYPE OpenKey(LPCWSTR name, ISpDataKey** subkey) override;
  HRESULT STDMETHODCALLTYPE CreateKey(LPCWSTR, ISpDataKey**) override;
  HRESULT STDMETHODCALLTYPE DeleteKey(LPCWSTR) override;
  HRESULT STDMETHODCALLTYPE DeleteValue(LPCWSTR) override;
  HRESULT STDMETHODCALLTYPE EnumKeys(ULONG, LPWSTR*) override;
  HRESULT STDMETHODCALLTYPE EnumValues(ULONG, LPWSTR*) override;

  HRESULT STDMETHODCALLTYPE SetId(LPCWSTR, LPCWSTR, BOOL) override;
  HRESULT STDMETHODCALLTYPE GetId(LPWSTR*) override;
  HRESULT STDMETHODCALLTYPE GetCategory(ISpObjectTokenCategory**) override;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, DWORD, REFIID, void**) override;
  HRESULT STDMETHODCALLTYPE GetStorageFileName(REFCLSID, LPCWSTR, LPCWSTR, ULONG, LPWSTR*) override;
  HRESULT STDMETHODCALLTYPE RemoveStorageFileName(REFCLSID, LPCWSTR, BOOL) override;
  HRESULT STDMETHODCALLTYPE Remove(const CLSID*) override;
  HRESULT STDMETHODCALLTYPE IsUISupported(LPCWSTR, void*, ULONG, IUnknown*, BOOL*) override;
  HRESULT STDMETHODCALLTYPE DisplayUI(HWND, LPCWSTR, LPCWSTR, void*, ULONG, IUnknown*) override;
  HRESULT STDMETHODCALLTYPE MatchesAttributes(LPCWSTR, BOOL*) override;

 private:
  ~TestToken();

  std::atomic<ULONG> references_{1};
  std::map<std::wstring, std::wstring> values_;
  std::map<std::wstring, TestToken*> subkeys_;
  std::atomic<int> openKeyCalls_{0};
  std::atomic<int> stringReads_{0};
};
