#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The system registry: keys below three roots holding named values. Results
// are the system's error codes (0 for success). Text is UTF-8, key paths use
// backslashes between levels, and key and value names compare without regard
// to case. An empty value name means the key's default value.
//
// Elsewhere than on Windows every root is a text file in the ".reg" format in
// Directory(); each change is a read-modify-write of that file under a file
// lock, replacing it atomically, so concurrent writers lose nothing. A file
// that cannot be read as ".reg" text answers kInvalidData and is never
// overwritten.

namespace platform::registry {

enum class Root { CurrentUser, LocalMachine, ClassesRoot };

// Windows error codes.
inline constexpr long kSuccess = 0;
inline constexpr long kFileNotFound = 2;
inline constexpr long kAccessDenied = 5;
inline constexpr long kInvalidHandle = 6;
inline constexpr long kInvalidData = 13;
inline constexpr long kOutOfMemory = 14;
inline constexpr long kInvalidParameter = 87;
inline constexpr long kMoreData = 234;
inline constexpr long kNoMoreItems = 259;
inline constexpr long kKeyDeleted = 1018;
inline constexpr long kUnsupportedType = 1630;

// Value types, with Windows' numbers.
inline constexpr uint32_t kTypeNone = 0;
inline constexpr uint32_t kTypeString = 1;
inline constexpr uint32_t kTypeExpandString = 2;
inline constexpr uint32_t kTypeBinary = 3;
inline constexpr uint32_t kTypeDword = 4;
inline constexpr uint32_t kTypeMultiString = 7;

// "HKEY_CURRENT_USER" and its kin.
const char* RootName(Root root);

// Where the root files live: $SONVEL_REGISTRY, else
// $XDG_CONFIG_HOME/sonvel/registry, else ~/.config/sonvel/registry.
std::string Directory();

// What went wrong in this thread's last failed call, for the user: which
// file, which line. Empty after a success.
const std::string& LastProblem();

// An open key. Default-constructed and moved-from keys are closed; calls on
// a closed key give kInvalidHandle, calls on a key deleted since it was
// opened give kKeyDeleted.
class Key {
 public:
  Key();
  ~Key();
  Key(Key&& other) noexcept;
  Key& operator=(Key&& other) noexcept;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  // kFileNotFound when the key does not exist. An empty path is the root.
  long Open(Root root, std::string_view path);
  // Opens the key, creating it and every missing level above it.
  long Create(Root root, std::string_view path);
  long OpenSubkey(std::string_view name, Key& subkey) const;
  long CreateSubkey(std::string_view name, Key& subkey) const;
  void Close();
  bool IsOpen() const;

  // kFileNotFound for a missing value, kUnsupportedType for another type.
  long QueryString(std::string_view name, std::string& value) const;
  // Buffer form: size is the buffer's size in bytes and comes back as the
  // bytes the value needs with its terminating zero; kMoreData (and nothing
  // copied but the needed size) when the buffer is too small.
  long QueryString(std::string_view name, char* buffer, uint32_t* size) const;
  long SetString(std::string_view name, std::string_view value);
  long QueryDword(std::string_view name, uint32_t& value) const;
  long SetDword(std::string_view name, uint32_t value);
  // Any value as stored: its type and its bytes (a string's bytes without a
  // terminating zero).
  long QueryValue(std::string_view name, uint32_t& type, std::string& bytes) const;
  long SetValue(std::string_view name, uint32_t type, std::string_view bytes);
  long DeleteValue(std::string_view name);

  // The index-th subkey name (in the order of case-insensitive names) or
  // value name (in the order of creation); kNoMoreItems past the last.
  long EnumKeys(uint32_t index, std::string& name) const;
  long EnumValues(uint32_t index, std::string& name) const;

  // Deletes the named subkey with everything below it.
  long DeleteSubtree(std::string_view name);

  Root root() const;
  // The path as opened, levels joined by single backslashes.
  const std::string& path() const;

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

// Deletes the key at path with everything below it; kFileNotFound when it
// does not exist, kInvalidParameter for the root itself.
long DeleteTree(Root root, std::string_view path);

}  // namespace platform::registry
