#pragma once

#include <cstdio>
#include <string>

// Writing a file by replacing it: the new content goes into a file of its
// own in the same folder, which then takes the old file's place in one step,
// so that a reader never sees half of it and a failure leaves the old file
// as it was. Names are UTF-8.

namespace platform {

// A new, empty file next to `target` whose name begins with the target's,
// open for writing in binary mode; it is readable and writable as a new file
// of the user's would be. nullptr on failure, with the system's reason in
// `problem`.
std::FILE* CreateSiblingFile(const std::string& target, std::string& createdPath, std::string& problem);

// Puts the file `from` in the place of `to` in one step, replacing what is
// there; false with the system's reason in `problem`.
bool MoveFileOver(const std::string& from, const std::string& to, std::string& problem);

// Removes a file, or an empty folder; may be called from a signal handler.
void RemoveAtOnce(const char* path, bool isFolder);

}  // namespace platform
