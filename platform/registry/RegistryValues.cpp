/*
 * Converts between a value's raw bytes and C++ strings or integers, checking the stored type on
 * every read; the buffer form of QueryString goes through the string form and so shares its
 * checks.
 */
#include <cstring>
#include <string>
#include <utility>

#include "platform/registry/RegTree.h"
#include "platform/registry/Registry.h"

// The typed values, the same on every system: strings and DWORDs over the
// raw QueryValue and SetValue of the system's registry.

namespace platform::registry {

long Key::QueryString(std::string_view name, std::string& value) const {
  uint32_t type = 0;
  std::string bytes;
  if (long result = QueryValue(name, type, bytes); result != kSuccess) return result;
  // An expandable string comes back as stored, with references such as %PATH% not replaced.
  if (type != kTypeString && type != kTypeExpandString) return kUnsupportedType;
  while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  value = std::move(bytes);
  return kSuccess;
}

long Key::QueryString(std::string_view name, char* buffer, uint32_t* size) const {
  if (size == nullptr) return kInvalidParameter;
  std::string value;
  if (long result = QueryString(name, value); result != kSuccess) return result;
  // The count includes the terminating zero: "abc" needs 4.
  uint32_t needed = static_cast<uint32_t>(value.size() + 1);
  uint32_t available = *size;
  *size = needed;
  // A null buffer is a size query and succeeds whatever size came in.
  if (buffer == nullptr) return kSuccess;
  if (available < needed) return kMoreData;
  std::memcpy(buffer, value.c_str(), needed);
  return kSuccess;
}

long Key::QueryDword(std::string_view name, uint32_t& value) const {
  uint32_t type = 0;
  std::string bytes;
  if (long result = QueryValue(name, type, bytes); result != kSuccess) return result;
  // A DWORD whose data isn't exactly four bytes also counts as another type.
  if (type != kTypeDword || !DwordFromBytes(bytes, value)) return kUnsupportedType;
  return kSuccess;
}

long Key::SetString(std::string_view name, std::string_view value) { return SetValue(name, kTypeString, value); }

long Key::SetDword(std::string_view name, uint32_t value) { return SetValue(name, kTypeDword, DwordBytes(value)); }

}  // namespace platform::registry
