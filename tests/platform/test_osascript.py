import os
import re
import subprocess
import sys
import unittest

import core_scripts
from fakes import PLATFORM_BIN, FakeDesktopTest, kill_listed, read_stand_in, running

PNG = b"\x89PNG\r\n\x1a\n" + b"\x00\x00\x00\rIHDR-fake-image-bytes"
FORMAT = "{{playerName}}\x1f{{status}}\x1f{{title}}\x1f{{artist}}"
LANGS = "List of available languages in \"/usr/share/tesseract-ocr/5/tessdata/\" (3):\neng\nosd\npor\n"


def players(*rows):
    return "".join("\x1f".join(row) + "\n" for row in rows)


def osascript_args(language, script):
    return (["-l", language] if language != "AppleScript" else []) + ["-e", script]


class CoreScriptsTest(FakeDesktopTest):
    """Every script of the core is recognised and reaches the tool that does its work."""

    def test_the_copies_of_assembled_scripts_match_the_core(self):
        for name in core_scripts.TEMPLATES:
            with self.subTest(name):
                self.assertEqual(core_scripts.template_pieces_in_source(name), [])
        self.assertEqual(set(core_scripts.player_commands().values()), {"playpause", "next track", "previous track"})
        self.assertEqual(core_scripts.script_constant_names(), set(core_scripts.CONSTANTS),
                         "a script constant was added or renamed in the core: teach osascript and this list")
        self.assertEqual(core_scripts.osascript_call_sites(), core_scripts.OSASCRIPT_CALL_SITES,
                         "an osascript call was added or removed in the core: check its script here")

    def test_every_core_script_is_carried_out(self):
        f = self.fake
        image = f.file("img/a.png", PNG)
        dest = f.file("clips/clip-1.png")
        f.tool("xclip", {"when": "-o", "stdout_file": image})
        f.tool("norvix-clip-owner")
        f.tool("xdotool")
        f.tool("tesseract", {"when": "--list-langs", "stdout": LANGS}, {"stdout": "texto\n"})
        f.tool("wmctrl", {"when": "-l", "stdout": "0x01c00003  0 4242   code.Code  host main.cpp - Code\n"})
        f.tool("xprop", {"stdout": "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x1c00003\n"})
        f.tool("zenity", {"stdout": "/usr/share/applications/code.desktop\n"})
        f.tool("playerctl", {"when": "metadata", "stdout": players(("spotify", "Playing", "Song", "Band"))})
        env = {"NORVIX_CLIP_TEXT": "olá", "NORVIX_OCR_PATH": image, "NORVIX_IMG_PATH": image,
               "NORVIX_CLIP_DEST": dest}
        expected = {
            "kPasteScript": ("xdotool", ["key", "--clearmodifiers", "ctrl+v"]),
            "kOcrScript": ("tesseract", [image, "-", "-l", "por+eng"]),
            "kCopyImageScript": ("xclip", ["-selection", "clipboard", "-t", "image/png", "-i"]),
            "kCaptureScript": ("xclip", ["-selection", "clipboard", "-t", "image/png", "-o"]),
            "kListScript": ("wmctrl", ["-l", "-p", "-x"]),
            "kChooseFileScript": ("zenity", ["--file-selection", "--title", "Selecione um Aplicativo:"]),
            "kTrackScript": ("playerctl", ["--all-players", "metadata", "--format", FORMAT]),
            "focus": ("wmctrl", ["-i", "-a", "0x1c00003"]),
            "close": ("wmctrl", ["-i", "-c", "0x1c00003"]),
            "media key play_pause": ("playerctl", ["--player", "spotify", "play-pause"]),
            "media key next": ("playerctl", ["--player", "spotify", "next"]),
            "media key prev": ("playerctl", ["--player", "spotify", "previous"]),
        }
        scripts = core_scripts.scripts(pid=4242)
        self.assertEqual({label for label, _l, _s in scripts}, set(expected))
        for label, language, script in scripts:
            with self.subTest(label):
                f.forget_calls()
                done = f.run("osascript", *osascript_args(language, script), env=env)
                self.assertOk(done)
                tool, argv = expected[label]
                self.assertIn(argv, [a[:len(argv)] for a in f.argvs(tool)])

    def test_scripts_it_does_not_know_are_refused(self):
        paste = core_scripts.constant("kPasteScript")
        cases = [
            ("unknown script", ["-e", 'display dialog "Olá"']),
            ("AppleScript sent as JavaScript", ["-l", "JavaScript", "-e", paste]),
            ("unknown language", ["-l", "Python", "-e", paste]),
            ("a pid that is no number", ["-e", 'tell application "System Events" to set frontmost of '
                                               '(first process whose unix id is 1 or true) to true']),
            ("a player command outside the table", ["-e", 'tell application "Spotify" to quit']),
        ]
        self.fake.tool("xclip")
        self.fake.tool("wmctrl")
        for label, args in cases:
            with self.subTest(label):
                self.assertFailed(self.fake.run("osascript", *args), "script not recognised")
        for args in ([], ["-e"], ["script.scpt"], ["-s", "o", "-e", paste]):
            with self.subTest(args=args):
                self.assertFailed(self.fake.run("osascript", *args), "usage")
        self.assertEqual(self.fake.calls(), [])


