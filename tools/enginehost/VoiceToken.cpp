/*
 * Implements SAPI's token and data key interfaces over a registry tree held in memory. The two
 * factories fill a tree, either from the real registry or from the standard voice layout, and wrap
 * its root; opening or creating a subkey makes a further object on the same shared tree with a
 * longer path. Every data operation finds its node by that path anew, so a change made through one
 * object is seen by the others. Names and strings are UTF-8 inside the tree and UTF-16 at the
 * interface, and strings handed out are task memory the caller must free.
 */
#include "tools/enginehost/VoiceToken.h"

#include <cstring>
#include <stdexcept>

#include "engine/sapi/VoiceTokenLayout.h"
#include "platform/com/TaskMemory.h"
#include "platform/registry/Registry.h"
#include "tools/enginehost/Utf16.h"

namespace sonvel {

namespace reg = platform::registry;

namespace {

// A missing or deleted key gets SAPI's own code; other errors become Win32 HRESULTs, so error 5
// turns into 0x80070005.
HRESULT FromRegistryError(long error) {
  if (error == reg::kFileNotFound || error == reg::kKeyDeleted) return SPERR_NOT_FOUND;
  return static_cast<HRESULT>(0x80070000u | (static_cast<uint32_t>(error) & 0xFFFF));
}

std::string Name(LPCWSTR name) { return Utf8FromUtf16(name); }

// Copies into task memory because a COM caller frees the string with the task allocator, not with
// delete. The output is written only once the copy is complete.
HRESULT TaskString(const std::string& text, LPWSTR* out) {
  Utf16String wide;
  try {
    wide = Utf16FromUtf8(text);
  } catch (const std::runtime_error&) {
    return FromRegistryError(reg::kInvalidData);  // stored text that is not UTF-8
  }
  // The extra unit is for the terminating zero, which c_str() supplies to the copy below.
  auto* copy = static_cast<WCHAR*>(platform::TaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
  if (copy == nullptr) return E_OUTOFMEMORY;
  std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  *out = copy;
  return S_OK;
}

// Recursive and best effort: a value that cannot be read or a subkey that cannot be opened is left
// out and the rest is still copied. Each enumeration ends at its first result other than success.
void CopyKey(const reg::Key& key, reg::RegNode& node) {
  std::string name;
  for (uint32_t i = 0; key.EnumValues(i, name) == reg::kSuccess; ++i) {
    uint32_t type = 0;
    std::string bytes;
    if (key.QueryValue(name, type, bytes) == reg::kSuccess) node.SetValue(name, type, bytes);
  }
  for (uint32_t i = 0; key.EnumKeys(i, name) == reg::kSuccess; ++i) {
    reg::Key sub;
    if (key.OpenSubkey(name, sub) == reg::kSuccess) CopyKey(sub, node.ChildOrCreate(name));
  }
}

}  // namespace

VoiceToken::VoiceToken(std::shared_ptr<reg::RegTree> tree, std::vector<std::string> levels, std::string id,
                       bool isToken)
    : tree_(std::move(tree)), levels_(std::move(levels)), id_(std::move(id)), isToken_(isToken) {}

// The returned object already holds one reference, which belongs to the caller and is given up
// with Release. On failure there is no object, only the error code.
VoiceToken* VoiceToken::FromRegistry(const std::string& name, long& error) {
  reg::Key key;
  error = key.Open(reg::Root::LocalMachine, std::string(kVoiceTokensKey) + "\\" + name);
  if (error != reg::kSuccess) return nullptr;
  auto tree = std::make_shared<reg::RegTree>(name);
  CopyKey(key, tree->root());
  return new VoiceToken(tree, {}, std::string("HKEY_LOCAL_MACHINE\\") + kVoiceTokensKey + "\\" + name, true);
}

// Builds the layout's values without touching the registry. A value with an empty key field goes
// on the token itself, others on a subkey made on demand. The id has the same form as that of a
// token read from the registry.
VoiceToken* VoiceToken::InMemory(const std::string& name, const std::string& classIdText) {
  auto tree = std::make_shared<reg::RegTree>(name);
  reg::RegNode& token = tree->root();
  for (const snv::VoiceTokenValue& value : snv::VoiceTokenValues(name, classIdText, "", "")) {
    reg::RegNode& key = *value.key == '\0' ? token : token.ChildOrCreate(value.key);
    key.SetValue(value.name, reg::kTypeString, value.data);
  }
  return new VoiceToken(tree, {}, std::string("HKEY_LOCAL_MACHINE\\") + kVoiceTokensKey + "\\" + name, true);
}

// Looked up on each call and not cached, since another object on the tree may have removed the
// node in the meantime. The pointer should not be kept beyond the current operation for the same
// reason.
reg::RegNode* VoiceToken::Node() const { return tree_->Find(levels_); }

HRESULT VoiceToken::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  *ppvObject = nullptr;
  // One pointer serves all three interfaces because they form a single inheritance chain. Subkeys
  // refuse ISpObjectToken, so a client can tell them from the token.
  if (riid == IID_IUnknown || riid == IID_ISpDataKey || (isToken_ && riid == IID_ISpObjectToken)) {
    *ppvObject = static_cast<ISpObjectToken*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

ULONG VoiceToken::AddRef() { return ++references_; }

ULONG VoiceToken::Release() {
  // The count is kept in a local because the member is gone once the object has deleted itself.
  // The tree lives on while another key object shares it.
  ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT VoiceToken::SetData(LPCWSTR pszValueName, ULONG cbData, const BYTE* pData) {
  if (pData == nullptr && cbData > 0) return E_POINTER;
  reg::RegNode* node = Node();
  if (node == nullptr) return SPERR_NOT_FOUND;
  // A null pointer with a count of zero is valid and stores an empty value.
  node->SetValue(Name(pszValueName), reg::kTypeBinary,
                 std::string(reinterpret_cast<const char*>(pData), pData == nullptr ? 0 : cbData));
  return S_OK;
}

// Follows the usual two-call pattern: a null buffer asks for the size only. If the value has 12
// bytes and the caller offers 8, nothing is copied, the count becomes 12 and the result is the
// "more data" error.
HRESULT VoiceToken::GetData(LPCWSTR pszValueName, ULONG* pcbData, BYTE* pData) {
  if (pcbData == nullptr) return E_POINTER;
  reg::RegNode* node = Node();
  const reg::RegValue* value = node != nullptr ? node->FindValue(Name(pszValueName)) : nullptr;
  if (value == nullptr) return SPERR_NOT_FOUND;
  // The caller's capacity must be saved first, as the same variable then carries the value's size
  // back.
  ULONG available = *pcbData;
  *pcbData = static_cast<ULONG>(value->bytes.size());
  if (pData == nullptr) return S_OK;
  if (available < value->bytes.size()) return FromRegistryError(reg::kMoreData);
  std::memcpy(pData, value->bytes.data(), value->bytes.size());
  return S_OK;
}

HRESULT VoiceToken::SetStringValue(LPCWSTR pszValueName, LPCWSTR pszValue) {
  if (pszValue == nullptr) return E_POINTER;
  reg::RegNode* node = Node();
  if (node == nullptr) return SPERR_NOT_FOUND;
  node->SetValue(Name(pszValueName), reg::kTypeString, Utf8FromUtf16(pszValue));
  return S_OK;
}

HRESULT VoiceToken::GetStringValue(LPCWSTR pszValueName, LPWSTR* ppszValue) {
  if (ppszValue == nullptr) return E_POINTER;
  *ppszValue = nullptr;
  reg::RegNode* node = Node();
  const reg::RegValue* value = node != nullptr ? node->FindValue(Name(pszValueName)) : nullptr;
  if (value == nullptr) return SPERR_NOT_FOUND;
  // Expandable strings are returned as stored, with their %NAME% parts left in place.
  if (value->type != reg::kTypeString && value->type != reg::kTypeExpandString) {
    return FromRegistryError(reg::kUnsupportedType);
  }
  return TaskString(value->bytes, ppszValue);
}

HRESULT VoiceToken::SetDWORD(LPCWSTR pszValueName, DWORD dwValue) {
  reg::RegNode* node = Node();
  if (node == nullptr) return SPERR_NOT_FOUND;
  node->SetValue(Name(pszValueName), reg::kTypeDword, reg::DwordBytes(dwValue));
  return S_OK;
}

HRESULT VoiceToken::GetDWORD(LPCWSTR pszValueName, DWORD* pdwValue) {
  if (pdwValue == nullptr) return E_POINTER;
  reg::RegNode* node = Node();
  const reg::RegValue* value = node != nullptr ? node->FindValue(Name(pszValueName)) : nullptr;
  if (value == nullptr) return SPERR_NOT_FOUND;
  uint32_t number = 0;
  // There is no conversion from text to number: another type, or bytes that do not form a DWORD,
  // gives an error and leaves the output untouched.
  if (value->type != reg::kTypeDword || !reg::DwordFromBytes(value->bytes, number)) {
    return FromRegistryError(reg::kUnsupportedType);
  }
  *pdwValue = number;
  return S_OK;
}

// The path is taken relative to this key by appending its levels to the key's own. The new object
// shares ownership of the tree, so it stays usable after its parent is released.
HRESULT VoiceToken::OpenKey(LPCWSTR pszSubKeyName, ISpDataKey** ppSubKey) {
  if (ppSubKey == nullptr) return E_POINTER;
  *ppSubKey = nullptr;
  std::vector<std::string> levels = levels_;
  for (std::string& level : reg::SplitPath(Name(pszSubKeyName))) levels.push_back(std::move(level));
  // A path without levels would lead back to this same key, so it counts as not found.
  if (levels.size() == levels_.size() || tree_->Find(levels) == nullptr) return SPERR_NOT_FOUND;
  *ppSubKey = new VoiceToken(tree_, levels, id_ + "\\" + Name(pszSubKeyName), false);
  return S_OK;
}

HRESULT VoiceToken::CreateKey(LPCWSTR pszSubKey, ISpDataKey** ppSubKey) {
  if (ppSubKey == nullptr) return E_POINTER;
  *ppSubKey = nullptr;
  std::vector<std::string> levels = levels_;
  for (std::string& level : reg::SplitPath(Name(pszSubKey))) levels.push_back(std::move(level));
  if (levels.size() == levels_.size()) return E_INVALIDARG;
  // Without this check, creating the full path could bring back a key that was deleted through
  // another object.
  if (Node() == nullptr) return SPERR_NOT_FOUND;
  tree_->FindOrCreate(levels);
  *ppSubKey = new VoiceToken(tree_, levels, id_ + "\\" + Name(pszSubKey), false);
  return S_OK;
}

// An empty path is refused because it would name this key itself. Objects still open on a removed
// key stay valid to call, but their data operations then report SPERR_NOT_FOUND.
HRESULT VoiceToken::DeleteKey(LPCWSTR pszSubKey) {
  std::vector<std::string> levels = levels_;
  for (std::string& level : reg::SplitPath(Name(pszSubKey))) levels.push_back(std::move(level));
  if (levels.size() == levels_.size()) return E_INVALIDARG;
  return tree_->Remove(levels) ? S_OK : SPERR_NOT_FOUND;
}

HRESULT VoiceToken::DeleteValue(LPCWSTR pszValueName) {
  reg::RegNode* node = Node();
  if (node == nullptr) return SPERR_NOT_FOUND;
  return node->RemoveValue(Name(pszValueName)) ? S_OK : SPERR_NOT_FOUND;
}

// The index counts through the sorted children, and the list is built afresh for each call. Adding
// or deleting keys during an enumeration can therefore shift the positions and make a caller skip
// or repeat one.
HRESULT VoiceToken::EnumKeys(ULONG Index, LPWSTR* ppszSubKeyName) {
  if (ppszSubKeyName == nullptr) return E_POINTER;
  *ppszSubKeyName = nullptr;
  reg::RegNode* node = Node();
  if (node == nullptr) return SPERR_NOT_FOUND;
  std::vector<const reg::RegNode*> children = node->SortedChildren();
  if (Index >= children.size()) return SPERR_NO_MORE_ITEMS;
  return TaskString(children[Index]->name, ppszSubKeyName);
}

HRESULT VoiceToken::EnumValues(ULONG Index, LPWSTR* ppszValueName) {
  if (ppszValueName == nullptr) return E_POINTER;
  *ppszValueName = nullptr;
  reg::RegNode* node = Node();
  if (node == nullptr) return SPERR_NOT_FOUND;
  // Values are numbered in the order the node holds them, not sorted as the keys are.
  if (Index >= node->values.size()) return SPERR_NO_MORE_ITEMS;
  return TaskString(node->values[Index].name, ppszValueName);
}

// A token's identity is fixed when the host makes it.
HRESULT VoiceToken::SetId(LPCWSTR, LPCWSTR, BOOL) { return SPERR_ALREADY_INITIALIZED; }

HRESULT VoiceToken::GetId(LPWSTR* ppszCoMemTokenId) {
  if (ppszCoMemTokenId == nullptr) return E_POINTER;
  // For a subkey this is the parent's id with the requested path appended, exactly as the caller
  // spelled it.
  return TaskString(id_, ppszCoMemTokenId);
}

// The host creates the engine itself, through the library's exports; there
// is no token category, storage or user interface.
HRESULT VoiceToken::GetCategory(ISpObjectTokenCategory** ppTokenCategory) {
  if (ppTokenCategory != nullptr) *ppTokenCategory = nullptr;
  return E_NOTIMPL;
}

HRESULT VoiceToken::CreateInstance(IUnknown*, DWORD, REFIID, void** ppvObject) {
  // The output is cleared even though the call fails, so a caller that ignores the result finds
  // null and not a stale pointer.
  if (ppvObject != nullptr) *ppvObject = nullptr;
  return E_NOTIMPL;
}

HRESULT VoiceToken::GetStorageFileName(REFCLSID, LPCWSTR, LPCWSTR, ULONG, LPWSTR* ppszFilePath) {
  if (ppszFilePath != nullptr) *ppszFilePath = nullptr;
  return E_NOTIMPL;
}

HRESULT VoiceToken::RemoveStorageFileName(REFCLSID, LPCWSTR, BOOL) { return E_NOTIMPL; }

HRESULT VoiceToken::Remove(const CLSID*) { return E_NOTIMPL; }

// Unlike its neighbours this succeeds: "not supported" is a proper answer to the question, and a
// caller can act on it without handling an error.
HRESULT VoiceToken::IsUISupported(LPCWSTR, void*, ULONG, IUnknown*, BOOL* pfSupported) {
  if (pfSupported == nullptr) return E_POINTER;
  *pfSupported = FALSE;
  return S_OK;
}

HRESULT VoiceToken::DisplayUI(HWND, LPCWSTR, LPCWSTR, void*, ULONG, IUnknown*) { return E_NOTIMPL; }

HRESULT VoiceToken::MatchesAttributes(LPCWSTR, BOOL* pfMatches) {
  // FALSE accompanies the error, so a caller looking only at the flag sees no match.
  if (pfMatches != nullptr) *pfMatches = FALSE;
  return E_NOTIMPL;
}

}  // namespace sonvel
