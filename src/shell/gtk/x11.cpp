// X11 specifics, kept apart: Xlib's macros (Status, None, Bool) clash with the core's names.
#include <X11/Xatom.h>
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

// Where the keyboard focus was before the dock took it. With a window manager its active window
// says so; without one, the X input focus moves only when a client sets it, and we hear of it
// through focus events on the other clients' top-level windows.
namespace {

struct FocusMemory {
  GdkDisplay* display = nullptr;
  Display* x = nullptr;
  Window root = 0;
  Atom net_active = 0;
  bool root_had_substructure = false;
  Window last_foreign = 0;  // the last window outside ours that had the focus
};

FocusMemory focus;

bool window_manager_tracks_activity() {
  return gdk_x11_screen_supports_net_wm_hint(gdk_display_get_default_screen(focus.display),
                                             gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW")) != FALSE;
}

// Ours when it or a window holding it is one of GDK's (a window manager's frame around ours is not).
bool is_ours(Window w) {
  bool ours = false;
  gdk_x11_display_error_trap_push(focus.display);
  for (int guard = 0; guard < 64 && w != 0 && w != focus.root; ++guard) {
    if (gdk_x11_window_lookup_for_display(focus.display, w) != nullptr) {
      ours = true;
      break;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(focus.x, w, &root, &parent, &children, &count) == 0) break;
    if (children != nullptr) XFree(children);
    w = parent;
  }
  gdk_x11_display_error_trap_pop_ignored(focus.display);
  return ours;
}

void note(Window w) {
  if (w > PointerRoot && !is_ours(w)) focus.last_foreign = w;
}

void note_input_focus() {
  Window w = 0;
  int revert = 0;
  XGetInputFocus(focus.x, &w, &revert);
  note(w);
}

Window active_window() {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  Window w = 0;
  gdk_x11_display_error_trap_push(focus.display);
  if (XGetWindowProperty(focus.x, focus.root, focus.net_active, 0, 1, False, XA_WINDOW, &type, &format, &items, &after,
                         &data) == Success &&
      data != nullptr) {
    if (type == XA_WINDOW && format == 32 && items == 1) w = static_cast<Window>(*reinterpret_cast<long*>(data));
    XFree(data);
  }
  gdk_x11_display_error_trap_pop_ignored(focus.display);
  return w;
}

// Focus events of a window another client made; ours come to us anyway.
void watch_focus_of(Window w) {
  if (gdk_x11_window_lookup_for_display(focus.display, w) != nullptr) return;
  gdk_x11_display_error_trap_push(focus.display);
  XSelectInput(focus.x, w, FocusChangeMask);
  gdk_x11_display_error_trap_pop_ignored(focus.display);
}

// The window a structure report is about, when `e` is one; 0 otherwise.
Window structure_subject(const XEvent* e) {
  switch (e->type) {
    case CreateNotify:
      return e->xcreatewindow.window;
    case DestroyNotify:
      return e->xdestroywindow.window;
    case MapNotify:
      return e->xmap.window;
    case UnmapNotify:
      return e->xunmap.window;
    case ConfigureNotify:
      return e->xconfigure.window;
    case ReparentNotify:
      return e->xreparent.window;
    case GravityNotify:
      return e->xgravity.window;
    case CirculateNotify:
      return e->xcirculate.window;
    default:
      return 0;
  }
}

GdkFilterReturn on_x_event(GdkXEvent* raw, GdkEvent*, gpointer) {
  auto* e = static_cast<XEvent*>(raw);
  if (e->type == PropertyNotify) {
    if (e->xproperty.window == focus.root && e->xproperty.atom == focus.net_active) note(active_window());
  } else if (e->type == FocusIn || e->type == FocusOut) {
    const int detail = e->xfocus.detail;
    // The window named in the report, not the focus now: this report may be read late, after the
    // focus has already moved on to the dock.
    if (e->type == FocusIn && detail != NotifyPointer && detail != NotifyPointerRoot && detail != NotifyDetailNone &&
        detail != NotifyInferior && !window_manager_tracks_activity()) {
      note(e->xfocus.window);
    }
    // Reports on the other clients' windows are for us alone, not for the toolkit.
    if (gdk_x11_window_lookup_for_display(focus.display, e->xfocus.window) == nullptr) return GDK_FILTER_REMOVE;
  } else if (const Window subject = structure_subject(e); subject != 0 && e->xany.window == focus.root) {
    if (e->type == CreateNotify) watch_focus_of(subject);
    // Reports about the root's children that only we asked for stay with us.
    if (!focus.root_had_substructure && subject != focus.root) return GDK_FILTER_REMOVE;
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace

void x11_track_focus() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display) || focus.display != nullptr) return;
  focus.display = display;
  focus.x = GDK_DISPLAY_XDISPLAY(display);
  focus.root = DefaultRootWindow(focus.x);
  focus.net_active = XInternAtom(focus.x, "_NET_ACTIVE_WINDOW", False);

  gdk_x11_display_error_trap_push(display);
  XWindowAttributes attributes;
  long mask = 0;
  if (XGetWindowAttributes(focus.x, focus.root, &attributes) != 0) mask = attributes.your_event_mask;
  focus.root_had_substructure = (mask & SubstructureNotifyMask) != 0;
  XSelectInput(focus.x, focus.root, mask | PropertyChangeMask | SubstructureNotifyMask);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(focus.x, focus.root, &root, &parent, &children, &count) != 0 && children != nullptr) {
    for (unsigned i = 0; i < count; ++i) watch_focus_of(children[i]);
    XFree(children);
  }
  gdk_x11_display_error_trap_pop_ignored(display);
  gdk_window_add_filter(nullptr, on_x_event, nullptr);

  if (window_manager_tracks_activity()) {
    note(active_window());
  } else {
    note_input_focus();
  }
}

bool x11_restore_previous_focus() {
  if (focus.display == nullptr || focus.last_foreign == 0) return false;
  Window current = 0;
  int revert = 0;
  XGetInputFocus(focus.x, &current, &revert);
  // Only what the dock took is given back; another application in front keeps the focus.
  if (current <= PointerRoot || !is_ours(current)) return false;
  const Window target = focus.last_foreign;
  if (window_manager_tracks_activity()) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = focus.net_active;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // a request on the user's behalf, as a pager makes it
    e.xclient.data.l[1] = static_cast<long>(gdk_x11_display_get_user_time(focus.display));
    XSendEvent(focus.x, focus.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(focus.x);
    return true;
  }
  gdk_x11_display_error_trap_push(focus.display);
  XSetInputFocus(focus.x, target, RevertToParent, CurrentTime);
  XSync(focus.x, False);
  return gdk_x11_display_error_trap_pop(focus.display) == 0;
}

}  // namespace norvix::shell::gtk
