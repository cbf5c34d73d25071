#pragma once

#include <string>

// The places an installer writes to besides its destinations. Elsewhere
// than on Windows they are folders of the user's own: the "Windows
// directory" is $SONVEL_WINDOWS_DIR, else $XDG_DATA_HOME/sonvel/windows
// (~/.local/share/sonvel/windows), and the "system directory" its folder
// "system".

namespace platform {

std::string WindowsDirectory();
std::string SystemDirectory();
// The user's folder for temporary files, with a trailing separator.
std::string TemporaryDirectory();
// The program menu's folder, the user's own or (common) all users'; used
// where the registry's "Shell Folders" do not name it. Elsewhere than on
// Windows the user's applications folder ($XDG_DATA_HOME/applications).
std::string ProgramsFolder(bool common);
// Windows NT and its successors; false on Windows 9x and elsewhere.
bool IsWindowsNt();

}  // namespace platform