class WindowsTest(FakeDesktopTest):
    LIST = core_scripts.constant("kListScript")

    def focus(self, pid):
        return self.fake.run("osascript", "-e", core_scripts.TEMPLATES["focus"][1].replace("{PID}", str(pid)))

    def test_list_gives_one_line_per_application(self):
        helper = subprocess.Popen(["/bin/sleep", "30"])
        self.addCleanup(helper.wait)
        self.addCleanup(helper.kill)
        own = os.getpid()  # the caller, as the dock is the caller of osascript
        self.fake.tool("wmctrl", {"stdout": "".join([
            "0x01c00003  0 4242   code.Code              host main.cpp - Visual Studio Code\n",
            "0x01c00009  0 4242   code.Code              host other.cpp - Visual Studio Code\n",
            "0x02000001 -1 700    desktop_window.Nautilus host Desktop\n",
            "0x02400004  1 5151   org.gnome.Nautilus.Org.gnome.Nautilus host Home\n",
            f"0x02800002  0 {helper.pid}  N/A  host untitled\n",
            "0x02c00002  0 0      xterm.XTerm            host no pid\n",
            f"0x03000003  0 {own}  main.Main host Norvix Dock\n",
            "0x03400003  0 6161   norvix-dock.Norvix-dock host Norvix Dock\n",
            "0x03800003 -1 7171   spotify.Spotify        host Spotify\n",
            "garbage line\n",
        ])})
        self.fake.tool("xprop", {"when": "0x2000001", "stdout": "_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DESKTOP\n"},
                       {"stdout": "_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL\n"})
        done = self.fake.run("osascript", "-e", self.LIST)
        self.assertOk(done)
        self.assertEqual(done.stdout.decode(), f"4242|Code\n5151|Org.gnome.Nautilus\n{helper.pid}|sleep\n7171|Spotify\n")

    def test_list_without_a_window_manager_asks_x_directly(self):
        self.fake.tool("wmctrl", {"rc": 1})
        self.fake.tool("xdotool", {"when": "search", "stdout": "1293\n4194306\n"},
                       {"when": "getwindowpid 4194306", "stdout": "9191\n"}, {"when": "getwindowpid", "rc": 1})
        self.fake.tool("xprop", {"stdout": 'WM_CLASS(STRING) = "zutty", "Zutty"\n'})
        done = self.fake.run("osascript", "-e", self.LIST)
        self.assertOk(done)
        self.assertEqual(done.stdout.decode(), "9191|Zutty\n")

    def test_focus_and_close_act_on_the_front_window_of_the_process(self):
        self.fake.tool("wmctrl", {"when": "-l", "stdout": "0x00000011  0 42 a.A h one\n0x00000012  0 42 a.A h two\n"
                                                          "0x00000013  0 43 b.B h three\n"})
        self.fake.tool("xprop", {"stdout": "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x12, 0x13, 0x11\n"})
        close = core_scripts.TEMPLATES["close"][1]
        self.assertOk(self.focus(42))
        self.assertOk(self.fake.run("osascript", "-e", close.replace("{PID}", "42")))
        self.assertFailed(self.fake.run("osascript", "-e", close.replace("{PID}", "44")), "no window of process 44")
        self.assertEqual([a for a in self.fake.argvs("wmctrl") if a[0] == "-i"], [["-i", "-a", "0x11"], ["-i", "-c", "0x11"]])

    def test_without_a_window_manager_focus_raises_the_window_and_close_does_nothing(self):
        self.fake.tool("wmctrl", {"rc": 1})
        self.fake.tool("xdotool", {"when": "search", "stdout": "77\n78\n"})
        self.assertOk(self.focus(42))
        self.assertEqual(self.fake.argvs("xdotool"), [["search", "--onlyvisible", "--pid", "42"],
                                                      ["windowraise", "77"], ["windowfocus", "77"]])
        close = core_scripts.TEMPLATES["close"][1].replace("{PID}", "42")
        self.assertFailed(self.fake.run("osascript", "-e", close), "no window manager")
        self.assertEqual(len(self.fake.argvs("xdotool")), 3)  # never destroys a window without asking it


