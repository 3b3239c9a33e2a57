#!/usr/bin/env python3
"""What the terminal front-end costs a person's terminal, measured through a real pty:
the bytes sent for one menu key press and for a whole search of the demo catalogue, and the
time from start to the title screen drawn (median of 21 starts). The cursor position query
(ESC [6n) is answered as a terminal answers it, with the cursor at the top left.

    python3 bench/terminal_bench.py BUILD_FOLDER
"""
import os
import pty
import select
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
demo = tempfile.mkdtemp()
subprocess.run([os.path.join(build, "make_demo_collection"), demo], check=True)
with open(os.path.join(demo, "VORLANDA.CFG"), "wb") as cfg:
    cfg.write(b"P.EXE\r\n\r\n")


def start():
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.environ["COLORTERM"] = "truecolor"
        os.execv(os.path.join(build, "quorvista"), ["quorvista", demo])
    return pid, fd


CURSOR_QUERY = b"\x1b[6n"


def read_until_quiet(fd, quiet=0.3, wanted=None, limit=10.0, stop_at_wanted=False):
    data = b""
    answered = 0
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if stop_at_wanted and wanted in data:
            break
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            if wanted is None or wanted in data:
                break
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
        while data.count(CURSOR_QUERY) > answered:
            os.write(fd, b"\x1b[1;1R")
            answered += 1
    return data


def finish(pid, fd):
    os.write(fd, b"\x1b")
    time.sleep(0.1)
    os.write(fd, b"\x1b")
    read_until_quiet(fd, 0.2)
    os.waitpid(pid, 0)
    os.close(fd)


pid, fd = start()
read_until_quiet(fd, wanted=b"Data Manager")
os.write(fd, b"\x1b[B")
menu_key = read_until_quiet(fd)
os.write(fd, b"\x1b[A\r")
read_until_quiet(fd, wanted=b"recherche")
os.write(fd, b"mod\r")
search = read_until_quiet(fd, wanted=b"Auteur")
finish(pid, fd)

starts = []
for _ in range(21):
    began = time.monotonic()
    pid, fd = start()
    read_until_quiet(fd, wanted=b"Quitter", stop_at_wanted=True)
    starts.append((time.monotonic() - began) * 1000)
    finish(pid, fd)

print(f"one menu key press (Down): {len(menu_key)} bytes (goal: at most 200)")
print(f"a whole search for \"mod\" from the typed text to the drawn list: {len(search)} bytes (goal: at most 8192)")
print(f"start to title screen drawn: {statistics.median(starts):.1f} ms (median of 21)")
subprocess.run(["rm", "-rf", demo])
