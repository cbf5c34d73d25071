/*
 * Holds a profile file in memory as ordered sections of key and value lines, and reads and writes
 * it as text. Load replaces the whole content through Parse, the other methods work on the
 * sections, and nothing reaches the disk until Save. Section and key names are compared without
 * regard to case, and the first match counts. Values are stored as written, quotes included, and
 * only Get and what builds on it remove them.
 */
#include "setup/core/ProfileFile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/file/FilePath.h"
#include "setup/core/ScriptText.h"

namespace snvsetup {

namespace {

std::string_view Unquoted(std::string_view value) {
  // One matching pair is removed, so "'a'" in double quotes becomes 'a' in single ones. The size
  // test keeps a lone quote from counting as both ends.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Lines end in CR LF, LF or CR.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    // CR LF is taken as one break. Without the skip it would add an empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A last line without a break still counts.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

bool ProfileFile::Load(const std::string& path) {
  sections_.clear();
  std::FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) {
    std::error_code error;
    // A file that does not exist loads as an empty profile with success, so a new log can start
    // this way. One that exists but cannot be opened is a failure.
    return !std::filesystem::exists(platform::PathFromUtf8(path), error) && !error;
  }
  std::string bytes;
  char block[4096];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
  // fread returns 0 both at the end and on an error, so ferror has to tell them apart before the
  // file is closed.
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return false;
  Parse(ScriptTextAsUtf8(std::move(bytes)));
  return true;
}

void ProfileFile::Parse(std::string_view text) {
  sections_.clear();
  Section* current = nullptr;  // lines before the first section belong to none
  for (std::string_view raw : SplitLines(text)) {
    std::string_view line = Trim(raw);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      // For "[Files]" the bracket is at 6, so 5 characters from position 1 are taken. Without a
      // closing bracket the rest of the line is the name.
      std::string_view name = Trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      sections_.push_back(Section{std::string(name), {}});
      // push_back may move the sections, so the pointer is taken anew after each one.
      current = &sections_.back();
      continue;
    }
    if (current == nullptr) continue;
    // The first "=" divides the line: "a=b=c" has the key "a" and the value "b=c". Without one,
    // the whole line is the key and the value stays empty.
    size_t equals = line.find('=');
    ProfileLine entry;
    entry.key = std::string(Trim(line.substr(0, equals)));
    if (equals != std::string_view::npos) entry.value = std::string(Trim(line.substr(equals + 1)));
    current->lines.push_back(std::move(entry));
  }
}

// Comments, blank lines and text before the first section are not stored by Parse, so saving a
// loaded file drops them. A line without "=" comes back with one.
std::string ProfileFile::Text() const {
  std::string text;
  for (const Section& section : sections_) {
    if (!text.empty()) text += "\r\n";
    text += "[" + section.name + "]\r\n";
    for (const ProfileLine& line : section.lines) text += line.key + "=" + line.value + "\r\n";
  }
  return text;
}

bool ProfileFile::Save(const std::string& path) const {
  // The text goes to a temporary file beside the target, which is renamed only once complete, so a
  // failed write leaves the old file as it was.
  std::string temporary = path + ".new";
  std::FILE* file = platform::OpenFile(temporary, "wb");
  if (file == nullptr) return false;
  std::string text = Text();
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Buffered data may be written only on closing, so a failure here counts as a failed write.
  if (std::fclose(file) != 0) written = false;
  std::error_code error;
  if (written) std::filesystem::rename(platform::PathFromUtf8(temporary), platform::PathFromUtf8(path), error);
  if (!written || error) {
    std::filesystem::remove(platform::PathFromUtf8(temporary), error);
    return false;
  }
  return true;
}

const ProfileFile::Section* ProfileFile::Find(std::string_view section) const {
  for (const Section& candidate : sections_) {
    if (EqualsIgnoringCase(candidate.name, section)) return &candidate;
  }
  return nullptr;
}

ProfileFile::Section* ProfileFile::Find(std::string_view section) {
  // The cast is allowed because this object is not const here.
  return const_cast<Section*>(static_cast<const ProfileFile*>(this)->Find(section));
}

// The reference holds only until a section is added or removed, as that may move the others.
ProfileFile::Section& ProfileFile::FindOrAdd(std::string_view section) {
  if (Section* found = Find(section)) return *found;
  sections_.push_back(Section{std::string(section), {}});
  return sections_.back();
}

bool ProfileFile::HasSection(std::string_view section) const { return Find(section) != nullptr; }

bool ProfileFile::HasKey(std::string_view section, std::string_view key) const {
  const Section* found = Find(section);
  if (found == nullptr) return false;
  for (const ProfileLine& line : found->lines) {
    if (EqualsIgnoringCase(line.key, key)) return true;
  }
  return false;
}

std::string ProfileFile::Get(std::string_view section, std::string_view key, std::string_view fallback) const {
  if (const Section* found = Find(section)) {
    for (const ProfileLine& line : found->lines) {
      // A key with an empty value returns the empty text, not the fallback.
      if (EqualsIgnoringCase(line.key, key)) return std::string(Unquoted(line.value));
    }
  }
  return std::string(fallback);
}

long ProfileFile::GetNumber(std::string_view section, std::string_view key, long fallback) const {
  // The fallback is for a missing key only. A key that is present goes through LeadingNumber
  // whatever its value.
  if (!HasKey(section, key)) return fallback;
  return LeadingNumber(Get(section, key));
}

std::vector<ProfileLine> ProfileFile::Lines(std::string_view section) const {
  const Section* found = Find(section);
  // The lines are copied with their quotes and with repeated keys, unlike what Get returns.
  return found != nullptr ? found->lines : std::vector<ProfileLine>{};
}

std::vector<std::string> ProfileFile::SectionNames() const {
  std::vector<std::string> names;
  for (const Section& section : sections_) names.push_back(section.name);
  return names;
}

void ProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  Section& target = FindOrAdd(section);
  for (ProfileLine& line : target.lines) {
    // An existing line keeps its place and the spelling of its key. Later lines with the same key
    // stay unchanged.
    if (EqualsIgnoringCase(line.key, key)) {
      line.value = std::string(value);
      return;
    }
  }
  target.lines.push_back(ProfileLine{std::string(key), std::string(value)});
}

void ProfileFile::Remove(std::string_view section, std::string_view key) {
  Section* found = Find(section);
  if (found == nullptr) return;
  for (auto line = found->lines.begin(); line != found->lines.end(); ++line) {
    if (EqualsIgnoringCase(line->key, key)) {
      // Only the first match goes, so a repeated key would then show its next value. Returning at
      // once also avoids using the iterator that erase made invalid.
      found->lines.erase(line);
      return;
    }
  }
}

void ProfileFile::RemoveSection(std::string_view section) {
  for (auto candidate = sections_.begin(); candidate != sections_.end(); ++candidate) {
    if (EqualsIgnoringCase(candidate->name, section)) {
      // If another section has the same name, it becomes the one that Find returns.
      sections_.erase(candidate);
      return;
    }
  }
}

void ProfileFile::SetLines(std::string_view section, const std::vector<ProfileLine>& lines) {
  // All earlier lines of the section are replaced, and a missing section is created even for an
  // empty list.
  FindOrAdd(section).lines = lines;
}

}  // namespace snvsetup