class ChooserTest(FakeDesktopTest):
    SCRIPT = core_scripts.constant("kChooseFileScript")

    def test_chosen_path_or_cancel(self):
        for label, rule, rc, out in [("chosen", {"stdout": "/opt/App Ω/run\n"}, 0, "/opt/App Ω/run\n"),
                                     ("cancelled", {"rc": 1}, 1, ""), ("no answer", {"stdout": "\n"}, 1, "")]:
            with self.subTest(label):
                self.fake.tool("zenity", rule)
                done = self.fake.run("osascript", "-e", self.SCRIPT)
                self.assertEqual((done.returncode, done.stdout.decode()), (rc, out))
        os.remove(os.path.join(self.fake.bin, "zenity"))
        self.assertFailed(self.fake.run("osascript", "-e", self.SCRIPT), "zenity is not installed")


class ClipboardTest(FakeDesktopTest):
    PASTE = core_scripts.constant("kPasteScript")
    COPY = core_scripts.constant("kCopyImageScript")
    CAPTURE = core_scripts.constant("kCaptureScript")

    def test_paste_puts_the_text_as_given_on_the_clipboard_then_types_the_shortcut(self):
        self.fake.tool("norvix-clip-owner")
        self.fake.tool("xdotool")
        text = 'ação "quoted" $(rm -rf /) `x`\nsegunda linha'
        self.assertOk(self.fake.run("osascript", "-e", self.PASTE, env={"NORVIX_CLIP_TEXT": text}))
        self.assertEqual([(c["tool"], c["argv"]) for c in self.fake.calls()],
                         [("norvix-clip-owner", []),
                          ("xdotool", ["key", "--clearmodifiers", "ctrl+v"])])
        self.assertEqual(self.fake.calls("norvix-clip-owner")[0]["stdin"], text.encode())

    def test_paste_takes_a_long_text_from_standard_input(self):
        self.fake.tool("norvix-clip-owner")
        self.fake.tool("xdotool")
        text = ("ação " * 60000).encode()
        self.assertOk(self.fake.run("osascript", "-e", self.PASTE, input=text,
                                    env={"NORVIX_CLIP_TEXT": "", "NORVIX_CLIP_TEXT_STDIN": "1"}))
        self.assertEqual(self.fake.calls("norvix-clip-owner")[0]["stdin"], text)
        self.assertEqual(len(self.fake.calls("xdotool")), 1)

    def test_paste_fails_when_the_clipboard_cannot_be_set(self):
        self.fake.tool("norvix-clip-owner", {"rc": 1})
        self.fake.tool("xdotool")
        self.assertFailed(self.fake.run("osascript", "-e", self.PASTE, env={"NORVIX_CLIP_TEXT": "x"}))
        self.assertEqual(self.fake.calls("xdotool"), [])

    def test_paste_fails_with_a_message_when_the_keystroke_is_not_typed(self):
        # The dock replies with this status and message: a paste that typed nothing is no success.
        self.fake.tool("norvix-clip-owner")
        for label, rule, message in [("xdotool missing", None, "xdotool is not installed"),
                                     ("xdotool refused", {"rc": 1}, "xdotool could not send the paste keystroke")]:
            with self.subTest(label):
                if rule is not None:
                    self.fake.tool("xdotool", rule)
                self.assertFailed(self.fake.run("osascript", "-e", self.PASTE, env={"NORVIX_CLIP_TEXT": "x"}), message)

    def test_copy_image_sends_the_file_bytes_unchanged(self):
        self.fake.tool("xclip")
        image = self.fake.file("a b.png", PNG)
        self.assertOk(self.fake.run("osascript", "-e", self.COPY, env={"NORVIX_IMG_PATH": image}))
        self.assertEqual(self.fake.calls("xclip")[0]["stdin"], PNG)
        for label, path in [("missing", image + ".gone"), ("a folder", self.fake.dir), ("no path", "")]:
            with self.subTest(label):
                self.assertFailed(self.fake.run("osascript", "-e", self.COPY, env={"NORVIX_IMG_PATH": path}))
        self.assertEqual(len(self.fake.calls("xclip")), 1)

    def test_capture_writes_the_png_over_the_prepared_file(self):
        image = self.fake.file("src.png", PNG)
        self.fake.tool("xclip", {"stdout_file": image})
        dest = self.fake.file("clips/clip-1.png", b"older and much longer content than the image" * 4, 0o600)
        self.assertOk(self.fake.run("osascript", "-e", self.CAPTURE, env={"NORVIX_CLIP_DEST": dest}))
        with open(dest, "rb") as f:
            self.assertEqual(f.read(), PNG)

    def test_capture_without_a_png_on_the_clipboard_fails_and_writes_nothing(self):
        dest = self.fake.file("clips/clip-2.png")
        for label, rule in [("text only", {"stdout": "just some text"}), ("empty", {"rc": 1})]:
            with self.subTest(label):
                self.fake.tool("xclip", rule)
                self.assertFailed(self.fake.run("osascript", "-e", self.CAPTURE, env={"NORVIX_CLIP_DEST": dest}),
                                  "no PNG image")
                self.assertEqual(os.path.getsize(dest), 0)

    def test_capture_does_not_follow_a_link_at_the_destination(self):
        image = self.fake.file("src.png", PNG)
        self.fake.tool("xclip", {"stdout_file": image})
        victim = self.fake.file("victim.txt", b"keep me")
        link = os.path.join(self.fake.dir, "clip-3.png")
        os.symlink(victim, link)
        self.assertFailed(self.fake.run("osascript", "-e", self.CAPTURE, env={"NORVIX_CLIP_DEST": link}))
        with open(victim, "rb") as f:
            self.assertEqual(f.read(), b"keep me")


