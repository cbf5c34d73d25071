// x_screenshot <file.png>: the whole screen of $DISPLAY as a PNG, for the
// logs of the dialog tests (the GTK dialog's and the Win32 one's under Wine).
#include <gdk/gdk.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: x_screenshot <file.png>\n");
    return 2;
  }
  if (!gdk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "x_screenshot: cannot open the display\n");
    return 1;
  }
  GdkWindow* root = gdk_get_default_root_window();
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
  GError* error = nullptr;
  if (shot == nullptr || !gdk_pixbuf_save(shot, argv[1], "png", &error, nullptr)) {
    std::fprintf(stderr, "x_screenshot: %s: %s\n", argv[1], error != nullptr ? error->message : "no picture");
    return 1;
  }
  g_object_unref(shot);
  return 0;
}
