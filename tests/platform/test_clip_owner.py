"""norvix-clip-owner against a real X server (a private Xvfb), read back with xclip."""
import os
import shutil
import signal
import subprocess
import time
import unittest

from fakes import PLATFORM_BIN

OWNER = os.path.join(PLATFORM_BIN, "norvix-clip-owner")
TEXT_TYPES = ["UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT"]


@unittest.skipUnless(shutil.which("Xvfb") and shutil.which("xclip"), "needs Xvfb and xclip")
class ClipOwnerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        read, write = os.pipe()
        cls.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp"], pass_fds=(write,),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        cls.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": f":{number}"}

    @classmethod
    def tearDownClass(cls):
        cls.owners("kill")
        cls.xvfb.terminate()
        cls.xvfb.wait(10)

    @classmethod
    def owners(cls, action="list"):
        """Owner processes serving this display (found through their environment)."""
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    if OWNER.encode() not in f.read():
                        continue
                with open(f"/proc/{pid}/environ", "rb") as f:
                    if f"DISPLAY={cls.env['DISPLAY']}".encode() not in f.read().split(b"\0"):
                        continue
            except OSError:
                continue
            found.append(int(pid))
            if action == "kill":
                os.kill(int(pid), signal.SIGTERM)
        return found

    def own(self, data):
        return subprocess.run([OWNER], input=data, env=self.env, capture_output=True, timeout=10)

    def read(self, target):
        done = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", target], env=self.env,
                              capture_output=True, timeout=10)
        return done.returncode, done.stdout

    def test_offers_the_text_under_every_text_type_and_returns_while_a_child_serves(self):
        text = "ação \"quoted\" $(x)\nsegunda linha".encode()
        done = self.own(text)
        self.assertEqual(done.returncode, 0, done.stderr)
        status, targets = self.read("TARGETS")
        self.assertEqual(status, 0)
        self.assertTrue(set(TEXT_TYPES) <= set(targets.decode().split()), targets)
        for target in TEXT_TYPES:
            with self.subTest(target):
                self.assertEqual(self.read(target), (0, text))
        self.assertNotEqual(self.read("image/png")[0], 0)

    def test_serves_a_large_text_whole(self):
        text = (b"0123456789abcdef" * 16384)[:200000]
        self.assertEqual(self.own(text).returncode, 0)
        self.assertEqual(self.read("text/plain"), (0, text))

    def test_ends_when_another_client_takes_the_clipboard(self):
        self.assertEqual(self.own(b"first").returncode, 0)
        self.assertEqual(self.own(b"second").returncode, 0)
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=b"third", env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
        deadline = time.monotonic() + 5
        while self.owners() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(self.owners(), [])
        self.assertEqual(self.read("UTF8_STRING"), (0, b"third"))


if __name__ == "__main__":
    unittest.main()