class TextRecognitionTest(FakeDesktopTest):
    OCR = core_scripts.constant("kOcrScript")

    def ocr(self, path):
        return self.fake.run("osascript", "-l", "JavaScript", "-e", self.OCR, env={"NORVIX_OCR_PATH": path})

    def test_lines_are_trimmed_and_joined_by_line_feeds(self):
        self.fake.tool("tesseract", {"when": "--list-langs", "stdout": LANGS},
                       {"stdout": "  Primeira linha  \n\nSegunda linha\n\n\x0c"})
        image = self.fake.file("shot.png", PNG)
        done = self.ocr(image)
        self.assertOk(done)
        self.assertEqual(done.stdout.decode(), "Primeira linha\nSegunda linha\n")

    def test_the_recognition_runs_on_one_thread(self):
        self.fake.tool("tesseract", {"when": "--list-langs", "stdout": LANGS}, {"stdout": "texto\n"})
        self.assertOk(self.ocr(self.fake.file("shot.png", PNG)))
        recognition = self.fake.calls("tesseract")[-1]
        self.assertNotIn("--list-langs", recognition["argv"])
        self.assertEqual(recognition["env"].get("OMP_THREAD_LIMIT"), "1")

    def test_languages_follow_what_is_installed_and_paths_are_absolute(self):
        self.fake.tool("tesseract", {"when": "--list-langs", "stdout": "List of available languages (2):\neng\nosd\n"})
        self.fake.file("-", PNG)
        done = subprocess.run([os.path.join(PLATFORM_BIN, "osascript"),
                               "-l", "JavaScript", "-e", self.OCR], cwd=self.fake.dir, capture_output=True,
                              env={"PATH": self.fake.bin, "NORVIX_OCR_PATH": "-"})
        self.assertOk(done)
        self.assertEqual(self.fake.argvs("tesseract")[-1], [os.path.join(self.fake.dir, "-"), "-", "-l", "eng"])

    def test_failures_give_the_statuses_the_core_expects(self):
        image = self.fake.file("shot.png", PNG)
        self.assertEqual(self.ocr("").returncode, 2)  # no path
        self.assertEqual(self.ocr(image).returncode, 1)  # tesseract not installed
        self.fake.tool("tesseract", {"when": "--list-langs", "stdout": LANGS}, {"rc": 1})
        self.assertEqual(self.ocr(image).returncode, 1)
        self.assertEqual(self.ocr(image + ".gone").returncode, 1)


