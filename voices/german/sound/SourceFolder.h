#pragma once

#include <map>
#include <string>

// Writes a source with the files beside it (a pool source and its WAV files
// and mark lists) as one folder: into a temporary folder first, which then
// replaces the folder whole, so that no half-written folder is left.

namespace german {

void WriteSourceFolder(const std::string& folder, const std::string& sourceName, const std::string& source,
                       const std::map<std::string, std::string>& files);

// Writes a text file through a temporary file and a rename.
void WriteTextFile(const std::string& path, const std::string& text);

}  // namespace german
