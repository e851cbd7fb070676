/* Counts the frames a window shows, from the X server's damage events, for the idle benchmark.
 *   norvix_framecount <window-id> <seconds>
 * Watches the window for <seconds> and prints one JSON line: frames, frames per second, the
 * window's area, the mean and largest damaged area per frame (pixels), and the frame times (ms
 * from the start). One frame is a burst of damage: rectangles that follow each other by less than
 * FRAME_GAP_MS belong to the same frame (a frame is drawn in one go, frames are further apart).
 * The damaged area of a frame is the area of the union of its rectangles.
 */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define FRAME_GAP_MS 6
#define MAX_LISTED 4096

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static long region_area(Display* d, XserverRegion region) {
  int n = 0;
  XRectangle* rects = XFixesFetchRegion(d, region, &n);
  long area = 0;
  for (int i = 0; i < n; i++) area += (long)rects[i].width * rects[i].height;
  if (rects) XFree(rects);
  return area;
}

static int x_error(Display* d, XErrorEvent* e) {
  char text[256];
  XGetErrorText(d, e->error_code, text, sizeof text);
  fprintf(stderr, "norvix_framecount: X error: %s\n", text);
  exit(1);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: norvix_framecount <window-id> <seconds>\n");
    return 2;
  }
  char* end = NULL;
  Window w = (Window)strtoul(argv[1], &end, 0);
  if (!end || *end || !w) {
    fprintf(stderr, "norvix_framecount: bad window id %s\n", argv[1]);
    return 2;
  }
  double seconds = strtod(argv[2], &end);
  if (!end || *end || seconds <= 0) {
    fprintf(stderr, "norvix_framecount: bad duration %s\n", argv[2]);
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "norvix_framecount: cannot open display\n");
    return 1;
  }
  XSetErrorHandler(x_error);
  int damage_event, damage_error, fixes_event, fixes_error;
  if (!XDamageQueryExtension(d, &damage_event, &damage_error) || !XFixesQueryExtension(d, &fixes_event, &fixes_error)) {
    fprintf(stderr, "norvix_framecount: the X server has no DAMAGE or XFIXES extension\n");
    return 1;
  }
  int major = 4, minor = 0;
  XFixesQueryVersion(d, &major, &minor);
  XWindowAttributes attrs;
  XGetWindowAttributes(d, w, &attrs);
  XDamageCreate(d, w, XDamageReportRawRectangles);
  XserverRegion frame = XFixesCreateRegion(d, NULL, 0);
  XSync(d, False);
  /* Creating the damage object reports the whole window once: that is no frame. */
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
  }

  long frames = 0, total_area = 0, largest = 0;
  static double starts[MAX_LISTED];
  int open = 0;
  double last = 0;
  const double start = now_ms(), stop = start + seconds * 1e3;
  int fd = ConnectionNumber(d);

  for (;;) {
    double t = now_ms();
    /* A burst ends when nothing came for FRAME_GAP_MS. */
    if (open && (t - last >= FRAME_GAP_MS || t >= stop)) {
      long area = region_area(d, frame);
      total_area += area;
      if (area > largest) largest = area;
      XFixesSetRegion(d, frame, NULL, 0);
      open = 0;
    }
    if (t >= stop) break;
    if (!XPending(d)) {
      double until = open ? last + FRAME_GAP_MS : stop;
      int wait = (int)(until - t) + 1;
      struct pollfd p = {fd, POLLIN, 0};
      if (poll(&p, 1, wait) < 0 && errno != EINTR) {
        perror("norvix_framecount: poll");
        return 1;
      }
      if (!XPending(d)) continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    if (e.type != damage_event + XDamageNotify) continue;
    XDamageNotifyEvent* n = (XDamageNotifyEvent*)&e;
    t = now_ms();
    if (!open) {
      if (frames < MAX_LISTED) starts[frames] = t - start;
      frames++;
      open = 1;
    }
    last = t;
    XRectangle r = n->area;
    XserverRegion piece = XFixesCreateRegion(d, &r, 1);
    XFixesUnionRegion(d, frame, frame, piece);
    XFixesDestroyRegion(d, piece);
  }

  long window_area = (long)attrs.width * attrs.height;
  printf(
      "{\"seconds\":%.3f,\"frames\":%ld,\"fps\":%.4f,\"window_area\":%ld,\"mean_area\":%.0f,\"largest_area\":%ld,"
      "\"times_ms\":[",
      seconds, frames, frames / seconds, window_area, frames ? (double)total_area / frames : 0.0, largest);
  for (long i = 0; i < frames && i < MAX_LISTED; i++) printf("%s%.0f", i ? "," : "", starts[i]);
  printf("]}\n");
  XCloseDisplay(d);
  return 0;
}
