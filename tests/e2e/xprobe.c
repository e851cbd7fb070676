/* A small X client for the end-to-end test.
 *   norvix_xprobe list              one line per top-level window with a title (inside its frame
 *                                   when a window manager reparents it):
 *                                   id<TAB>viewable|unmapped<TAB>input-rectangles<TAB>role<TAB>title
 *   norvix_xprobe close <id>        sends the window a close request (WM_DELETE_WINDOW), as a
 *                                   window manager does when the user closes it
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char* title_of(Display* d, Window w) {
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom name = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = NULL;
  if (XGetWindowProperty(d, w, name, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success && data) {
    return (char*)data;
  }
  return NULL;
}

static char* role_of(Display* d, Window w) {
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = NULL;
  Atom role = XInternAtom(d, "WM_WINDOW_ROLE", False);
  if (XGetWindowProperty(d, w, role, 0, 256, False, XA_STRING, &type, &format, &n, &after, &data) == Success && data) {
    return (char*)data;
  }
  return NULL;
}

static int input_rects(Display* d, Window w) {
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(d, w, ShapeInput, &count, &ordering);
  if (rects) XFree(rects);
  return count;
}

/* Titled windows below `w`: the root's children, and under a reparenting window manager the
 * clients inside its frames. */
static int list_below(Display* d, Window w, int depth) {
  Window root_ret, parent, *children = NULL;
  unsigned int n = 0;
  if (!XQueryTree(d, w, &root_ret, &parent, &children, &n)) return 1;
  for (unsigned int i = 0; i < n; i++) {
    char* title = title_of(d, children[i]);
    if (!title) {
      if (depth < 3) list_below(d, children[i], depth + 1);
      continue;
    }
    XWindowAttributes attrs;
    XGetWindowAttributes(d, children[i], &attrs);
    char* role = role_of(d, children[i]);
    printf("0x%lx\t%s\t%d\t%s\t%s\n", children[i], attrs.map_state == IsViewable ? "viewable" : "unmapped",
           input_rects(d, children[i]), role ? role : "-", title);
    if (role) XFree(role);
    XFree(title);
  }
  if (children) XFree(children);
  return 0;
}

static int list(Display* d) {
  return list_below(d, DefaultRootWindow(d), 0);
}

static int close_window(Display* d, Window w) {
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XSync(d, False);
  return 0;
}

int main(int argc, char** argv) {
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "norvix_xprobe: cannot open display\n");
    return 2;
  }
  int status = 2;
  if (argc == 2 && strcmp(argv[1], "list") == 0) {
    status = list(d);
  } else if (argc == 3 && strcmp(argv[1], "close") == 0) {
    status = close_window(d, (Window)strtoul(argv[2], NULL, 0));
  } else {
    fprintf(stderr, "usage: norvix_xprobe list | close <window-id>\n");
  }
  XCloseDisplay(d);
  return status;
}
