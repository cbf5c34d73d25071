// FontManager.exe: registers the speech fonts of the engine's data
// directory as SAPI voices. "/s" registers every known font without a
// window, "/s /u" removes this product's voices, and anything else opens
// the dialog. A second start brings the first one's window to the front.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <string>

#include "fontmanager/core/CommandLine.h"
#include "fontmanager/core/Registration.h"
#include "fontmanager/core/SilentRun.h"
#include "fontmanager/win32/FontManagerDialog.h"
#include "platform/win32/WideText.h"
#include "platform/window/TopLevelWindow.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
  if (platform::window::BringToFront("FontManager")) return 0;
  fontmanager::RunMode mode = fontmanager::ModeFromCommandLine(platform::win32::Utf8FromWide(commandLine));
  // A silent run has no console to tell: its exit code says whether all went well.
  if (mode != fontmanager::RunMode::Dialog) return fontmanager::RunSilently(mode).empty() ? 0 : 1;

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  fontmanager::FontManagerDialog dialog;
  dialog.Run(instance);
  if (!dialog.Applied()) return 0;
  return fontmanager::DescribeProblems(*dialog.Applied()).empty() ? 0 : 1;
}
