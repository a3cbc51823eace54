"""Works the standalone program from outside: real clicks and keys, the screen, and what it plays to a JACK server."""

import array
import contextlib
import fcntl
import math
import os
import pathlib
import re
import subprocess
import tempfile
import time
import wave

PATIENCE = 30  # seconds; only a failing test waits that long
SAMPLE_RATE = 48000


def run(*command):
    return subprocess.run([str(word) for word in command], check=True, capture_output=True, timeout=PATIENCE).stdout


def wait_for(what, probe):
    """Returns the first true answer of `probe`."""
    deadline = time.monotonic() + PATIENCE
    while not (answer := probe()):
        if time.monotonic() > deadline:
            raise AssertionError(f"waited in vain for {what}")
        time.sleep(0.05)
    return answer


def rms(samples):
    return math.sqrt(sum(sample * sample for sample in samples) / len(samples))


def brightness(samples):
    """The level of the signal's slope over its own: it rises with the share of high frequencies."""
    return rms([b - a for a, b in zip(samples, samples[1:])]) / rms(samples)


@contextlib.contextmanager
def jack_server():
    name = "quorvelin-test"
    os.environ.update(JACK_DEFAULT_SERVER=name, JACK_NO_AUDIO_RESERVATION="1", JACK_NO_START_SERVER="1")
    # Clients of one name collide even on different servers, so test runs take turns.
    with open(pathlib.Path(tempfile.gettempdir(), f"{name}-{os.getuid()}.lock"), "w") as turn:
        fcntl.flock(turn, fcntl.LOCK_EX)
        server = subprocess.Popen(f"jackd -n {name} --no-realtime -d dummy -r {SAMPLE_RATE} -p 2048".split(),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for("the JACK server", lambda: subprocess.run("jack_lsp", capture_output=True).returncode == 0)
            yield
        finally:
            server.terminate()
            server.wait()


class Program:
    """One run of the program. Points and areas are in the window's pixels."""

    def __init__(self, executable, home, search_path="", stderr=subprocess.DEVNULL):
        self.home = pathlib.Path(home)
        # Without a configuration ALSA has no devices, so the program takes JACK even where there is a sound card.
        # Without a search path it finds no desktop's file chooser, and shows its own.
        environment = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home), ALSA_CONFIG_PATH=os.devnull,
                           PATH=str(search_path))
        self.process = subprocess.Popen([executable], cwd=home, env=environment, stderr=stderr)

    def __enter__(self):
        try:
            self.window = wait_for("the window", lambda: self.windows("^Quorvelin$"))[0]
            wait_for("the first paint", lambda: len(set(self.pixels((0, 0, 300, 100)))) > 50)
        except BaseException:
            self.process.kill()
            raise
        return self

    def __exit__(self, *failure):
        self.process.kill()
        self.process.wait()

    def quit(self):
        """Closes the window as the window manager does, and returns the exit code."""
        run("xdotool", "windowactivate", "--sync", self.window, "key", "alt+F4")
        return self.process.wait(PATIENCE)

    # The screen

    @staticmethod
    def windows(title):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], capture_output=True, text=True)
        return found.stdout.split()

    def geometry(self, window=None):
        text = run("xwininfo", "-id", window or self.window).decode()
        fields = ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")
        return tuple(int(re.search(field + r": +(-?\d+)", text)[1]) for field in fields)

    def resize(self, width, height):
        run("xdotool", "windowmove", self.window, 40, 20, "windowsize", "--sync", self.window, width, height)

    def pixels(self, area):
        return run("import", "-silent", "-window", self.window, "-crop", "{2}x{3}+{0}+{1}".format(*area), "-depth", 8,
                   "rgb:-")

    def settled_pixels(self, area):
        def twice_the_same():
            first = self.pixels(area)
            time.sleep(0.5)
            return first if self.pixels(area) == first else None

        return wait_for("the picture to stand still", twice_the_same)

    def screenshot(self, path):
        """With whatever lies above the window."""
        run("import", "-silent", "-window", "root", "-crop", "{2}x{3}+{0}+{1}".format(*self.geometry()), "+repage", path)

    @contextlib.contextmanager
    def changing(self, what, area):
        """What is done inside must change that part of the window."""
        before = self.pixels(area)
        yield
        wait_for(what, lambda: self.pixels(area) != before)

    # The mouse and the keys

    def mouse(self, point, *then):
        run("xdotool", "mousemove", "--window", self.window, "--", *point, *then)

    def click(self, point):
        self.mouse(point, "sleep", 0.05, "mousedown", 1, "sleep", 0.05, "mouseup", 1)

    @contextlib.contextmanager
    def holding(self, point):
        self.mouse(point, "mousedown", 1)
        yield
        run("xdotool", "mouseup", 1)

    def drag(self, start, dx, dy):
        with self.holding(start):
            for step in range(1, 5):
                self.mouse((start[0] + dx * step // 4, start[1] + dy * step // 4), "sleep", 0.03)

    def pick(self, menu_button, position):
        """Opens a pop-up menu and takes the enabled item at that position, counting from 1."""
        self.click(menu_button)
        wait_for("the menu", lambda: self.windows("^menu$"))
        run("xdotool", "key", "--delay", 30, *["Down"] * position, "Return")
        wait_for("the menu to close", lambda: not self.windows("^menu$"))

    def click_item(self, menu_button, height):
        """Opens a pop-up menu and clicks the item at that height in the menu's own pixels."""
        self.click(menu_button)
        menu = wait_for("the menu", lambda: self.windows("^menu$"))[0]
        _, _, width, _ = self.geometry(menu)
        run("xdotool", "mousemove", "--window", menu, width // 2, height, "sleep", 0.3, "mousedown", 1, "sleep", 0.05,
            "mouseup", 1)
        wait_for("the menu to close", lambda: not self.windows("^menu$"))

    @staticmethod
    def type(text):
        run("xdotool", "key", "ctrl+a", "type", text)

    def choose_file(self, title, path):
        """Answers JUCE's own file chooser."""
        chooser = wait_for(title, lambda: self.windows(title))[0]
        _, _, width, height = self.geometry(chooser)
        run("xdotool", "windowactivate", "--sync", chooser, "mousemove", "--window", chooser, width // 2, height - 60,
            "click", 1, "sleep", 0.2)
        self.type(str(path))
        run("xdotool", "key", "Return", "sleep", 0.2, "mousemove", "--window", chooser, width - 55, height - 24,
            "click", 1)
        wait_for("the chooser to close", lambda: not self.windows(title))

    # The sound

    def record(self, seconds=1):
        """The left output, from -1 to 1."""
        port = run("jack_lsp", "--connections", "system:playback_1").decode().split()[1]
        path = self.home / "recording.wav"
        run("jack_rec", "-f", path, "-d", seconds, "-b", 16, "-B", 1 << 18, port)
        with wave.open(str(path)) as recording:
            return [sample / 32768 for sample in array.array("h", recording.readframes(recording.getnframes()))]
