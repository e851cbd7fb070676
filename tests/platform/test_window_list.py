"""The window list under both of osascript's programs, from one table of windows.

platform/bin/osascript reads the desktop through wmctrl, xprop and xdotool (faked here from the
table); the compiled front (build/platform-bin/osascript) reads the same windows from a private
Xvfb, where the table's windows are created with their properties. Both must print the same list."""
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import tempfile
import unittest
from dataclasses import dataclass

import core_scripts
from fakes import ROOT, FakeDesktopTest

FRONT = os.path.join(os.environ.get("NORVIX_BIN_DIR", os.path.join(ROOT, "build", "bin")), "..", "platform-bin",
                     "osascript")
LIST = core_scripts.constant("kListScript")
# Above the kernel's largest pid: no process has them, so no real process can match by chance.
GONE = 1 << 22
PIDS = {"code": GONE + 1, "nautilus": GONE + 2, "desktop": GONE + 3, "panel": GONE + 4, "spotify": GONE + 5,
        "bar": GONE + 6, "terminal": GONE + 7, "branded": GONE + 8, "finder": GONE + 9, "late": GONE + 10,
        "calculator": GONE + 11, "dolphin": GONE + 12}


@dataclass
class W:
    pid: str = None  # a key of PIDS, "editor" or "norvix" (live processes), "dock" (the caller), or None
    wm_class: tuple = None  # (instance, class)
    desktop: int = 0  # -1: on every desktop
    window_type: str = None  # "DESKTOP", "DOCK", or None
    mapped: bool = True  # unmapped: minimised under a window manager, not viewable without one


TABLE = [
    W("code", ("code", "Code")),
    W("code", ("code", "Code")),  # a second window of the same process
    W("nautilus", ("org.gnome.Nautilus", "Org.gnome.Nautilus")),  # dots on both sides of wmctrl's dot
    W("dolphin", ("org.kde.dolphin", "dolphin")),  # dots in the instance only: wmctrl's text is ambiguous
    W("desktop", ("desktop_window", "Nautilus"), desktop=-1, window_type="DESKTOP"),
    W("panel", ("panel", "Panel"), desktop=-1, window_type="DOCK"),
    W("spotify", ("spotify", "Spotify"), desktop=-1),  # on every desktop, but an application
    W("bar", ("bar", "Bar"), desktop=1, window_type="DOCK"),  # on one desktop: an application
    W("editor"),  # no class: the program's name
    W(None, ("xterm", "XTerm")),  # no process
    W("dock", ("main", "Main")),  # the caller's own window
    W("branded", ("norvix-dock", "Norvix-dock")),
    W("norvix", ("app", "App")),  # a program named norvix-dock
    W("finder", ("finder", "Finder")),
    W("late"),  # a process gone and no class: no name, so not yet seen...
    W("late", ("late", "Late")),  # ...and its next window counts
    W("calculator", ("calc", "Calc"), mapped=False),
]

MANAGED = ["code|Code", "nautilus|Org.gnome.Nautilus", "dolphin|dolphin", "spotify|Spotify", "bar|Bar", "editor|text-editor",
           "late|Late", "calculator|Calc"]
# Without a window manager every viewable window counts, desktop backgrounds and panels too.
UNMANAGED = ["code|Code", "nautilus|Org.gnome.Nautilus", "dolphin|dolphin", "desktop|Nautilus", "panel|Panel", "spotify|Spotify",
             "bar|Bar", "editor|text-editor", "late|Late"]

XA_ATOM, XA_CARDINAL, XA_STRING, XA_WINDOW = 4, 6, 31, 33
PROP_MODE_REPLACE = 0
Window = ctypes.c_ulong


def load_xlib():
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = Window
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XCreateSimpleWindow.restype = Window
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XChangeProperty.argtypes = [ctypes.c_void_p, Window, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_void_p, ctypes.c_int]
    x.XDeleteProperty.argtypes = [ctypes.c_void_p, Window, ctypes.c_ulong]
    x.XMapWindow.argtypes = [ctypes.c_void_p, Window]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x


class XDesktop:
    """The table's windows on an X display, for as long as this connection stays open."""

    def __init__(self, display, windows, pids, managed):
        self.x = x = load_xlib()
        self.d = x.XOpenDisplay(display.encode())
        if not self.d:
            raise RuntimeError(f"cannot open display {display}")
        root = x.XDefaultRootWindow(self.d)
        ids = []
        for w in windows:
            wid = x.XCreateSimpleWindow(self.d, root, 0, 0, 40, 30, 0, 0, 0)
            if w.pid is not None:
                self.cardinals(wid, "_NET_WM_PID", XA_CARDINAL, [pids[w.pid]])
            self.cardinals(wid, "_NET_WM_DESKTOP", XA_CARDINAL, [w.desktop & 0xFFFFFFFF])
            if w.window_type:
                self.cardinals(wid, "_NET_WM_WINDOW_TYPE", XA_ATOM, [self.atom(f"_NET_WM_WINDOW_TYPE_{w.window_type}")])
            if w.wm_class:
                data = "\0".join(w.wm_class).encode() + b"\0"
                x.XChangeProperty(self.d, wid, self.atom("WM_CLASS"), XA_STRING, 8, PROP_MODE_REPLACE, data, len(data))
            if w.mapped:
                x.XMapWindow(self.d, wid)
            ids.append(wid)
        if managed:
            self.cardinals(root, "_NET_CLIENT_LIST", XA_WINDOW, ids)
        else:
            x.XDeleteProperty(self.d, root, self.atom("_NET_CLIENT_LIST"))
        x.XSync(self.d, 0)

    def atom(self, name):
        return self.x.XInternAtom(self.d, name.encode(), 0)

    def cardinals(self, wid, name, kind, values):
        data = (ctypes.c_long * len(values))(*values)  # Xlib takes 32-bit items as longs
        self.x.XChangeProperty(self.d, wid, self.atom(name), kind, 32, PROP_MODE_REPLACE, data, len(values))

    def close(self):
        self.x.XCloseDisplay(self.d)


