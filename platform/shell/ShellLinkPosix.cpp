/*
 * Builds the whole desktop entry in memory, escaping each value, and then writes it in one go. The
 * entry's displayed name comes from the link's file name, since ShellLinkFields has no name of its
 * own.
 */
#include <cstdio>
#include <string>

#include "platform/file/FilePath.h"
#include "platform/shell/ShellLink.h"

namespace platform {

namespace {

// Desktop entry values escape backslashes and line breaks.
std::string EntryValue(const std::string& text) {
  std::string value;
  for (char c : text) {
    if (c == '\\') {
      value += "\\\\";
    } else if (c == '\n') {
      value += "\\n";
    } else {
      value += c;
    }
  }
  return value;
}

// Drops the directory and the last extension only: "/menu/Reader 2.1.desktop" gives "Reader 2.1".
std::string FileStem(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

const char* ShellLinkExtension() { return ".desktop"; }

bool CreateShellLink(const std::string& path, const ShellLinkFields& fields, std::string& problem) {
  std::string text = "[Desktop Entry]\nType=Application\nName=" + EntryValue(FileStem(path)) + "\n";
  std::string exec = "\"" + fields.target + "\"";
  if (!fields.arguments.empty()) exec += " " + fields.arguments;
  // Escaped after the command is put together, so backslashes in both target and arguments are
  // doubled.
  text += "Exec=" + EntryValue(exec) + "\n";
  if (!fields.workingDirectory.empty()) text += "Path=" + EntryValue(fields.workingDirectory) + "\n";
  if (!fields.iconPath.empty()) text += "Icon=" + EntryValue(fields.iconPath) + "\n";
  std::FILE* file = OpenFile(path, "wb");
  if (file == nullptr) {
    problem = "cannot create " + path;
    return false;
  }
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fwrite may only have filled the buffer; a full disk can first show when fclose flushes it. The
  // file is closed even after a short write.
  if (std::fclose(file) != 0) written = false;
  if (!written) problem = "cannot write " + path;
  return written;
}

// There is no COM to start here, so initialised_ stays false.
ComApartment::ComApartment() = default;
ComApartment::~ComApartment() = default;

}  // namespace platform
