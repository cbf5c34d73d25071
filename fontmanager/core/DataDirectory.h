#pragma once

#include <string>

// The folder whose speech fonts the font manager lists: EnginePath of
// "Software\Tervane\Sonvel\SAPI 5" under HKEY_CURRENT_USER, or, when the
// current user has no such key, under HKEY_LOCAL_MACHINE.

namespace fontmanager {

// Ends in a separator ('\' on Windows, '/' elsewhere, added when missing).
// Empty when the key cannot be opened or EnginePath is missing, empty or
// not a string: then there are no fonts.
std::string FontDataDirectory();

// The folder with one trailing separator of the system's.
std::string WithTrailingSeparator(const std::string& directory);

}  // namespace fontmanager
