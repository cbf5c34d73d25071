#pragma once

#include <string>

// Top-level windows of the user's session, found by their title: how a
// program that allows one instance finds the one already running.

namespace platform::window {

// When a top-level window with exactly this title (UTF-8) is shown, brings
// it to the foreground and returns true. False without one, and where there
// is no window system to ask (no display).
bool BringToFront(const std::string& title);

}  // namespace platform::window
