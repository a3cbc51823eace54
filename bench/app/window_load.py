#!/usr/bin/env python3
"""What the program's main window costs the whole process, as the system counts it: the ticks of /proc/PID/stat over
ten seconds, at rest with no sound card, at rest with silence in the scope while a JACK server takes it, while a
key is held, and while a chord sounds. The mouse holds one key at a time, so the chord is struck key by key, round
and round: each of its three keys is held for a while in turn, and the default kit's release (1.8 s) keeps the other
two sounding. Needs a display: see scripts/with-display.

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
CHORD = [KEY, (483, 690), (536, 690)]  # E, G and B
CHORD_KEY_SECONDS = 0.6
SECONDS = 10
TICKS = os.sysconf("SC_CLK_TCK")


def ticks_in(stat):
    # utime and stime: the fields after the name, which may hold spaces, are counted from its closing parenthesis.
    fields = stat.read_text().rpartition(")")[2].split()
    return int(fields[11]) + int(fields[12])


def ticks(process):
    return ticks_in(pathlib.Path(f"/proc/{process.pid}/stat"))


def window_thread_ticks(process):
    """Of the threads that serve the window: the message thread, and JUCE's timer thread, which wakes it."""
    total = 0
    for task in pathlib.Path(f"/proc/{process.pid}/task").iterdir():
        try:
            if task.name == str(process.pid) or (task / "comm").read_text().strip() == "JUCE Timer":
                total += ticks_in(task / "stat")
        except FileNotFoundError:  # a thread that has just ended
            pass
    return total


def load(program, what, playing=None):
    """`playing` is called with the time to stop, and plays until then."""
    wait = playing or (lambda end: time.sleep(max(end - time.monotonic(), 0)))
    wait(time.monotonic() + 2)  # past what the last gesture set moving
    before, window_before = ticks(program.process), window_thread_ticks(program.process)
    wait(time.monotonic() + SECONDS)
    used = ticks(program.process) - before
    window = window_thread_ticks(program.process) - window_before
    print(f"{what:<20} {used:5} of {SECONDS * TICKS} ticks: {100 * used / (SECONDS * TICKS):5.1f} % of a core;"
          f" the window's two threads {100 * window / (SECONDS * TICKS):5.1f} %")


def strike_chord(program, end):
    key = 0
    while time.monotonic() < end:
        with program.holding(CHORD[key]):
            time.sleep(CHORD_KEY_SECONDS)
        key = (key + 1) % len(CHORD)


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
        load(program, "a chord", lambda end: strike_chord(program, end))
        if pictures:
            with program.holding(CHORD[0]):
                time.sleep(0.5)
                program.screenshot(pathlib.Path(pictures, "window-chord.png"))


if __name__ == "__main__":
    main(*sys.argv[1:])
