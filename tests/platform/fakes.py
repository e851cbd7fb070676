"""Fake desktop tools for the platform programs' tests.

Each fake is a small program in a private bin folder that is the whole PATH of the program under
test, so no real xclip, wmctrl or tesseract is ever reached. A fake records its argv, its standard
input and the PATH, NORVIX_* and OMP_* variables, then answers by the first rule whose "when" text
occurs in its space-joined arguments."""
import os
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PLATFORM_BIN = os.path.join(ROOT, "platform", "bin")

# A shell script, not Python: the fakes are started often and must start fast.
STUB_HEAD = r"""#!/bin/bash
here="${0%/*}"; name="${0##*/}"
rec="$here/calls/${EPOCHREALTIME/./}-$$-$name"
/bin/cat >"$rec.stdin"
for v in $(compgen -e); do case "$v" in PATH|NORVIX_*|OMP_*) printf '%s=%s\0' "$v" "${!v}";; esac; done >"$rec.env"
if (( $# )); then printf '%s\0' "$@"; fi >"$rec.argv"  # last: a call counts once its argv is there
joined="$*"
"""


def stub(rules, rule_dir, name):
    lines = [STUB_HEAD]
    for i, rule in enumerate(rules):
        out = os.path.join(rule_dir, f"{name}.out{i}")
        with open(out, "wb") as f:
            if "stdout_file" in rule:
                with open(rule["stdout_file"], "rb") as src:
                    f.write(src.read())
            f.write(rule.get("stdout", "").encode())
        lines.append(f"if [[ \"$joined\" == *{shlex.quote(rule.get('when', ''))}* ]]; then "
                     f"/bin/cat {shlex.quote(out)}; exit {int(rule.get('rc', 0))}; fi\n")
    return "".join(lines) + "exit 0\n"


def running(pid):
    """Whether the process runs (a zombie waiting for its parent does not)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def kill_listed(pid_file):
    """Kills the processes whose ids the file lists, one a line; for clean-ups."""
    with open(pid_file) as f:
        for pid in f.read().split():
            try:
                os.kill(int(pid), 9)
            except ProcessLookupError:
                pass


def read_stand_in(name):
    with open(os.path.join(PLATFORM_BIN, name), encoding="utf-8") as f:
        return f.read()


class FakeDesktop:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="norvix-platform-")
        self.bin = os.path.join(self.dir, "bin")
        self.home = os.path.join(self.dir, "home")
        self.rules = os.path.join(self.dir, "rules")
        for d in (self.bin, self.home, self.rules, os.path.join(self.bin, "calls")):
            os.makedirs(d)

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def tool(self, name, *rules):
        """Adds a fake tool; each rule is a dict with optional when, stdout, stdout_file and rc."""
        path = os.path.join(self.bin, name)
        with open(path, "w") as f:
            f.write(stub(rules, self.rules, name))
        os.chmod(path, 0o755)
        return path

    def file(self, relative, content=b"", mode=0o644):
        path = os.path.join(self.dir, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content if isinstance(content, bytes) else content.encode())
        os.chmod(path, mode)
        return path

    def calls(self, tool=None):
        """The calls in the order they were made: dicts of tool, argv, stdin (bytes) and env."""
        folder = os.path.join(self.bin, "calls")
        records = []
        for file in sorted(f for f in os.listdir(folder) if f.endswith(".argv")):
            base = os.path.join(folder, file[:-len(".argv")])
            with open(base + ".argv", "rb") as f:
                argv = [a.decode() for a in f.read().split(b"\0")[:-1]]
            with open(base + ".stdin", "rb") as f:
                stdin = f.read()
            with open(base + ".env", "rb") as f:
                env = dict(e.decode().split("=", 1) for e in f.read().split(b"\0")[:-1])
            records.append({"tool": file[:-len(".argv")].split("-", 2)[2], "argv": argv, "stdin": stdin, "env": env})
        return [r for r in records if tool is None or r["tool"] == tool]

    def forget_calls(self):
        folder = os.path.join(self.bin, "calls")
        for file in os.listdir(folder):
            os.remove(os.path.join(folder, file))

    def argvs(self, tool):
        return [r["argv"] for r in self.calls(tool)]

    def wait_for_call(self, tool, seconds=5):
        """For programs that start a tool in the background and do not wait for it."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.calls(tool):
                return self.calls(tool)
            time.sleep(0.02)
        return []

    def run(self, program, *args, env=None, extra_path=(), timeout=30, input=None):
        full_env = {"PATH": ":".join(list(extra_path) + [self.bin]), "HOME": self.home,
                    "XDG_DATA_HOME": os.path.join(self.dir, "data-home"),
                    "XDG_DATA_DIRS": os.path.join(self.dir, "share"), "LANG": "C.UTF-8"}
        full_env.update(env or {})
        stdin = {"input": input} if input is not None else {"stdin": subprocess.DEVNULL}
        return subprocess.run([os.path.join(PLATFORM_BIN, program), *args], env=full_env,
                              capture_output=True, timeout=timeout, **stdin)


class FakeDesktopTest(unittest.TestCase):
    def setUp(self):
        self.fake = FakeDesktop()
        self.addCleanup(self.fake.close)

    def assertOk(self, done):
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))

    def assertFailed(self, done, message=None):
        self.assertNotEqual(done.returncode, 0, done.stdout.decode(errors="replace"))
        if message is not None:
            self.assertIn(message, done.stderr.decode(errors="replace"))