class TextRecognitionLimitTest(FakeDesktopTest):
    OCR = core_scripts.constant("kOcrScript")

    def test_the_limit_is_below_the_docks_own(self):
        ours = re.search(r"^RECOGNITION_TIMEOUT = (\d+)", read_stand_in("osascript"), re.M)
        docks = re.search(r"kDefaultTimeLimit\{std::chrono::seconds\((\d+)\)\}", core_scripts.read("src/support/process.hpp"))
        self.assertLess(int(ours.group(1)), int(docks.group(1)))

    def test_a_recognition_past_its_limit_is_ended(self):
        pids = self.fake.file("pids")
        self.addCleanup(kill_listed, pids)
        # A tesseract that never ends, as one stuck on a huge image does.
        self.fake.file("bin/tesseract", "#!/bin/sh\ncase \"$1\" in --list-langs) exit 0;; esac\n"
                       f"echo $$ >> {pids}\nexec /bin/sleep 600\n", 0o755)
        image = self.fake.file("shot.png", PNG)
        # The stand-in itself, with a limit short enough for a test.
        run_with_limit = ("import sys, importlib.machinery, importlib.util\n"
                          "loader = importlib.machinery.SourceFileLoader('osa', sys.argv[1])\n"
                          "osa = importlib.util.module_from_spec(importlib.util.spec_from_loader('osa', loader))\n"
                          "loader.exec_module(osa)\n"
                          "osa.RECOGNITION_TIMEOUT = 0.5\n"
                          "sys.exit(osa.main(sys.argv[2:]))\n")
        done = subprocess.run([sys.executable, "-B", "-c", run_with_limit, os.path.join(PLATFORM_BIN, "osascript"),
                               "-l", "JavaScript", "-e", self.OCR], capture_output=True, timeout=30,
                              env={"PATH": self.fake.bin, "HOME": self.fake.home, "NORVIX_OCR_PATH": image})
        self.assertEqual(done.returncode, 1)
        self.assertIn(b"text recognition did not end in 0.5 s", done.stderr)
        with open(pids) as f:
            self.assertFalse(running(int(f.read().split()[0])))


class MediaTest(FakeDesktopTest):
    TRACK = core_scripts.constant("kTrackScript")

    def test_track_prefers_spotify_then_any_playing_or_paused_player(self):
        cases = [
            ("spotify playing", players(("vlc", "Playing", "Film", "")) + players(("spotify", "Playing", "Song", "Band")),
             "Song|Band|true\n"),
            ("spotify stopped", players(("spotify", "Stopped", "Old", "X"), ("firefox.instance9", "Paused", "Clip", "Tube")),
             "Clip|Tube|false\n"),
            ("nothing playing", players(("vlc", "Stopped", "Film", "")), "\n"),
            ("no player", "", "\n"),
        ]
        for label, listing, expected in cases:
            with self.subTest(label):
                self.fake.tool("playerctl", {"stdout": listing, "rc": 0 if listing else 1})
                done = self.fake.run("osascript", "-e", self.TRACK)
                self.assertOk(done)
                self.assertEqual(done.stdout.decode(), expected)
        os.remove(os.path.join(self.fake.bin, "playerctl"))
        self.assertFailed(self.fake.run("osascript", "-e", self.TRACK))

    def test_keys_go_to_spotify_while_it_runs_else_to_the_shown_player(self):
        key = [s for label, _l, s in core_scripts.scripts() if label == "media key next"][0]
        cases = [
            ("spotify stopped", {"stdout": players(("vlc", "Playing", "F", ""), ("spotify", "Stopped", "S", "B"))},
             ["--player", "spotify", "next"]),
            ("other players", {"stdout": players(("vlc", "Stopped", "F", ""), ("mpv", "Paused", "M", ""))},
             ["--player", "mpv", "next"]),
            ("only players without a track", {"when": "metadata", "rc": 1}, ["--player", "spotify", "next"]),
        ]
        for label, rule, expected in cases:
            with self.subTest(label):
                self.fake.forget_calls()
                self.fake.tool("playerctl", rule, {"when": "--list-all", "stdout": "vlc\nspotify\n"})
                self.assertOk(self.fake.run("osascript", "-e", key))
                self.assertEqual(self.fake.argvs("playerctl")[-1], expected)

    def test_a_key_without_any_player_does_nothing(self):
        key = [s for label, _l, s in core_scripts.scripts() if label == "media key prev"][0]
        self.fake.tool("playerctl", {"rc": 1})
        self.assertOk(self.fake.run("osascript", "-e", key))
        self.assertEqual([a[-1] for a in self.fake.argvs("playerctl")], [FORMAT, "--list-all"])


if __name__ == "__main__":
    unittest.main()
