"""The 64-bit deliverables at work. Run it under scripts/with-wine."""

import cmath
import math
import os
import shutil
import sqlite3
import subprocess
import tempfile
import time
import unittest
import zipfile
from array import array
from contextlib import closing, suppress
from pathlib import Path

BUILD = Path(__file__).resolve().parents[2] / "build"
USER = Path(os.environ["WINEPREFIX"], "drive_c/users", os.environ["USER"])
MAKER_FOLDER = USER / "AppData/Roaming/kiv"
PRODUCT_FOLDER = MAKER_FOLDER / "quorvelin"
SOUND_CARD = Path(os.environ["SOUND_CARD_FILE"])
RATE, FRAME_BYTES = 48000, 8
PATIENCE = 120  # seconds

# Places in the window at its first size.
KEY_A = (510, 690)
SAVE_MENU = (661, 52)
SAVE = (700, 84)
SAVE_AS = (700, 108)
NAME_FIELD = (580, 320)
OK = (620, 468)


def wait_until(what, condition, patience=PATIENCE):
    deadline = time.monotonic() + patience
    while not (result := condition()):
        if time.monotonic() > deadline:
            raise TimeoutError(f"Gave up waiting for {what}")
        time.sleep(0.1)
    return result


def repeat_until(what, gesture, condition):
    """Wine loses a click now and then, so a gesture that has had no effect is made again."""
    for _ in range(2):
        gesture()
        with suppress(TimeoutError):
            return wait_until(what, condition, 15)
    gesture()
    return wait_until(what, condition)


def xdotool(*words):
    return subprocess.run(["xdotool", *map(str, words)], capture_output=True, text=True).stdout.split()


def record(seconds):
    """The left channel of what is played from now on."""
    start, length = SOUND_CARD.stat().st_size // FRAME_BYTES * FRAME_BYTES, int(seconds * RATE) * FRAME_BYTES
    wait_until("the sound card", lambda: SOUND_CARD.stat().st_size >= start + length)
    return array("f", SOUND_CARD.read_bytes()[start : start + length])[::2]


def peak(signal):
    return max(map(abs, signal))


def strongest_note_name(signal):
    """The name whose semitones hold the most energy in the two octaves from 220 Hz: above them the third partial of
    an A is an E. Whole semitones, not the lines of the tuning: a note that beats or wavers may leave almost nothing
    at its own frequency, where the window of the recording can even hold a null."""
    n = len(signal)
    hann = [sample * math.sin(math.pi * i / n) ** 2 for i, sample in enumerate(signal)]

    def power(bin):
        turn = -2j * cmath.pi * bin / n
        return abs(sum(sample * cmath.exp(turn * i) for i, sample in enumerate(hann))) ** 2

    names = "A A# B C C# D D# E F F# G G#".split()
    energy = dict.fromkeys(names, 0.0)
    low, high = (220 * 2 ** (semitones / 12) * n / RATE for semitones in (-0.5, 23.5))
    for bin in range(math.ceil(low), math.ceil(high)):
        energy[names[round(12 * math.log2(bin * RATE / n / 220)) % 12]] += power(bin)
    return max(energy, key=energy.get)


