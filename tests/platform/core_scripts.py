"""The script texts the native core hands to osascript, read from its C++ sources.

Fixed scripts are taken from their constants. Scripts the core assembles around a process id or a
player command are kept here as templates; `template_pieces_in_source` checks that every fixed piece
of a template is still a string literal of the source, so the copy cannot drift from the core."""
import os
import re

from fakes import ROOT

SOURCES = {
    "clipboard": "src/clipboard/actions.cpp",
    "windows": "src/os/windows/windows_os_manager.cpp",
    "media": "src/media/media.cpp",
}

# constant -> (source, language)
CONSTANTS = {
    "kPasteScript": ("clipboard", "AppleScript"),
    "kOcrScript": ("clipboard", "JavaScript"),
    "kCopyImageScript": ("clipboard", "AppleScript"),
    "kCaptureScript": ("clipboard", "AppleScript"),
    "kListScript": ("windows", "AppleScript"),
    "kChooseFileScript": ("windows", "AppleScript"),
    "kTrackScript": ("media", "AppleScript"),
}

# name -> (source, template); {PID} is a process id, {CMD} a player command of the key table.
TEMPLATES = {
    "focus": ("windows", 'tell application "System Events" to set frontmost of (first process whose unix id is {PID}'
                         ') to true'),
    "close": ("windows", 'tell application "System Events" to tell (first process whose unix id is {PID}'
                         ') to click (first button of front window whose subrole is "AXCloseButton")'),
    "media key": ("media", 'tell application "System Events"\n'
                           '\tset spotifyRunning to (exists process "Spotify")\n'
                           '\tset musicRunning to (exists process "Music")\n'
                           'end tell\n'
                           'if spotifyRunning then\n'
                           '\ttell application "Spotify" to {CMD}\n'
                           'else if musicRunning then\n'
                           '\ttell application "Music" to {CMD}\n'
                           'end if'),
}

# Calls of osascript in the core; a new one needs a script this layer knows.
OSASCRIPT_CALL_SITES = 9

ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"', "'": "'", "0": "\0", "?": "?"}


def read(source):
    with open(os.path.join(ROOT, SOURCES.get(source, source)), encoding="utf-8") as f:
        return f.read()


def literal_groups(src):
    """[(start, end, text)] of the string literals of a C++ source; adjacent literals are one group."""
    groups, pieces, start, i = [], [], None, 0

    def flush(end):
        nonlocal pieces, start
        if pieces:
            groups.append((start, end, "".join(pieces)))
        pieces, start = [], None

    last_end = 0
    while i < len(src):
        c = src[i]
        if src.startswith("//", i):
            i = src.find("\n", i) if "\n" in src[i:] else len(src)
        elif src.startswith("/*", i):
            i = src.index("*/", i) + 2
        elif c.isspace():
            i += 1
        elif c == "R" and src.startswith('R"', i) and not (i and (src[i - 1].isalnum() or src[i - 1] == "_")):
            open_paren = src.index("(", i)
            delim = src[i + 2:open_paren]
            close = src.index(")" + delim + '"', open_paren)
            start = i if start is None else start
            pieces.append(src[open_paren + 1:close])
            i = last_end = close + len(delim) + 2
        elif c == '"':
            start = i if start is None else start
            i += 1
            text = []
            while src[i] != '"':
                if src[i] == "\\":
                    text.append(ESCAPES[src[i + 1]])
                    i += 2
                else:
                    text.append(src[i])
                    i += 1
            pieces.append("".join(text))
            i = last_end = i + 1
        elif c == "'":
            flush(last_end)
            i += 1
            while src[i] != "'":
                i += 2 if src[i] == "\\" else 1
            i += 1
        else:
            flush(last_end)
            i += 1
    flush(last_end)
    return groups


def constant(name):
    source, _language = CONSTANTS[name]
    src = read(source)
    match = re.search(r"\b" + name + r"\s*=\s*", src)
    if match is None:
        raise LookupError(f"{name} is not defined in {SOURCES[source]}")
    return next(text for start, _end, text in literal_groups(src) if start >= match.end())


def template_pieces_in_source(name):
    """The template's fixed pieces that are not a string literal of its source (empty when in step)."""
    source, template = TEMPLATES[name]
    literals = {text for _s, _e, text in literal_groups(read(source))}
    pieces = [p for p in re.split(r"\{PID\}|\{CMD\}", template) if p]
    return [p for p in pieces if p not in literals]


def player_commands():
    """The media key table of the core: command word -> player command."""
    src = read("media")
    table = src[src.index("kKeys[]"):]
    table = table[:table.index("};")]
    return dict(re.findall(r'\{"([^"]+)",\s*"([^"]+)"\}', table))


def script_constant_names():
    """Every k...Script constant defined in the core's sources."""
    names = set()
    for folder, _dirs, files in os.walk(os.path.join(ROOT, "src")):
        for file in files:
            if file.endswith((".cpp", ".hpp")):
                with open(os.path.join(folder, file), encoding="utf-8", errors="replace") as f:
                    names.update(re.findall(r"\b(k\w*Script)\s*=", f.read()))
    return names


def osascript_call_sites():
    count = 0
    for folder, _dirs, files in os.walk(os.path.join(ROOT, "src")):
        for file in files:
            if file.endswith(".cpp"):
                with open(os.path.join(folder, file), encoding="utf-8", errors="replace") as f:
                    count += len(re.findall(r'\{\s*"osascript"\s*,', f.read()))
    return count


def scripts(pid=4242):
    """(label, language, script) of every script the core can send."""
    out = [(name, language, constant(name)) for name, (_source, language) in CONSTANTS.items()]
    out.append(("focus", "AppleScript", TEMPLATES["focus"][1].replace("{PID}", str(pid))))
    out.append(("close", "AppleScript", TEMPLATES["close"][1].replace("{PID}", str(pid))))
    for word, command in player_commands().items():
        out.append((f"media key {word}", "AppleScript", TEMPLATES["media key"][1].replace("{CMD}", command)))
    return out
