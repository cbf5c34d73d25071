/*
 * Runs the programs and library exports that a script names. Both functions start a program or
 * load a library and call one export in it, but they differ in how they treat trouble: RunHook
 * answers -1 when something cannot be run, while CallFileEntry reports it as Skipped.
 */
#include "setup/core/ExternalCalls.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/file/FilePath.h"
#include "platform/library/ExportCall.h"
#include "platform/library/SharedLibrary.h"
#include "setup/core/ScriptText.h"
#include "setup/core/SetupPaths.h"
#include "setup/core/SetupSystem.h"

namespace snvsetup {

namespace fs = std::filesystem;

long RunHook(const std::string& value, const std::string& sourceDirectory, SetupSystem& system) {
  std::vector<std::string> fields = SplitFields(value);
  // An empty value means that no hook was asked for, which is success.
  if (fields.empty() || fields[0].empty()) return 0;
  if (EqualsIgnoringCase(fields[0], "EXE")) {
    if (fields.size() < 2 || fields[1].empty()) return -1;
    std::string problem;
    uint32_t exitCode = 0;
    std::string program = JoinPath(sourceDirectory, NativePath(fields[1]));
    std::string arguments = fields.size() > 2 ? fields[2] : std::string();
    // The result rests on StartProgram's answer alone; the exit code does not enter into it.
    return system.StartProgram(program, arguments, sourceDirectory, true, &exitCode, problem) ? 0 : -1;
  }
  if (fields.size() < 2 || fields[1].empty()) return -1;
  platform::SharedLibrary library;
  std::string problem;
  if (!library.Open(JoinPath(sourceDirectory, NativePath(fields[0])), problem)) return -1;
  void* function = library.Symbol(fields[1].c_str());
  if (function == nullptr) return -1;
  ScopedCurrentDirectory here(sourceDirectory);
  // The result is taken before the locals are destroyed, so the library object lives through the
  // call.
  return platform::CallExportWithText(function, fields.size() > 2 ? fields[2].c_str() : nullptr);
}

CallResult CallFileEntry(const std::string& path, const std::string& entry, SetupSystem& system) {
  if (entry.empty() || !FileExists(path)) return CallResult::Skipped;
  std::string directory = DirectoryOf(path);
  if (EndsWithIgnoringCase(path, ".exe")) {
    std::string problem;
    uint32_t exitCode = 0;
    bool ran = system.StartProgram(path, entry, directory, true, &exitCode, problem);
    return ran ? CallResult::Done : CallResult::Skipped;
  }
  // Set before the library is opened, so loading happens in the file's directory too. Locals are
  // destroyed in reverse order, so the library object goes before the directory is put back.
  ScopedCurrentDirectory here(directory);
  platform::SharedLibrary library;
  std::string problem;
  if (!library.Open(path, problem)) return CallResult::Skipped;
  void* function = library.Symbol(entry.c_str());
  if (function == nullptr) return CallResult::Skipped;
  // Zero and positive results are successes, as with COM's HRESULT, where S_FALSE is 1.
  return platform::CallExport(function) < 0 ? CallResult::Failed : CallResult::Done;
}

}  // namespace snvsetup
