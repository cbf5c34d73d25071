#pragma once

#include <string>

// Program-menu entries. On Windows a shell link (".lnk") made through the
// shell's COM objects; elsewhere a desktop entry (".desktop") with the same
// fields. COM must be initialised on the calling thread (ComApartment).

namespace platform {

struct ShellLinkFields {
  std::string target;
  std::string arguments;
  std::string workingDirectory;
  std::string iconPath;
  int iconIndex = 0;
  int showCommand = 5;  // SW_SHOW
};

// ".lnk" on Windows, ".desktop" elsewhere.
const char* ShellLinkExtension();

// Writes the link file at `path` (which ends in ShellLinkExtension()).
// Empty fields are left unset. False, with the reason, when it cannot.
bool CreateShellLink(const std::string& path, const ShellLinkFields& fields, std::string& problem);

// COM initialised for this thread while the object lives (a no-op where
// the shell needs no COM).
class ComApartment {
 public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  [[maybe_unused]] bool initialised_ = false;
};

}  // namespace platform
