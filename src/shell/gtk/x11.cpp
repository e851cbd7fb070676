// X11 specifics, kept apart: Xlib's macros (Status, None, Bool) clash with the core's names.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

namespace norvix::shell::gtk {

guint32 x11_server_time(GdkWindow* window) {
  if (window != nullptr && GDK_IS_X11_WINDOW(window)) return gdk_x11_get_server_time(window);
  return GDK_CURRENT_TIME;
}

int x11_input_opcode(GdkDisplay* display) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return -1;
  int opcode = 0, event = 0, error = 0;
  if (!XQueryExtension(GDK_DISPLAY_XDISPLAY(display), "XInputExtension", &opcode, &event, &error)) return -1;
  return opcode;
}

void x11_select_raw_motion(GdkDisplay* display, bool on) {
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  unsigned char bits[XIMaskLen(XI_RawMotion)] = {};
  if (on) XISetMask(bits, XI_RawMotion);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  XISelectEvents(x, DefaultRootWindow(x), &mask, 1);
  XFlush(x);
}

bool x11_is_raw_motion(const GdkXEvent* event, int opcode) {
  const auto* e = reinterpret_cast<const XEvent*>(event);
  return e->type == GenericEvent && e->xcookie.extension == opcode && e->xcookie.evtype == XI_RawMotion;
}

}  // namespace norvix::shell::gtk
