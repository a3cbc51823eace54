#!/usr/bin/python3
"""Takes the pictures of docs/images from the running program, as a new user sees it. Needs a display.

Usage: screenshots.py PROGRAM
"""

import pathlib
import sys
import tempfile
import time

from PIL import Image

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests/program"))
sys.dont_write_bytecode = True
from driver import Program, jack_server

SETTLING = 1.5  # seconds
COLOURS = 128

# Points and areas (left, top, right, bottom), at the design size.
KEY, PRESET_NAME = (430, 690), (515, 50)
SHOW_OSC1, EDIT_WAVE = (529, 94), (715, 502)
OPEN_EDITOR, OPEN_INSPECTOR, CLOSE = (701, 52), (701, 18), (24, 24)
PAGE_OSC1, PAGE_MATRIX = (390, 34), (270, 118)
FIRST_WAVE, FIRST_DESTINATION = (445, 400), (432, 286)
INSPECTOR_OSC1 = (537, 91)
RING, BROWSER = (270, 70, 770, 600), (312, 24, 724, 330)
EDITOR_CENTRE = (264, 138, 762, 700)


def shoot(program, name, area=None):
    time.sleep(SETTLING)
    path = ROOT / "docs/images" / f"{name}.png"
    program.screenshot(path)
    picture = Image.open(path).convert("RGB").crop(area)
    picture.quantize(COLOURS, Image.Quantize.MAXCOVERAGE, dither=Image.Dither.NONE).save(path, optimize=True)


def click(program, *points):
    for point in points:
        program.click(point)
        time.sleep(SETTLING / 2)


def main(program):
    with program.holding(KEY):
        shoot(program, "main")

    click(program, PRESET_NAME)
    shoot(program, "browser", BROWSER)
    click(program, PRESET_NAME, SHOW_OSC1, EDIT_WAVE)
    shoot(program, "ring", RING)

    click(program, OPEN_EDITOR, PAGE_OSC1)
    shoot(program, "editor")
    click(program, FIRST_WAVE)
    shoot(program, "editor-wave", EDITOR_CENTRE)
    click(program, PAGE_MATRIX, FIRST_DESTINATION)
    shoot(program, "editor-matrix")

    click(program, CLOSE, OPEN_INSPECTOR, INSPECTOR_OSC1)
    shoot(program, "inspector")


if __name__ == "__main__":
    with jack_server(), tempfile.TemporaryDirectory() as home:
        with Program(pathlib.Path(sys.argv[1]).resolve(), home) as running:
            main(running)
