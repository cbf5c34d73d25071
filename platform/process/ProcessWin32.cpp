/*
 * Starts programs with CreateProcessW, opens documents through the shell and looks for running
 * programs by file name. IsProcessRunning picks one of two searches by the kind of Windows, and
 * both compare names through SameNameIgnoringCase. Texts arrive as UTF-8 and are converted for
 * each call, and every handle opened here is closed before the function returns.
 */
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "platform/process/CommandLineWords.h"
#include "platform/process/Process.h"
#include "platform/system/SystemFolders.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

std::string BaseName(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  return win32::Utf8FromWide(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  // The invariant locale makes the result independent of the user's language. A failed comparison
  // returns 0, which counts as not equal.
  return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, win32::WideFromUtf8(a).c_str(), -1,
                        win32::WideFromUtf8(b).c_str(), -1) == CSTR_EQUAL;
}

// Windows NT: up to 400 processes, each by its main module's base name.
bool RunningByModules(const std::string& fileName) {
  DWORD ids[400];
  DWORD bytes = 0;
  if (!EnumProcesses(ids, sizeof ids, &bytes)) return false;
  // bytes is how much of the array was filled: 480 bytes are 120 process ids.
  for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[i]);
    // Some processes refuse these access rights; they are passed over and cannot be found this
    // way.
    if (process == nullptr) continue;
    wchar_t name[MAX_PATH] = {};
    // A null module asks for the program's own file rather than one of its DLLs.
    DWORD length = GetModuleBaseNameW(process, nullptr, name, MAX_PATH);
    CloseHandle(process);
    if (length > 0 && SameNameIgnoringCase(win32::Utf8FromWide(name, length), fileName)) return true;
  }
  return false;
}

// Other versions: the process snapshot, by the file part of each path.
bool RunningBySnapshot(const std::string& fileName) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry{};
  // The system checks this size, and Process32FirstW fails if it is not set.
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
    found = SameNameIgnoringCase(BaseName(entry.szExeFile), fileName);
  }
  CloseHandle(snapshot);
  return found;
}

}  // namespace

std::string OwnProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A length equal to the buffer size means the path was cut off, so the loop tries again with
    // twice the room.
    if (length < path.size()) return win32::Utf8FromWide(path.data(), length);
    path.resize(path.size() * 2);
  }
}

bool StartProgram(const std::string& program, const std::string& arguments, const std::string& directory,
                  bool wait, uint32_t* exitCode, std::string& problem) {
  // By convention the first word of a command line is the program itself. Program C:\My
  // App\setup.exe with arguments /s gives "C:\My App\setup.exe" /s, while the arguments are passed
  // on as they stand.
  std::wstring commandLine = win32::WideFromUtf8(QuotedWord(program) + (arguments.empty() ? "" : " " + arguments));
  std::wstring application = win32::WideFromUtf8(program);
  std::wstring folder = win32::WideFromUtf8(directory);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
  // constant text.
  if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    problem = "cannot start " + program + " (system error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // Closing the handles does not end the program. The process handle is kept longer because the
  // wait and the exit code need it.
  CloseHandle(process.hThread);
  if (wait) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    if (exitCode != nullptr) *exitCode = code;
  }
  CloseHandle(process.hProcess);
  return true;
}

bool OpenWithShell(const std::string& target, const std::string& arguments) {
  std::wstring file = win32::WideFromUtf8(target);
  std::wstring parameters = win32::WideFromUtf8(arguments);
  HINSTANCE result = ShellExecuteW(nullptr, L"open", file.c_str(), parameters.empty() ? nullptr : parameters.c_str(),
                                   nullptr, SW_SHOWNORMAL);
  // ShellExecuteW returns no real instance handle: a value above 32 means success, and lower ones
  // are error codes.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

bool IsProcessRunning(const std::string& fileName) {
  return IsWindowsNt() ? RunningByModules(fileName) : RunningBySnapshot(fileName);
}

}  // namespace platform
