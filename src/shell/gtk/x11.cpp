// X11 specifics, kept apart: Xlib's macros (Status, None, Bool) clash with the core's names.
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

namespace norvix::shell::gtk {

guint32 x11_server_time(GdkWindow* window) {
  if (window != nullptr && GDK_IS_X11_WINDOW(window)) return gdk_x11_get_server_time(window);
  return GDK_CURRENT_TIME;
}

}  // namespace norvix::shell::gtk
