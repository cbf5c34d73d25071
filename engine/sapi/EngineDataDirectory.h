#pragma once

#include <string>

// Where the engine finds its speech fonts: the registry value EnginePath of
// "SOFTWARE\Tervane\Sonvel\SAPI 5", the current user's before the machine's;
// without one, the voices folder of the build tree for a library that runs
// from it (only builds made to run there know their tree), else the
// "voices" folder beside the library, else the library's own folder, where
// the installer puts the fonts.

namespace snv {

class EngineDataDirectory {
 public:
  static constexpr const char* KeyPath = "SOFTWARE\\Tervane\\Sonvel\\SAPI 5";
  static constexpr const char* ValueName = "EnginePath";
  // The buffer the value is read into, in bytes with the terminating zero.
  static constexpr unsigned BufferSize = 256;

  // Empty when neither root holds the value.
  static std::string FromRegistry();
  // The built-in default for a library at `libraryPath` (empty: unknown).
  static std::string Default(const std::string& libraryPath);
  // The same for a build whose tree and voices folder are given (empty: a
  // build that does not run from its tree).
  static std::string Default(const std::string& libraryPath, const std::string& buildTree,
                             const std::string& buildVoices);
  static std::string Find(const std::string& libraryPath);
};

}  // namespace snv
