import os
import unittest

from fakes import PLATFORM_BIN, FakeDesktopTest, kill_listed, running


class OpenApplicationTest(FakeDesktopTest):
    def entry(self, file, *lines, folder="share/applications"):
        self.fake.file(f"{folder}/{file}", "\n".join(["[Desktop Entry]", "Type=Application", *lines]) + "\n")

    def test_a_desktop_entry_with_the_name_is_launched(self):
        self.fake.tool("gtk-launch")
        self.entry("org.gnome.Terminal.desktop", "Name=Terminal", "Name[pt_BR]=Terminal", "Exec=gnome-terminal")
        self.entry("helper.desktop", "Name=Terminal helper", "NoDisplay=true")
        self.entry("kde/konsole.desktop", "Name=Konsole")
        self.entry("vlc.desktop", "Name[pt_BR]=Reprodutor VLC", "Name=VLC media player")
        cases = [("Terminal", "org.gnome.Terminal"), ("terminal", "org.gnome.Terminal"),
                 ("/Applications/Konsole.app", "kde-konsole"), ("reprodutor vlc", "vlc"), ("VLC", "vlc")]
        for name, desktop_id in cases:
            with self.subTest(name):
                self.assertOk(self.fake.run("open", "-a", name))
                self.assertEqual(self.fake.argvs("gtk-launch")[-1], [desktop_id])

    def test_what_a_launcher_starts_keeps_none_of_our_streams(self):
        # The dock reads open's streams until open ends; an application that kept them would hold it.
        self.entry("term.desktop", "Name=Terminal")
        pids = self.fake.file("pids")
        self.addCleanup(kill_listed, pids)
        for launcher, args in [("gtk-launch", ["-a", "Terminal"]), ("xdg-open", ["-a", "explorer.exe"])]:
            with self.subTest(launcher):
                self.fake.file(f"bin/{launcher}", f"#!/bin/sh\n/bin/sleep 60 &\necho $! >> {pids}\n", 0o755)
                self.assertOk(self.fake.run("open", *args, timeout=20))

    def test_a_users_entry_hides_the_systems_entry_of_the_same_id(self):
        self.fake.tool("gtk-launch")
        self.entry("code.desktop", "Name=Visual Studio Code", "Hidden=true", folder="data-home/applications")
        self.entry("code.desktop", "Name=Visual Studio Code")
        self.fake.tool("code")
        self.assertOk(self.fake.run("open", "-a", "Visual Studio Code"))
        self.assertEqual(self.fake.calls("gtk-launch"), [])
        self.assertTrue(self.fake.wait_for_call("code"))

    def test_known_names_and_plain_names_fall_back_to_commands(self):
        for name, command in [("Google Chrome", "chromium"), ("Terminal", "x-terminal-emulator"),
                              ("Spotify", "spotify"), ("Foo Bar.app", "foo-bar")]:
            with self.subTest(name):
                self.fake.tool(command)
                self.assertOk(self.fake.run("open", "-a", name))
                self.assertEqual(self.fake.wait_for_call(command)[0]["argv"], [])

    def test_unknown_applications_fail(self):
        self.fake.tool("gtk-launch")
        for name in ["notepad.exe", "C:\\Tools\\app.exe", "/Applications/Safari.app", ".app", "ls; rm -rf ~"]:
            with self.subTest(name):
                self.assertFailed(self.fake.run("open", "-a", name), "Unable to find application named")
        self.assertEqual(self.fake.calls(), [])

    def test_the_windows_file_explorer_opens_the_home_folder(self):
        self.fake.tool("gtk-launch")
        self.entry("explorer.desktop", "Name=explorer.exe")
        # gio when it is there, else xdg-open.
        for opener, argv in [("xdg-open", [self.fake.home]), ("gio", ["open", self.fake.home])]:
            self.fake.tool(opener)
            for name in ["explorer.exe", "Explorer.EXE", "explorer.exe.app"]:
                with self.subTest(opener=opener, name=name):
                    self.assertOk(self.fake.run("open", "-a", name))
                    self.assertEqual(self.fake.argvs(opener)[-1], argv)
        self.assertEqual(self.fake.calls("gtk-launch"), [])

    def test_the_file_explorer_fails_when_the_folder_cannot_be_opened(self):
        self.assertFailed(self.fake.run("open", "-a", "explorer.exe"), "neither gio nor xdg-open is installed")
        self.fake.tool("xdg-open", {"rc": 4})
        self.assertFailed(self.fake.run("open", "-a", "explorer.exe"), "xdg-open could not open explorer.exe")
        self.fake.tool("gio", {"rc": 2})
        self.assertFailed(self.fake.run("open", "-a", "explorer.exe"), "no application could open explorer.exe")

    def test_started_programs_do_not_see_the_stand_in_programs(self):
        self.fake.tool("spotify")
        self.assertOk(self.fake.run("open", "-a", "Spotify", extra_path=[PLATFORM_BIN]))
        path = self.fake.wait_for_call("spotify")[0]["env"]["PATH"].split(":")
        self.assertNotIn(PLATFORM_BIN, path)
        self.assertIn(self.fake.bin, path)


