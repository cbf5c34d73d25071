#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One registry root held in memory, read from and written to the ".reg" text
// form ("REGEDIT4" or "Windows Registry Editor Version 5.00", UTF-8):
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\SOFTWARE\Tervane]
//   @="default value"
//   "Name"="text with \\ and \""
//   "Count"=dword:0000002a
//   "Blob"=hex:01,02,03
//   "Other"=hex(7):41,00,00
//
// Long hex data continues on the next line after a trailing backslash.
// Text that a quoted string cannot carry (line breaks, control characters)
// is written as hex(1) with its UTF-8 bytes. Values of other types keep
// their bytes exactly.

namespace platform::registry {

// Whether two names are equal without regard to case (ASCII and the Latin-1
// letters, as UTF-8).
bool NamesEqual(std::string_view a, std::string_view b);
// Orders names as NamesEqual sees them.
bool NameLess(std::string_view a, std::string_view b);

struct RegValue {
  std::string name;  // empty: the default value
  uint32_t type = 0;
  std::string bytes;  // a string's UTF-8 text without its terminating zero
};

struct RegNode {
  std::string name;
  std::vector<std::unique_ptr<RegNode>> children;
  std::vector<RegValue> values;

  RegNode* FindChild(std::string_view childName) const;
  RegNode& ChildOrCreate(std::string_view childName);
  const RegValue* FindValue(std::string_view valueName) const;
  void SetValue(std::string_view valueName, uint32_t type, std::string_view bytes);
  bool RemoveValue(std::string_view valueName);
  bool RemoveChild(std::string_view childName);
  // Children in the order of their names.
  std::vector<const RegNode*> SortedChildren() const;
};

class RegTree {
 public:
  explicit RegTree(std::string rootName);

  // Reads the text form; false (and problem says where) when the text is
  // not a registry file of this root.
  bool Parse(std::string_view text, std::string& problem);
  std::string Write() const;

  RegNode& root() { return root_; }
  const RegNode& root() const { return root_; }
  // The node at the levels, or nullptr.
  RegNode* Find(const std::vector<std::string>& levels) const;
  RegNode& FindOrCreate(const std::vector<std::string>& levels);
  bool Remove(const std::vector<std::string>& levels);

 private:
  bool ParseKeyLine(std::string_view line, RegNode*& current, std::string& problem);
  bool ParseValueLine(std::string_view line, RegNode& current, std::string& problem);

  std::string rootName_;
  bool versionFive_ = false;
  RegNode root_;
};

// A DWORD value's four little-endian bytes, and back (false unless there
// are exactly four).
std::string DwordBytes(uint32_t value);
bool DwordFromBytes(std::string_view bytes, uint32_t& value);

// Splits a backslash path into its levels, dropping empty ones.
std::vector<std::string> SplitPath(std::string_view path);

}  // namespace platform::registry
