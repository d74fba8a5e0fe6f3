#!/usr/bin/env python3
"""Drives a running Audacity 3.2 through its scripting pipe (mod-script-pipe), for audacity.sh.

  audacity-pipe.py register              wait for the main window, then quit (Ctrl+Q), so that
                                         the plug-ins it registered are saved
  audacity-pipe.py apply PATH IN OUT     apply the effect registered for PATH (an LV2 URI or a
                                         module's path) to IN at its defaults, export OUT

Modal start-up dialogs keep the pipe from answering, so they are closed with xdotool first.
Environment: DISPLAY (Audacity's X server), AUDACITY_REGISTRY (its pluginregistry.cfg, for
apply), AUDACITY_SECONDS (the whole run's time limit, default 180).
"""
import json
import os
import signal
import subprocess
import sys
import time

DEADLINE = time.time() + float(os.environ.get("AUDACITY_SECONDS", "180"))
PIPE_TO = f"/tmp/audacity_script_pipe.to.{os.getuid()}"
PIPE_FROM = f"/tmp/audacity_script_pipe.from.{os.getuid()}"
# The button that closes each dialog without changing anything.
DIALOG_KEYS = {"New Plugins": ["Tab", "Tab", "space"], "Manage Plugins": ["Escape"],
               "Welcome to Audacity!": ["Escape"]}


def seconds_left():
    left = DEADLINE - time.time()
    if left <= 0:
        sys.exit("time limit reached")
    return left


def xdotool(*args):
    try:
        return subprocess.run(["xdotool", *args], capture_output=True, text=True,
                              timeout=10).stdout
    except subprocess.TimeoutExpired:
        return ""


def wait_for_main_window():
    quiet = 0
    while quiet < 2:  # two looks in a row with the main window alone
        seconds_left()
        for title, keys in DIALOG_KEYS.items():
            for window in xdotool("search", "--name", f"^{title}$").split():
                print(f"closing the dialog {title!r}", flush=True)
                xdotool("windowfocus", "--sync", window)
                xdotool("key", *keys)
        names = xdotool("search", "--name", ".", "getwindowname", "%@").splitlines()
        others = [n for n in names if n not in ("Audacity", "audacity", "")]
        quiet = quiet + 1 if "Audacity" in names and not others else 0
        time.sleep(1)


class Pipe:
    """Both ends open for the whole run: Audacity stops serving when the writer closes."""

    def __init__(self):
        while not (os.path.exists(PIPE_TO) and os.path.exists(PIPE_FROM)):
            seconds_left()
            time.sleep(0.5)
        signal.signal(signal.SIGALRM, lambda *_: sys.exit("the scripting pipe did not answer"))
        signal.alarm(int(seconds_left()) + 1)
        self.to = open(PIPE_TO, "w")
        self.back = open(PIPE_FROM, "r")

    def send(self, command):
        self.to.write(command + "\n")
        self.to.flush()
        lines = []
        while True:
            line = self.back.readline()
            if not line:
                sys.exit(f"Audacity closed the pipe during {command}")
            if line == "\n" and any(x.startswith("BatchCommand finished") for x in lines):
                break
            lines.append(line)
        text = "".join(lines)
        return "BatchCommand finished: OK" in text, text


def registered_name(registry, path):
    current = None
    with open(registry, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("Path="):
                current = line[5:].split(";")[0]
            elif line.startswith("Symbol=") and current == path:
                return line[7:]
    return None


def register():
    wait_for_main_window()
    window = xdotool("search", "--name", "^Audacity$").split()
    if not window:
        sys.exit("no Audacity main window")
    xdotool("windowfocus", "--sync", window[0])
    xdotool("key", "ctrl+q")


def apply(path, source, target):
    wait_for_main_window()
    pipe = Pipe()
    name = registered_name(os.environ["AUDACITY_REGISTRY"], path)
    if not name:
        sys.exit(f"Audacity registered no effect for {path}")
    ok, text = pipe.send("GetInfo: Type=Commands Format=JSON")
    commands = json.loads(text[:text.rfind("BatchCommand finished")])
    ids = [c["id"] for c in commands if c.get("name") == name]
    if not ok or not ids:
        sys.exit(f"no scripting command for the effect {name!r}")
    for command in (f'Import2: Filename="{os.path.abspath(source)}"', "SelectAll:", f"{ids[0]}:",
                    f'Export2: Filename="{os.path.abspath(target)}" NumChannels=2'):
        ok, text = pipe.send(command)
        print(f"{command}: {'OK' if ok else 'FAILED'}", flush=True)
        if not ok:
            sys.exit(text)


if __name__ == "__main__":
    if sys.argv[1:2] == ["register"] and len(sys.argv) == 2:
        register()
    elif sys.argv[1:2] == ["apply"] and len(sys.argv) == 5:
        apply(*sys.argv[2:])
    else:
        sys.exit(__doc__)
