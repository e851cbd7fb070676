/* A small X client for the end-to-end test.
 *   norvix_xprobe list              one line per top-level window with a title (inside its frame
 *                                   when a window manager reparents it):
 *                                   id<TAB>viewable|unmapped<TAB>input-rectangles<TAB>role<TAB>title
 *   norvix_xprobe close <id>        sends the window a close request (WM_DELETE_WINDOW), as a
 *                                   window manager does when the user closes it
 *   norvix_xprobe mapped <role> <s> waits (at most s seconds) for the window of that role to be
 *                                   viewable and prints "mapped <ms>" (wall clock, Unix ms)
 *   norvix_xprobe firstpaint <role> <s>
 *                                   the same, then prints "painted <ms>" once the screen inside
 *                                   that window shows anything but the colour of the empty screen
 *                                   beside it (the benchmark's first paint of the bar; the screen
 *                                   must be of one colour outside the window, and the window must
 *                                   not cover the screen's top-left corner)
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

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
    if (!XGetWindowAttributes(d, children[i], &attrs)) { /* gone while we looked */
      XFree(title);
      continue;
    }
    char* role = role_of(d, children[i]);
    printf("0x%lx\t%s\t%d\t%s\t%s\n", children[i], attrs.map_state == IsViewable ? "viewable" : "unmapped",
           input_rects(d, children[i]), role ? role : "-", title);
    if (role) XFree(role);
    XFree(title);
  }
  if (children) XFree(children);
  return 0;
}

static int ignore_errors(Display* d, XErrorEvent* e);

static int list(Display* d) {
  XSetErrorHandler(ignore_errors);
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

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec / 1e6;
}

/* Windows come and go while we look: their errors are expected. */
static int ignore_errors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

/* The viewable window of that role below `w`, or 0. */
static Window viewable_with_role(Display* d, Window w, const char* want, int depth) {
  Window root_ret, parent, *children = NULL, found = 0;
  unsigned int n = 0;
  if (!XQueryTree(d, w, &root_ret, &parent, &children, &n)) return 0;
  for (unsigned int i = 0; i < n && !found; i++) {
    char* role = role_of(d, children[i]);
    if (role) {
      XWindowAttributes attrs;
      if (strcmp(role, want) == 0 && XGetWindowAttributes(d, children[i], &attrs) && attrs.map_state == IsViewable)
        found = children[i];
      XFree(role);
    } else if (depth < 3) {
      found = viewable_with_role(d, children[i], want, depth + 1);
    }
  }
  if (children) XFree(children);
  return found;
}

/* The pixel at (x, y) of the screen as the compositor drew it. */
static unsigned long screen_pixel(Display* d, int x, int y) {
  XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return 0;
  const unsigned long px = XGetPixel(img, 0, 0) & 0xFFFFFF;
  XDestroyImage(img);
  return px;
}

/* Whether the screen inside window `w` shows anything but the empty screen's colour, read on a
 * grid of rows 8 px apart. The screen, not the window: what the compositor shows is what the user
 * sees, and reading rows, not the whole area, keeps the probe from loading the X server while the
 * program it watches starts. */
static int shows_something(Display* d, Window w, unsigned long empty) {
  XWindowAttributes a;
  int x, y;
  Window child;
  if (!XGetWindowAttributes(d, w, &a) || !XTranslateCoordinates(d, w, a.root, 0, 0, &x, &y, &child)) return 0;
  const int screen_w = DisplayWidth(d, DefaultScreen(d)), screen_h = DisplayHeight(d, DefaultScreen(d));
  const int left = x < 0 ? 0 : x, right = x + a.width > screen_w ? screen_w : x + a.width;
  if (right <= left) return 0;
  for (int row = a.height - 1; row >= 0; row -= 8) {
    if (y + row < 0 || y + row >= screen_h) continue;
    XImage* img = XGetImage(d, a.root, left, y + row, (unsigned)(right - left), 1, AllPlanes, ZPixmap);
    if (!img) continue;
    int hit = 0;
    for (int i = 0; i < right - left && !hit; i++) hit = (XGetPixel(img, i, 0) & 0xFFFFFF) != empty;
    XDestroyImage(img);
    if (hit) return 1;
  }
  return 0;
}

static int watch(Display* d, const char* role, double seconds, int paint) {
  XSetErrorHandler(ignore_errors);
  const double end = now_ms() + seconds * 1e3;
  Window w = 0;
  while (!(w = viewable_with_role(d, DefaultRootWindow(d), role, 0))) {
    if (now_ms() > end) return 1;
    usleep(2000);
  }
  printf("mapped %.3f\n", now_ms());
  fflush(stdout);
  if (!paint) return 0;
  /* Read beside the window, not when the probe began: a compositor that starts late repaints the
   * empty screen (the server's own pattern becomes its background) and would count as a paint. */
  while (!shows_something(d, w, screen_pixel(d, 0, 0))) {
    if (now_ms() > end) return 1;
    usleep(5000);
  }
  printf("painted %.3f\n", now_ms());
  fflush(stdout);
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
  } else if (argc == 4 && (strcmp(argv[1], "mapped") == 0 || strcmp(argv[1], "firstpaint") == 0)) {
    status = watch(d, argv[2], atof(argv[3]), strcmp(argv[1], "firstpaint") == 0);
  } else {
    fprintf(stderr, "usage: norvix_xprobe list | close <window-id> | mapped <role> <s> | firstpaint <role> <s>\n");
  }
  XCloseDisplay(d);
  return status;
}
