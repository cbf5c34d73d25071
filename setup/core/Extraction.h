#pragma once

#include <string>
#include <vector>

#include "setup/core/Archive.h"

// Unpacking an installer's archive into a fresh temporary directory, and
// removing what was unpacked afterwards.

namespace snvsetup {

// The name of the counter's directory: the temporary path followed by
// "~STP" and four digits.
std::string TemporaryDirectoryName(const std::string& temporaryPath, int counter);

// Creates the first directory of the counters 0 to 9999 that did not exist,
// with its missing parents; the name comes back with a trailing separator.
// An existing directory is never taken. False when none can be created.
bool CreateTemporaryDirectory(const std::string& temporaryPath, std::string& directory, std::string& problem);

// Extracts every entry of the installer's archive into the directory
// (replacing files of the same name); the names written are added to
// `written` as they are written. False, with what went wrong, on the first
// failure: an unreadable, damaged or unsafe entry, or a failed write.
bool ExtractArchive(const std::string& installerPath, const std::string& directory,
                    std::vector<std::string>& written, std::string& problem, ArchiveLimits limits = {});

// Deletes the listed files of the directory, and the directory when that
// leaves it empty. False when something stays behind.
bool RemoveExtractedFiles(const std::string& directory, const std::vector<std::string>& written);

}  // namespace snvsetup
