#pragma once

#include <string>

// The module's configuration file (sonvel.conf), in speech-dispatcher's
// style: one option a line, its value after blanks, maybe in quotes; "#"
// starts a comment. Options of other modules are passed over.
//   SonvelEngine "/usr/lib/sonvel/libSonvelSAPI.so"   the engine library

namespace sonvel::module {

struct ModuleConfig {
  std::string engineLibrary;  // "" finds the engine as the sonvel host does
};

// Throws std::runtime_error naming the file and line of a bad value.
ModuleConfig ReadModuleConfig(const std::string& path, std::string& warning);

}  // namespace sonvel::module
