// SnvSetup for Windows: the installer, the uninstaller in the Windows
// directory and the installer packer in one program.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/win32/WideText.h"
#include "setup/core/CommandLine.h"
#include "setup/core/SetupProgram.h"
#include "setup/core/SetupSystem.h"
#include "setup/windows/DialogUi.h"

namespace {

constexpr wchar_t kWindowClass[] = L"SnvSetup Window Class";
constexpr wchar_t kWindowTitle[] = L"SnvSetup";

// The hidden main window that owns the dialogs.
HWND CreateMainWindow(HINSTANCE instance) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);
  return CreateWindowW(kWindowClass, kWindowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
}

// The switches after the program's name, as UTF-8 words.
std::vector<std::string> Arguments() {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; words != nullptr && i < count; ++i) arguments.push_back(platform::win32::Utf8FromWide(words[i], wcslen(words[i])));
  if (words != nullptr) LocalFree(words);
  return arguments;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  HWND window = CreateMainWindow(instance);
  InitCommonControls();
  snvsetup::CommandLine line = snvsetup::ParseCommandLine(Arguments());
  snvsetup::SetupSystem system;
  snvsetup::DialogUi ui(instance, window);
  int result = snvsetup::RunSetup(line, system, ui);
  if (window != nullptr) DestroyWindow(window);
  return result;
}
