/*
 * Keeps a small tree of named strings and keys in memory and serves it through SAPI's object token
 * interface. A check fills it with SetValue and Subkey, hands it to an engine, and afterwards
 * reads the counters that GetStringValue and OpenKey raise. Lifetime follows COM: a token starts
 * with one reference, which belongs to whoever made it with new, and the last Release deletes it.
 * A parent keeps one reference on each subkey, so the tree goes with its root, except for keys a
 * client still holds.
 */
#include "tests/windows/TestToken.h"

#include <sperror.h>

#include <cwchar>

TestToken::TestToken() = default;

TestToken::~TestToken() {
  // Gives up the reference that Subkey got from new; a subkey that a client still holds outlives
  // its parent.
  for (auto& [name, key] : subkeys_) key->Release();
}

void TestToken::SetValue(const std::wstring& name, const std::wstring& value) { values_[name] = value; }

TestToken& TestToken::Subkey(const std::wstring& name) {
  // operator[] puts in a null pointer for a new name. Binding to that slot lets the next line fill
  // it in place, so a later call with the same name finds the same object.
  TestToken*& key = subkeys_[name];
  if (key == nullptr) key = new TestToken();
  return *key;
}

HRESULT STDMETHODCALLTYPE TestToken::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, __uuidof(ISpDataKey)) ||
      IsEqualIID(riid, __uuidof(ISpObjectToken))) {
    *object = static_cast<ISpObjectToken*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE TestToken::AddRef() { return ++references_; }

ULONG STDMETHODCALLTYPE TestToken::Release() {
  // The count is kept in a local because no member may be read after the delete.
  ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT STDMETHODCALLTYPE TestToken::GetStringValue(LPCWSTR name, LPWSTR* value) {
  // Counted before the arguments are checked, so failed reads count as well.
  ++stringReads_;
  if (value == nullptr) return E_POINTER;
  *value = nullptr;
  // A std::wstring cannot be built from a null pointer, so a null name is replaced before the
  // lookup.
  auto found = values_.find(name == nullptr ? L"" : name);
  if (found == values_.end()) return SPERR_NOT_FOUND;
  // Room for the terminating null too: "407" takes 4 characters, 8 bytes with the two-byte wchar_t
  // of Windows.
  size_t bytes = (found->second.size() + 1) * sizeof(wchar_t);
  // COM's allocator, because the caller frees the string with CoTaskMemFree.
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (copy == nullptr) return E_OUTOFMEMORY;
  std::wmemcpy(copy, found->second.c_str(), found->second.size() + 1);
  *value = copy;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TestToken::OpenKey(LPCWSTR name, ISpDataKey** subkey) {
  // Counts the calls on this key alone; each subkey has counters of its own.
  ++openKeyCalls_;
  if (subkey == nullptr) return E_POINTER;
  *subkey = nullptr;
  auto found = subkeys_.find(name == nullptr ? L"" : name);
  if (found == subkeys_.end()) return SPERR_NOT_FOUND;
  // The caller's reference, on top of the one the map keeps.
  found->second->AddRef();
  *subkey = found->second;
  return S_OK;
}

// The calls from here on leave their out parameters untouched and raise no counter.
HRESULT STDMETHODCALLTYPE TestToken::SetData(LPCWSTR, ULONG, const BYTE*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE TestToken::GetData(LPCWSTR, ULONG*, BYTE*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE TestToken::SetStringValue(LPCWSTR, LPCWSTR) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE TestToken::SetDWORD(LPCWSTR, DWORD) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE TestToken::GetDWORD(LPCWSTR, DWORD*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE TestToken::CreateKey(LPCWSTR, ISpDataKey**) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE TestToken::DeleteKey(LPCWSTR) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE TestToken::DeleteValue(LPCWSTR) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE TestToken::EnumKeys(ULONG, LPWSTR*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE TestToken::EnumValues(ULONG, LPWSTR*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE TestToken::SetId(LPCWSTR, LPCWSTR, BOOL) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE TestToken::GetId(LPWSTR*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE TestToken::GetCategory(ISpObjectTokenCategory**) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE TestToken::CreateInstance(IUnknown*, DWORD, REFIID, void**) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE TestToken::GetStorageFileName(REFCLSID, LPCWSTR, LPCWSTR, ULONG, LPWSTR*) {
  return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE TestToken::RemoveStorageFileName(REFCLSID, LPCWSTR, BOOL) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE TestToken::Remove(const CLSID*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE TestToken::IsUISupported(LPCWSTR, void*, ULONG, IUnknown*, BOOL*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE TestToken::DisplayUI(HWND, LPCWSTR, LPCWSTR, void*, ULONG, IUnknown*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE TestToken::MatchesAttributes(LPCWSTR, BOOL*) { return E_NOTIMPL; }
