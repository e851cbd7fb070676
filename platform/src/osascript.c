/* osascript's front for the one script the dock runs on a period: the list of foreground
 * processes, asked for every few seconds by the bar. Starting Python and its X tools for it cost
 * more than everything else the dock does at rest, so this program answers it from Xlib in one
 * process, with the same rules as platform/bin/osascript's list_applications; any other script
 * (and any trouble here) goes on to platform/bin/osascript unchanged.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#ifndef NORVIX_PLATFORM_BIN
#error "NORVIX_PLATFORM_BIN names the folder of the other stand-ins"
#endif

#define MAX_WINDOWS 1024
#define NAME_MAX_LEN 512

static void pass_on(char** argv) {
  argv[0] = NORVIX_PLATFORM_BIN "/osascript";
  execv(argv[0], argv);
  perror("osascript");
  exit(127);
}

/* The bytes of a window property of the given type, or NULL. */
static unsigned char* property(Display* d, Window w, const char* name, Atom type, unsigned long* count) {
  Atom actual;
  int format;
  unsigned long after;
  unsigned char* data = NULL;
  *count = 0;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 16, False, type, &actual, &format, count, &after,
                         &data) != Success) {
    return NULL;
  }
  if (data && actual == None) {
    XFree(data);
    return NULL;
  }
  return data;
}

static long cardinal(Display* d, Window w, const char* name, long missing) {
  unsigned long n;
  unsigned char* data = property(d, w, name, XA_CARDINAL, &n);
  long value = missing;
  if (data && n > 0) value = (long)((unsigned long*)data)[0];
  if (data) XFree(data);
  return value;
}

/* WM_CLASS's class half ("" when absent). */
static void window_class(Display* d, Window w, char* out, size_t size) {
  unsigned long n;
  unsigned char* data = property(d, w, "WM_CLASS", XA_STRING, &n);
  out[0] = '\0';
  if (data) {
    size_t first = strnlen((char*)data, n);
    if (first + 1 < n) snprintf(out, size, "%.*s", (int)(n - first - 1), (char*)data + first + 1);
    XFree(data);
  }
}

static int is_desktop_or_dock(Display* d, Window w) {
  unsigned long n;
  unsigned char* data = property(d, w, "_NET_WM_WINDOW_TYPE", XA_ATOM, &n);
  int found = 0;
  if (data) {
    Atom desk = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
    for (unsigned long i = 0; i < n; i++) {
      Atom a = ((Atom*)data)[i];
      if (a == desk || a == dock) found = 1;
    }
    XFree(data);
  }
  return found;
}

/* The program's name: argv[0]'s base name (comm is cut at 15 bytes), else comm. */
static void proc_name(long pid, char* out, size_t size) {
  char path[64], buf[NAME_MAX_LEN];
  out[0] = '\0';
  snprintf(path, sizeof path, "/proc/%ld/cmdline", pid);
  FILE* f = fopen(path, "rb");
  if (f) {
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = '\0';
    const char* base = strrchr(buf, '/');
    base = base ? base + 1 : buf;
    snprintf(out, size, "%s", base);
  }
  if (out[0] == '\0') {
    snprintf(path, sizeof path, "/proc/%ld/comm", pid);
    f = fopen(path, "rb");
    if (f) {
      size_t n = fread(buf, 1, sizeof buf - 1, f);
      fclose(f);
      while (n > 0 && isspace((unsigned char)buf[n - 1])) n--;
      buf[n] = '\0';
      snprintf(out, size, "%s", buf);
    }
  }
  /* Strip as Python's strip() does. */
  size_t len = strlen(out);
  while (len > 0 && isspace((unsigned char)out[len - 1])) out[--len] = '\0';
  size_t start = 0;
  while (out[start] && isspace((unsigned char)out[start])) start++;
  if (start) memmove(out, out + start, len - start + 1);
}

struct entry {
  long pid;
  int named_by_process; /* the name is the program's: the window gave no class */
  char name[NAME_MAX_LEN];
};

