/*
 * Finds a window by its title, restores it if minimized and asks Windows to bring it forward.
 */
#include <windows.h>

#include "platform/win32/WideText.h"
#include "platform/window/TopLevelWindow.h"

namespace platform::window {

bool BringToFront(const std::string& title) {
  HWND window = FindWindowW(nullptr, win32::WideFromUtf8(title).c_str());
  if (window == nullptr) return false;
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  SetForegroundWindow(window);
  // Windows may decline the foreground request; true means only that a window was found.
  return true;
}

}  // namespace platform::window