class WindowListTest(FakeDesktopTest):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="norvix-window-list-")
        cls.processes = []
        # Live processes whose names the list reads from /proc: argv[0] is the link's path.
        pids = dict(PIDS, dock=os.getpid())  # the caller of osascript, as the dock is
        for key, name in (("editor", "text-editor"), ("norvix", "norvix-dock")):
            link = os.path.join(cls.folder, name)
            os.symlink("/bin/sleep", link)
            cls.processes.append(subprocess.Popen([link, "300"]))
            pids[key] = cls.processes[-1].pid
        cls.pids = pids
        cls.xvfb = cls.display = None
        if os.path.exists(FRONT) and shutil.which("Xvfb"):
            read, write = os.pipe()
            cls.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "640x480x24", "-nolisten",
                                         "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
            os.close(write)
            with os.fdopen(read) as f:
                number = f.readline().strip()
            cls.display = f":{number}" if number else None

    @classmethod
    def tearDownClass(cls):
        for p in cls.processes + ([cls.xvfb] if cls.xvfb else []):
            p.kill()
            p.wait()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def expected(self, lines):
        """The table names processes by key; the programs print pids."""
        return "".join(f"{self.pids[key]}|{name}\n" for key, name in (line.split("|", 1) for line in lines))

    def fake_tools(self, managed):
        """wmctrl (only under a window manager), xprop and xdotool answering as they would for TABLE."""
        wmctrl, xprop, xdotool, visible = [], [], [], []
        for i, w in enumerate(TABLE):
            wid = 0x01C00000 + i  # ids of one length: no id's text begins another's
            pid = self.pids[w.pid] if w.pid is not None else 0
            wm_class = ".".join(w.wm_class) if w.wm_class else "N/A"
            wmctrl.append(f"0x{wid:08x} {w.desktop:2d} {pid:<6d} {wm_class}  host window {i}\n")
            window_type = f"_NET_WM_WINDOW_TYPE_{w.window_type or 'NORMAL'}"
            xprop.append({"when": f"-id {hex(wid)} _NET_WM_WINDOW_TYPE",
                          "stdout": f"_NET_WM_WINDOW_TYPE(ATOM) = {window_type}\n"})
            wm_class_line = ('WM_CLASS(STRING) = "{}", "{}"\n'.format(*w.wm_class) if w.wm_class
                             else "WM_CLASS:  not found.\n")
            xprop.append({"when": f"-id {wid} WM_CLASS", "stdout": wm_class_line})
            xdotool.append({"when": f"getwindowpid {wid}", "stdout": f"{pid}\n" if pid else "", "rc": 0 if pid else 1})
            if w.mapped:
                visible.append(f"{wid}\n")
        if managed:
            self.fake.tool("wmctrl", {"when": "-l", "stdout": "".join(wmctrl)})
        self.fake.tool("xprop", *xprop)
        self.fake.tool("xdotool", *xdotool, {"when": "search", "stdout": "".join(visible)})

    def test_the_script_lists_the_tables_applications(self):
        for managed, expected in ((True, MANAGED), (False, UNMANAGED)):
            with self.subTest("under a window manager" if managed else "without a window manager"):
                for name in ("wmctrl", "xprop", "xdotool"):
                    if os.path.exists(os.path.join(self.fake.bin, name)):
                        os.remove(os.path.join(self.fake.bin, name))
                self.fake_tools(managed)
                # Some thirty fake tools start one after the other: a busy machine needs time.
                done = self.fake.run("osascript", "-e", LIST, timeout=180)
                self.assertOk(done)
                self.assertEqual(done.stdout.decode(), self.expected(expected))

    def test_the_compiled_front_lists_the_same_applications(self):
        if not self.display:
            self.skipTest("no compiled front (build/platform-bin/osascript) or no Xvfb")
        for managed, expected in ((True, MANAGED), (False, UNMANAGED)):
            with self.subTest("under a window manager" if managed else "without a window manager"):
                desktop = XDesktop(self.display, TABLE, self.pids, managed)
                try:
                    # No tools on PATH: were the front to hand the script on, the list would come out empty.
                    done = subprocess.run([FRONT, "-e", LIST], env={"DISPLAY": self.display, "PATH": self.fake.bin},
                                          stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
                finally:
                    desktop.close()
                self.assertOk(done)
                self.assertEqual(done.stdout.decode(), self.expected(expected))

if __name__ == "__main__":
    unittest.main()
