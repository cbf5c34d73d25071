/*
 * Searches the X window tree for a viewable window with the given title and asks for its
 * activation. BringToFront opens a connection for this one search, FindTitled walks down from the
 * root and Activate sends the requests. Meanwhile IgnoreError replaces the error handler of the
 * whole process, because Xlib's default one ends the program on an error such as a window that has
 * just vanished.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/window/TopLevelWindow.h"

namespace platform::window {

namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

// A window can vanish while we look at it; its errors are no concern here.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The limit of 1024 counts 32-bit units, so at most 4096 bytes are read. A property of another
// type comes back with a count of 0, and so as empty text.
std::string PropertyText(Display* display, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &count, &after,
                         &data) != Success ||
      data == nullptr) {
    return {};
  }
  std::string text = format == 8 ? std::string(reinterpret_cast<char*>(data), count) : std::string();
  XFree(data);
  return text;
}

bool HasTitle(Display* display, Window window, const std::string& title) {
  // False makes the server create an atom it does not know yet, so both lookups give a usable
  // atom.
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  return PropertyText(display, window, netName, utf8) == title ||
         PropertyText(display, window, XA_WM_NAME, XA_STRING) == title;
}

bool IsShown(Display* display, Window window) {
  XWindowAttributes attributes;
  // IsViewable requires the ancestors to be mapped too, so a window inside a hidden frame is
  // passed over.
  return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// Top-level windows are the root's children, or, under a window manager,
// the children of its frames.
Window FindTitled(Display* display, Window parent, const std::string& title, int depth) {
  Window root = 0, parentOfParent = 0, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) == 0) return 0;
  Window found = 0;
  // XQueryTree lists children from bottom to top, hence the walk from the end.
  for (unsigned int i = count; found == 0 && i > 0; --i) {  // topmost first
    Window child = children[i - 1];
    if (HasTitle(display, child, title) && IsShown(display, child)) {
      found = child;
    } else if (depth > 0) {
      // BringToFront starts with depth 1: the root's children and their children are searched,
      // nothing deeper.
      found = FindTitled(display, child, title, depth - 1);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

void Activate(Display* display, Window window) {
  Window root = DefaultRootWindow(display);
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // from a pager: the request of a user
  event.xclient.data.l[1] = CurrentTime;
  // Sent to the root with these masks, the message reaches the window manager, which listens there
  // for them.
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  // Without a window manager nobody answers that: raise and focus directly.
  XRaiseWindow(display, window);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
}

}  // namespace

bool BringToFront(const std::string& title) {
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) return false;
  XErrorHandler previous = XSetErrorHandler(IgnoreError);
  Window window = FindTitled(display.get(), DefaultRootWindow(display.get()), title, 1);
  if (window != 0) Activate(display.get(), window);
  // X errors arrive late. This waits until the server has handled the requests, so that their
  // errors meet IgnoreError and not the handler restored next.
  XSync(display.get(), False);
  XSetErrorHandler(previous);
  return window != 0;
}

}  // namespace platform::window
