/*
 * Passes key operations to the Windows registry API, converting names and text values between
 * UTF-8 and UTF-16 on the way. A Handle owns one system key and closes it when the Key is closed
 * or destroyed. It also keeps the path, because subkeys are opened by their full path from the
 * root and error messages name it. Note records a result for LastProblem and hands it back
 * unchanged; the system's codes need no translation, as the constants in Registry.h have the same
 * numbers.
 */
#include <windows.h>

#include <cstring>
#include <string>
#include <utility>

#include "platform/registry/Registry.h"
#include "platform/win32/WideText.h"

namespace platform::registry {

namespace {

thread_local std::string problem;

// A 32-bit DLL writes in the 32-bit view of the registry, a 64-bit one in
// the 64-bit view, whichever process asks.
constexpr REGSAM kView = sizeof(void*) == 8 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;

HKEY SystemRoot(Root root) {
  switch (root) {
    case Root::CurrentUser:
      return HKEY_CURRENT_USER;
    case Root::LocalMachine:
      return HKEY_LOCAL_MACHINE;
    case Root::ClassesRoot:
      return HKEY_CLASSES_ROOT;
  }
  return nullptr;
}

std::wstring Wide(std::string_view text) { return win32::WideFromUtf8(text); }

std::string Utf8(const wchar_t* text, size_t length) { return win32::Utf8FromWide(text, length); }

// QueryValue and SetValue must agree on this set: a type handled as text in only one of them would
// not read back as it was written.
bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

long Note(long result, Root root, const std::string& path) {
  if (result == kSuccess) {
    problem.clear();
  } else {
    // Access denied on path A under the user root reads "HKEY_CURRENT_USER\A: system error 5"; for
    // the root itself the backslash is left out.
    problem =
        std::string(RootName(root)) + (path.empty() ? "" : "\\") + path + ": system error " + std::to_string(result);
  }
  return result;
}

std::string Join(const std::string& path, std::string_view name) {
  if (path.empty()) return std::string(name);
  return path + "\\" + std::string(name);
}

}  // namespace

struct Key::Handle {
  // Takes over systemKey. Build it in place, as Open and Create do: a copy would close the same
  // key twice.
  Handle(Root keyRoot, std::string keyPath, HKEY systemKey) : root(keyRoot), path(std::move(keyPath)), key(systemKey) {}

  Root root = Root::CurrentUser;
  std::string path;
  HKEY key = nullptr;

