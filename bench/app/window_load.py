#!/usr/bin/env python3
"""What the program's main window costs the whole process, as the system counts it: the ticks of /proc/PID/stat over
ten seconds, at rest with no sound card, at rest with silence in the scope while a JACK server takes it, and while a
key is held. Needs a display: see scripts/with-display.

Usage: window_load.py PROGRAM [PICTURE_FOLDER]
"""

import os
import pathlib
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests/program"))
from driver import Program, jack_server

KEY = (430, 690)
SECONDS = 10
TICKS = os.sysconf("SC_CLK_TCK")


def ticks(process):
    # utime and stime: the fields after the name, which may hold spaces, are counted from its closing parenthesis.
    fields = pathlib.Path(f"/proc/{process.pid}/stat").read_text().rpartition(")")[2].split()
    return int(fields[11]) + int(fields[12])


def load(program, what):
    time.sleep(2)  # past what the last gesture set moving
    before = ticks(program.process)
    time.sleep(SECONDS)
    used = ticks(program.process) - before
    print(f"{what:<20} {used:5} of {SECONDS * TICKS} ticks: {100 * used / (SECONDS * TICKS):5.1f} % of a core")


def main(executable, pictures=None):
    executable = pathlib.Path(executable).resolve()
    with tempfile.TemporaryDirectory() as home, Program(executable, home) as program:
        load(program, "with no sound card")
    with tempfile.TemporaryDirectory() as home, jack_server(), Program(executable, home) as program:
        load(program, "at rest")
        if pictures:
            program.screenshot(pathlib.Path(pictures, "window-at-rest.png"))
        with program.holding(KEY):
            load(program, "a note held")
            if pictures:
                program.screenshot(pathlib.Path(pictures, "window-playing.png"))
                time.sleep(0.3)
                program.screenshot(pathlib.Path(pictures, "window-playing-later.png"))


if __name__ == "__main__":
    main(*sys.argv[1:])
