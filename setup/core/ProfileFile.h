#pragma once

#include <string>
#include <string_view>
#include <vector>

// An INI-style file read and written by the rules of Windows' profile
// functions (GetPrivateProfileString and its kin): sections in square
// brackets, key=value lines; section and key names compare without regard
// to case; names and values are trimmed of blanks; the first of two
// sections or keys of the same name counts; a value in matching quotes
// loses them when read by key; lines starting with ';' are comments.
// Setup scripts, their logs and "Boot.inf" are such files.

namespace snvsetup {

struct ProfileLine {
  std::string key;
  std::string value;  // as written, trimmed, quotes kept
};

class ProfileFile {
 public:
  // Reads the file; a missing file is an empty one (as the profile
  // functions see it). False when it exists but cannot be read.
  bool Load(const std::string& path);
  void Parse(std::string_view text);
  // Writes the whole file through a temporary file that replaces it, so a
  // failed write leaves the old one. False on failure.
  bool Save(const std::string& path) const;
  std::string Text() const;

  bool HasSection(std::string_view section) const;
  bool HasKey(std::string_view section, std::string_view key) const;
  // GetPrivateProfileString: the value, unquoted; fallback when missing.
  std::string Get(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
  // GetPrivateProfileInt.
  long GetNumber(std::string_view section, std::string_view key, long fallback) const;
  // GetPrivateProfileSection: the lines of the section in order.
  std::vector<ProfileLine> Lines(std::string_view section) const;
  std::vector<std::string> SectionNames() const;

  // WritePrivateProfileString: replaces the key's value or appends the key
  // to the section, which is appended to the file when missing.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  void Remove(std::string_view section, std::string_view key);
  void RemoveSection(std::string_view section);
  // Replaces the section's lines (creating it when missing).
  void SetLines(std::string_view section, const std::vector<ProfileLine>& lines);

 private:
  struct Section {
    std::string name;
    std::vector<ProfileLine> lines;
  };
  const Section* Find(std::string_view section) const;
  Section* Find(std::string_view section);
  Section& FindOrAdd(std::string_view section);

  std::vector<Section> sections_;
};

}  // namespace snvsetup