  ~Handle() {
    if (key != nullptr) RegCloseKey(key);
  }
};

// The registry is the system's own here: no files.
std::string Directory() { return {}; }

const std::string& LastProblem() { return problem; }

Key::Key() = default;
Key::~Key() = default;
Key::Key(Key&& other) noexcept = default;
Key& Key::operator=(Key&& other) noexcept = default;

void Key::Close() { handle_.reset(); }

bool Key::IsOpen() const { return handle_ != nullptr; }

Root Key::root() const { return handle_ ? handle_->root : Root::CurrentUser; }

const std::string& Key::path() const {
  static const std::string none;
  return handle_ ? handle_->path : none;
}

long Key::Open(Root root, std::string_view path) {
  Close();
  std::string text(path);
  std::wstring wide = Wide(text);
  HKEY key = nullptr;
  // Write and delete rights are asked for at once so that this handle also serves later changes.
  // After the read-only fallback below, SetValue and DeleteValue get the system's access error
  // instead.
  LONG result = RegOpenKeyExW(SystemRoot(root), wide.c_str(), 0, KEY_READ | KEY_WRITE | DELETE | kView, &key);
  // Keys the user may only read are opened for reading.
  if (result == ERROR_ACCESS_DENIED) result = RegOpenKeyExW(SystemRoot(root), wide.c_str(), 0, KEY_READ | kView, &key);
  if (result != ERROR_SUCCESS) return Note(result, root, text);
  handle_ = std::make_unique<Handle>(root, std::move(text), key);
  return Note(kSuccess, root, handle_->path);
}

long Key::Create(Root root, std::string_view path) {
  Close();
  std::string text(path);
  std::wstring wide = Wide(text);
  HKEY key = nullptr;
  // Creates missing levels and opens a key that already exists; the null last argument means that
  // the two cases are not told apart.
  LONG result = RegCreateKeyExW(SystemRoot(root), wide.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_READ | KEY_WRITE | DELETE | kView, nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS) return Note(result, root, text);
  handle_ = std::make_unique<Handle>(root, std::move(text), key);
  return Note(kSuccess, root, handle_->path);
}

long Key::OpenSubkey(std::string_view name, Key& subkey) const {
  if (!handle_) return kInvalidHandle;
  return subkey.Open(handle_->root, Join(handle_->path, name));
}

long Key::CreateSubkey(std::string_view name, Key& subkey) const {
  if (!handle_) return kInvalidHandle;
  return subkey.Create(handle_->root, Join(handle_->path, name));
}

long Key::QueryValue(std::string_view name, uint32_t& type, std::string& bytes) const {
  if (!handle_) return kInvalidHandle;
  std::wstring wide = Wide(name);
  DWORD kind = 0;
  DWORD size = 0;
  LONG result = RegQueryValueExW(handle_->key, wide.c_str(), nullptr, &kind, nullptr, &size);
  std::string raw;
  // The value may grow between the two calls: ask again until it fits.
  while (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
    // size was set by the previous call to what the value needs, so each round allocates for the
    // latest size.
    raw.assign(size, '\0');
    result = RegQueryValueExW(handle_->key, wide.c_str(), nullptr, &kind, reinterpret_cast<BYTE*>(raw.data()), &size);
    if (result == ERROR_SUCCESS) break;
  }
  if (result != ERROR_SUCCESS) return Note(result, handle_->root, Join(handle_->path, name));
  // The value may have shrunk since its size was asked; only the bytes actually read are kept.
  raw.resize(size);
  type = kind;
  if (IsText(kind)) {
    size_t units = raw.size() / sizeof(wchar_t);
    const auto* text = reinterpret_cast<const wchar_t*>(raw.data());
    // At most one zero is dropped, as text may also be stored without one. A multi-string ends in
    // two, so one stays in bytes, and SetValue adds the other back.
    if (units > 0 && text[units - 1] == L'\0') --units;
    bytes = Utf8(text, units);
  } else {
    bytes = std::move(raw);
  }
  return Note(kSuccess, handle_->root, handle_->path);
}

long Key::SetValue(std::string_view name, uint32_t type, std::string_view bytes) {
  if (!handle_) return kInvalidHandle;
  std::wstring wide = Wide(name);
  std::string stored;
  if (IsText(type)) {
    std::wstring text = Wide(bytes);
    text.push_back(L'\0');
    // The size counts bytes and includes the zero: "ab" is 3 units, 6 bytes.
    stored.assign(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  } else {
    stored.assign(bytes);
  }
  LONG result = RegSetValueExW(handle_->key, wide.c_str(), 0, type, reinterpret_cast<const BYTE*>(stored.data()),
                               static_cast<DWORD>(stored.size()));
  return Note(result, handle_->root, Join(handle_->path, name));
}

long Key::DeleteValue(std::string_view name) {
  if (!handle_) return kInvalidHandle;
  std::wstring wide = Wide(name);
  return Note(RegDeleteValueW(handle_->key, wide.c_str()), handle_->root, Join(handle_->path, name));
}

long Key::EnumKeys(uint32_t index, std::string& name) const {
  if (!handle_) return kInvalidHandle;
  wchar_t buffer[256];
  // Key names have at most 255 characters, plus the zero. length goes in as the buffer size and
  // comes back without the zero.
  DWORD length = 256;
  LONG result = RegEnumKeyExW(handle_->key, index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
  if (result != ERROR_SUCCESS) return result;
  name = Utf8(buffer, length);
  return kSuccess;
}

long Key::EnumValues(uint32_t index, std::string& name) const {
  if (!handle_) return kInvalidHandle;
  // Value names may be up to 16383 characters.
  std::wstring buffer(16384, L'\0');
  DWORD length = static_cast<DWORD>(buffer.size());
  LONG result = RegEnumValueW(handle_->key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
  if (result != ERROR_SUCCESS) return result;
  name = Utf8(buffer.data(), length);
  return kSuccess;
}

long Key::DeleteSubtree(std::string_view name) {
  if (!handle_) return kInvalidHandle;
  // With an empty name, DeleteTree would trim the trailing backslash and delete this key itself.
  if (name.empty()) return kInvalidParameter;
  return DeleteTree(handle_->root, Join(handle_->path, name));
}

long DeleteTree(Root root, std::string_view path) {
  std::string text(path);
  while (!text.empty() && text.back() == '\\') text.pop_back();
  while (!text.empty() && text.front() == '\\') text.erase(0, 1);
  if (text.empty()) return Note(kInvalidParameter, root, text);
  // For "A\B\C" the parent is "A\B" and the leaf "C"; a single level such as "A" has the root as
  // its parent.
  size_t cut = text.rfind('\\');
  std::string parent = cut == std::string::npos ? std::string() : text.substr(0, cut);
  std::string leaf = cut == std::string::npos ? text : text.substr(cut + 1);
  HKEY parentKey = nullptr;
  std::wstring parentWide = Wide(parent);
  LONG result =
      RegOpenKeyExW(SystemRoot(root), parentWide.c_str(), 0, KEY_READ | KEY_WRITE | DELETE | kView, &parentKey);
  if (result != ERROR_SUCCESS) return Note(result, root, text);
  std::wstring leafWide = Wide(leaf);
  // With a subkey name, RegDeleteTree removes that key itself as well.
  result = RegDeleteTreeW(parentKey, leafWide.c_str());
  // Closed by hand, as no Handle owns it; the outcome of the delete stays in result, so closing
  // can't replace it.
  RegCloseKey(parentKey);
  return Note(result, root, text);
}

}  // namespace platform::registry