class OpenPathTest(FakeDesktopTest):
    def test_each_kind_of_path_goes_to_its_opener(self):
        self.fake.tool("xdg-open")
        self.fake.tool("gio")
        document = self.fake.file("docs/notes -x.txt", "x")
        entry = self.fake.file("docs/app.desktop", "[Desktop Entry]\nType=Application\nExec=true\n")
        self.assertOk(self.fake.run("open", document))
        self.assertOk(self.fake.run("open", entry))
        self.assertEqual([(c["tool"], c["argv"]) for c in self.fake.calls()],
                         [("gio", ["open", document]), ("gio", ["launch", entry])])

    def test_a_document_whose_viewer_stays_open_is_handed_over_and_lives_on(self):
        # gio returns once the viewer runs; xdg-open without a desktop environment runs the viewer
        # in the foreground and waits for it, here for longer than the run below allows.
        document = self.fake.file("docs/notes.txt", "x")
        pids = self.fake.file("pids")
        self.addCleanup(kill_listed, pids)
        launchers = {"gio": f"/bin/sleep 60 &\necho $! >> {pids}\n", "xdg-open": f"echo $$ >> {pids}\nexec /bin/sleep 60\n"}
        for launcher, body in launchers.items():
            with self.subTest(launcher):
                for name in launchers:
                    if os.path.exists(os.path.join(self.fake.bin, name)):
                        os.remove(os.path.join(self.fake.bin, name))
                self.fake.file(f"bin/{launcher}", f"#!/bin/sh\n{body}", 0o755)
                self.assertOk(self.fake.run("open", document, timeout=20))
                with open(pids) as f:
                    viewer = int(f.read().split()[-1])
                # Alive after open ended, and in a session of its own: ending open's group spares it.
                self.assertTrue(running(viewer), launcher)
                self.assertNotEqual(os.getsid(viewer), os.getsid(0))
                self.assertNotEqual(os.getpgid(viewer), os.getpgid(0))

    def test_an_executable_is_started(self):
        program = self.fake.tool("my-app")
        self.assertOk(self.fake.run("open", program))
        self.assertTrue(self.fake.wait_for_call("my-app"))

    def test_refusals(self):
        self.fake.tool("xdg-open")
        dmg = self.fake.file("NorvixDock_0.5.0.DMG", b"x")
        cases = [([dmg], "disk image"), ([dmg + ".gone"], "does not exist"), ([], "usage"), (["-x"], "usage"),
                 (["-a"], "usage"), (["-a", "A", "B"], "usage"), (["-R", dmg], "usage")]
        for args, message in cases:
            with self.subTest(args=args):
                self.assertFailed(self.fake.run("open", *args), message)
        self.assertEqual(self.fake.calls(), [])


class SipsTest(FakeDesktopTest):
    def test_prints_the_size_as_the_core_reads_it(self):
        self.fake.tool("identify", {"stdout": "640 480\n640 480\n"})
        image = self.fake.file("clip [0] msl:x.png", b"\x89PNG fake")
        done = self.fake.run("sips", "-g", "pixelWidth", "-g", "pixelHeight", image)
        self.assertOk(done)
        self.assertEqual(done.stdout.decode(), f"{image}\n  pixelWidth: 640\n  pixelHeight: 480\n")
        # The bytes reach identify on its standard input; the file name is never given to it.
        self.assertEqual(self.fake.calls("identify")[0]["argv"], ["-format", "%w %h\n", "-"])
        self.assertEqual(self.fake.calls("identify")[0]["stdin"], b"\x89PNG fake")

    def test_unreadable_images_and_other_uses_fail(self):
        image = self.fake.file("a.png", b"not an image")
        self.fake.tool("identify", {"rc": 1, "stdout": "identify: no decode delegate"})
        cases = [(["-g", "pixelWidth", "-g", "pixelHeight", image], "cannot read image"),
                 (["-g", "pixelWidth", image + ".gone"], "cannot read image"),
                 (["-g", "format", image], "not supported"), (["-s", "format", "png", image], "unsupported option"),
                 (["-g", "pixelWidth"], "usage"), ([image], "usage")]
        for args, message in cases:
            with self.subTest(args=args):
                done = self.fake.run("sips", *args)
                self.assertFailed(done, message)
                self.assertNotIn(b"pixelWidth:", done.stdout)


if __name__ == "__main__":
    unittest.main()