class Ear(unittest.TestCase):
    def test_a_note_that_beats_is_named_by_its_semitone_and_a_wrong_rate_is_heard(self):
        def note(fundamental, spread, length=RATE // 4):
            # Each partial as two lines, `spread` hertz either side: in a quarter second, 4 Hz off lands on the nulls
            # of a rectangular window at the partial's own frequency.
            return [sum(math.sin(2 * math.pi * (k * fundamental + side * spread) * i / RATE + k) / k
                        for k in (1, 2, 3) for side in (-1, 1)) for i in range(length)]

        self.assertEqual(strongest_note_name(note(440, 4)), "A")
        self.assertEqual(strongest_note_name(note(440 * 44100 / 48000, 4)), "G#")  # 48 kHz played at 44.1
        self.assertEqual(strongest_note_name(note(415.3, 0)), "G#")


class Harness(unittest.TestCase):
    def test_a_program_that_faults_fails_at_once_with_its_backtrace(self):
        source = "int main(void) { volatile int *nowhere = 0; return *nowhere; }"
        with tempfile.TemporaryDirectory() as folder:
            program = Path(folder, "faults.exe")
            subprocess.run(["x86_64-w64-mingw32-gcc", "-gdwarf-4", "-x", "c", "-o", program, "-"], input=source, text=True,
                           check=True)
            ended = subprocess.run(["wine", program], capture_output=True, text=True, timeout=60)
        self.assertNotEqual(ended.returncode, 0)
        self.assertRegex(ended.stdout, r"Backtrace:\n=>0 .* main\b")


class Program(unittest.TestCase):
    def setUp(self):
        shutil.rmtree(MAKER_FOLDER, ignore_errors=True)
        self.program = subprocess.Popen(["wine", BUILD / "dist-win64/Quorvelin.exe"], stderr=subprocess.DEVNULL)
        self.addCleanup(self.program.wait)
        self.addCleanup(self.program.kill)
        [self.window] = wait_until("the window", lambda: xdotool("search", "--onlyvisible", "--name", "^Quorvelin$"))
        wait_until("the sound card", SOUND_CARD.exists)
        time.sleep(2)

    def mouse(self, place, *action):
        xdotool("mousemove", "--window", self.window, *place, "sleep", 0.2, *action, "sleep", 1)

    def pick_from_save_menu(self, item):
        def menu_is_open():
            return len(xdotool("search", "--onlyvisible", "--class", "quorvelin")) > 1

        # Wine can take seconds over a menu's window, and a click that comes while a dialog closes is lost.
        def open_menu():
            self.mouse(SAVE_MENU, "click", 1)
            return any(time.sleep(1) or menu_is_open() for _ in range(8))

        wait_until("the menu", open_menu)
        self.mouse(item, "click", 1)
        wait_until("the menu to close", lambda: not menu_is_open())

    def test_it_plays_a_note_and_keeps_its_files_in_the_users_folder(self):
        self.assertLess(peak(record(0.2)), 1e-4)
        self.mouse(KEY_A, "mousedown", 1)
        wait_until("the note", lambda: peak(record(0.1)) > 0.02)
        note = record(0.25)
        self.assertLess(peak(note), 1)
        self.assertEqual(strongest_note_name(note), "A")
        self.mouse(KEY_A, "mouseup", 1)
        wait_until("the note's end", lambda: peak(record(0.1)) < 1e-3)

        def save_as():
            self.pick_from_save_menu(SAVE_AS)
            time.sleep(1)
            self.mouse(NAME_FIELD, "click", 1)
            xdotool("key", "End", "type", "--delay", 50, " Claret")
            self.mouse(OK, "click", 1)

        [preset] = repeat_until("the preset", save_as, lambda: list(PRODUCT_FOLDER.glob("patch/*.qvln")))
        first_saved = preset.stat().st_mtime
        repeat_until("the preset to be replaced", lambda: self.pick_from_save_menu(SAVE),
                     lambda: preset.stat().st_mtime > first_saved)

        xdotool("windowactivate", "--sync", self.window, "key", "alt+F4")
        self.assertEqual(self.program.wait(PATIENCE), 0)

        self.assertFalse(str(USER).isascii())
        with zipfile.ZipFile(preset) as archive:
            self.assertIn(b"Claret", archive.read("PATCHDATA.XML"))
        with closing(sqlite3.connect(PRODUCT_FOLDER / "quorvelin.patch_db")) as database:
            found = database.execute("SELECT count(*) FROM ITEMS_FTS WHERE ITEMS_FTS MATCH 'Claret'").fetchone()
            self.assertGreater(found[0], 0)
        self.assertIn("kprefAWinSet", (PRODUCT_FOLDER / "quorvelin.settings").read_text())
        log = (MAKER_FOLDER / "quorvelin.log").read_text()
        self.assertIn("END : zuxaSysDestroy", log)
        self.assertNotIn("KIVERR", log)


class Plugins(unittest.TestCase):
    # The mono re-strike strikes each case twenty times over, since every instance draws its own random numbers:
    # it is statistics of the engine's sound, which the native run holds, and costs minutes under Wine.
    NATIVE_ONLY = "-Hosted.AMonoKitStruckIntoItsReleasePeaksAsAStrikeFromSilence/*"

    def test_both_formats_pass_the_hosted_tests_in_a_windows_host(self):
        command = ["wine", BUILD / "win64/bin/test_plugin_hosted.exe", f"--gtest_filter={self.NATIVE_ONLY}"]
        subprocess.run(command, check=True, timeout=5 * PATIENCE)
