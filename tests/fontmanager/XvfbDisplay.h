#pragma once

#include <gdk/gdk.h>

#include <functional>
#include <string>

// A private X server (Xvfb) for the dialog tests: started before the first
// test of the program, its display in $DISPLAY, GTK opened on it.

namespace fontmanager {

// Runs GTK's pending events until done() holds; false when it still does
// not after a generous while (the machine may be slow, never the test).
bool PumpUntil(const std::function<bool()>& done);

// A left click at (x, y) of a GDK window, through the X server's test
// extension: the pointer moves there, the button goes down and up, and the
// program sees what a user's click gives it.
void ClickAt(GdkWindow* window, int x, int y);

// A key (a GDK key value) pressed and released on the window with the
// keyboard focus, through the same extension.
void PressKey(unsigned int keyval);

// The whole screen as a PNG in the build folder; returns its path.
std::string SaveScreenshot(const std::string& name);

}  // namespace fontmanager