static void fill_entry(Display* d, Window w, long pid, struct entry* e) {
  e->pid = pid;
  window_class(d, w, e->name, sizeof e->name);
  e->named_by_process = e->name[0] == '\0';
  if (e->named_by_process) proc_name(pid, e->name, sizeof e->name);
}

/* Windows the window manager manages (its client list); -1 when none answers. */
static int managed(Display* d, Window root, struct entry* out) {
  unsigned long n;
  unsigned char* data = property(d, root, "_NET_CLIENT_LIST", XA_WINDOW, &n);
  if (!data) return -1;
  int count = 0;
  for (unsigned long i = 0; i < n && count < MAX_WINDOWS; i++) {
    Window w = ((Window*)data)[i];
    long pid = cardinal(d, w, "_NET_WM_PID", 0);
    long desktop = cardinal(d, w, "_NET_WM_DESKTOP", -1);
    if (desktop == 0xFFFFFFFFL) desktop = -1;
    /* Desktop backgrounds and panels are part of the desktop, not applications. */
    if (pid <= 0 || (desktop < 0 && is_desktop_or_dock(d, w))) continue;
    fill_entry(d, w, pid, &out[count]);
    count++;
  }
  XFree(data);
  return count;
}

/* Without a window manager: the visible top-level windows that name their process. */
static int unmanaged(Display* d, Window root, struct entry* out) {
  Window root_ret, parent, *children = NULL;
  unsigned int n = 0;
  if (!XQueryTree(d, root, &root_ret, &parent, &children, &n)) return 0;
  int count = 0;
  for (unsigned int i = 0; i < n && count < MAX_WINDOWS; i++) {
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(d, children[i], &attrs) || attrs.map_state != IsViewable) continue;
    long pid = cardinal(d, children[i], "_NET_WM_PID", 0);
    if (pid <= 0) continue;
    fill_entry(d, children[i], pid, &out[count]);
    count++;
  }
  if (children) XFree(children);
  return count;
}

/* A window that goes away while it is read fails that reading only. */
static int ignore_error(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

static int list_applications(void) {
  Display* d = XOpenDisplay(NULL);
  if (!d) return -1;
  XSetErrorHandler(ignore_error);
  static struct entry windows[MAX_WINDOWS];
  Window root = DefaultRootWindow(d);
  int n = managed(d, root, windows);
  if (n < 0) n = unmanaged(d, root, windows);
  XCloseDisplay(d);

  const long dock = (long)getppid();
  static long seen[MAX_WINDOWS];
  int seen_count = 0;
  for (int i = 0; i < n; i++) {
    const struct entry* e = &windows[i];
    int repeated = 0;
    for (int j = 0; j < seen_count; j++) repeated |= seen[j] == e->pid;
    if (repeated || e->pid == dock || e->name[0] == '\0') continue;
    seen[seen_count++] = e->pid;
    char lower[NAME_MAX_LEN], program[NAME_MAX_LEN];
    for (size_t k = 0; k <= strlen(e->name); k++) lower[k] = (char)tolower((unsigned char)e->name[k]);
    if (e->named_by_process) {
      snprintf(program, sizeof program, "%s", e->name);
    } else {
      proc_name(e->pid, program, sizeof program);
    }
    if (strcmp(lower, "norvix-dock") == 0 || strcmp(program, "norvix-dock") == 0 || strcmp(e->name, "Finder") == 0) {
      continue;
    }
    printf("%ld|%s\n", e->pid, e->name);
  }
  return fflush(stdout) == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  /* The list script, recognised by the same markers as platform/bin/osascript. */
  if (argc == 3 && strcmp(argv[1], "-e") == 0 && strstr(argv[2], "every process whose background only is false") &&
      strstr(argv[2], "unix id of")) {
    int status = list_applications();
    if (status >= 0) return status;
  }
  pass_on(argv);
  return 127;
}
