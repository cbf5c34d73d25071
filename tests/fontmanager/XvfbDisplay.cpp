/*
 * Gives the dialog tests their X display and the means to act on it. A global test environment
 * forks Xvfb, reads the display number it chose from a pipe, sets DISPLAY and opens GTK there, and
 * ends the server after the last test. The functions below rest on that connection. Clicks and
 * keys are merely sent to the server, so a PumpUntil has to follow before GTK handles them.
 */
#include "tests/fontmanager/XvfbDisplay.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace fontmanager {

namespace {

// 2000 rounds of 10 ms make at least 20 seconds of waiting, plus the time spent on events.
constexpr int PumpRounds = 2000;  // of 10 ms each

class XvfbEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    server_ = fork();
    if (server_ == 0) {
      close(pipeEnds[0]);
      // The write end stays open across exec, and Xvfb writes its display number and a newline to
      // it.
      std::string fd = std::to_string(pipeEnds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    // Without this the read below would never see the end of the pipe if Xvfb failed to start, and
    // would block.
    close(pipeEnds[1]);
    std::string number;
    char c;
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeEnds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start (is the xvfb package installed?)";
    // Must come before gtk_init_check, which reads it; programs started by the tests inherit it.
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);  // no session bus for the accessibility bridge here
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "GTK cannot open the display :" << number;
  }

  void TearDown() override {
    // Still -1 when no server was forked, and kill with -1 would signal every process it may
    // reach.
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }

 private:
  pid_t server_ = -1;
};

// Registered during static initialisation, before the tests are run. GoogleTest owns the object
// and deletes it.
const ::testing::Environment* const xvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

}  // namespace

bool PumpUntil(const std::function<bool()>& done) {
  for (int round = 0; round < PumpRounds; ++round) {
    // Waits until the server has handled the requests sent so far, so that the events they caused
    // can be taken in this round.
    gdk_display_sync(gdk_display_get_default());
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    if (done()) return true;
    g_usleep(10000);
  }
  return false;
}

void ClickAt(GdkWindow* window, int x, int y) {
  int left = 0, top = 0;
  // The test extension wants screen coordinates: with the window at (100, 50), a click at (10, 5)
  // goes to (110, 55).
  gdk_window_get_origin(window, &left, &top);
  Display* display = gdk_x11_display_get_xdisplay(gdk_window_get_display(window));
  XTestFakeMotionEvent(display, -1, left + x, top + y, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
}

void PressKey(unsigned int keyval) {
  Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  KeyCode code = XKeysymToKeycode(display, keyval);  // GDK's key values are X key symbols
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XFlush(display);
}

std::string SaveScreenshot(const std::string& name) {
  std::string path = std::string(SONVEL_SCREENSHOT_DIR) + "/" + name + ".png";
  // GTK paints on its frame clock: give it a few rounds to show the last change.
  int rounds = 0;
  // 20 rounds of 10 ms, about 200 ms; the condition just counts.
  PumpUntil([&] { return ++rounds == 20; });
  GdkWindow* root = gdk_get_default_root_window();
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
  EXPECT_NE(shot, nullptr);
  // EXPECT does not stop the function, and ASSERT cannot be used in one that returns a value.
  if (shot == nullptr) return {};
  EXPECT_TRUE(gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr)) << path;
  g_object_unref(shot);
  std::cout << "screenshot: " << path << std::endl;
  return path;
}

}  // namespace fontmanager
