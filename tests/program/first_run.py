#!/usr/bin/env python3
"""A new user's first two runs of the standalone program. Needs a display: see scripts/with-display.

Usage: first_run.py PROGRAM PICTURE_FOLDER
"""

import pathlib
import sys
import tempfile
import xml.etree.ElementTree as xml
import zipfile

sys.dont_write_bytecode = True
from driver import Program, brightness, jack_server, rms, wait_for

# Points, at the design size.
KEY = (430, 690)
PANIC = (1001, 52)
PRESET_NAME, FACTORY_BANK, USER_BANK, FIRST_PRESET = (515, 50), (350, 83), (350, 134), (560, 86)
PATTERN_NAME, SECOND_PATTERN, ARP_SWITCH = (858, 50), (850, 108), (842, 111)
SAVE_MENU, SETTINGS = (662, 52), (738, 52)
MACRO_A1, MACRO_A4, LEFT_PAD, RIGHT_PAD = (120, 170), (220, 250), (159, 482), (871, 482)
SHOW_OSC1, EDIT_WAVE, WAVE_VARIANT = (529, 94), (715, 502), (592, 498)
NAME_OK, ALERT_OK, SETTINGS_DONE = (620, 470), (512, 430), (512, 584)
LANGUAGE, THEME, AUDIO_INPUT, VOICES, BUFFER_SIZE = (580, 211), (580, 261), (580, 311), (390, 451), (770, 451)

# Areas.
SCOPE, RING, OUTPUT_METER = (415, 300, 200, 180), (315, 192, 400, 400), (960, 206, 28, 168)
WAVES = (385, 310, 260, 160)
PRESET_AREA, PATTERN_AREA, LOGO = (430, 38, 170, 26), (800, 38, 115, 26), (13, 6, 90, 90)

AUDIBLE, SILENT = 0.005, 0.0002


def around(point, radius=40):
    return (point[0] - radius, point[1] - radius, 2 * radius, 2 * radius)


def user_presets(home):
    return sorted((home / "kiv/quorvelin/patch").glob("*.qvln"))


def stored_texts(home):
    """The XML of all user presets."""
    return "".join(zipfile.ZipFile(file).read("PATCHDATA.XML").decode() for file in user_presets(home))


def settings(home):
    return {value.get("name"): value.get("val") for value in xml.parse(home / "kiv/quorvelin/quorvelin.settings").getroot()}


def play(program, seconds=1):
    program.click(PANIC)
    with program.holding(KEY):
        return program.record(seconds)


def plays_and_shows_it(program, pictures):
    assert program.geometry()[2:] == (1024, 708)
    assert rms(program.record()) < SILENT
    idle = [program.pixels(area) for area in (SCOPE, OUTPUT_METER)]
    with program.holding(KEY):
        assert rms(program.record()) > AUDIBLE, "a click on the keyboard is not heard"
        for area, before in zip((SCOPE, OUTPUT_METER), idle):
            wait_for("the scope and the meter to move", lambda: program.pixels(area) != before)
        program.screenshot(pictures / "program-playing.png")


def macros_pads_and_ring_respond(program, pictures):
    program.drag(MACRO_A4, 0, 300)  # the default preset's glitter, which passes by its filters
    program.drag(MACRO_A1, 0, 300)
    dull = min(brightness(play(program)) for _ in range(2))  # the first holds the echoes of the note before
    program.drag(MACRO_A1, 0, -300)
    bright = brightness(play(program))
    assert bright > 1.5 * dull, f"the first macro takes the brightness from {dull} to {bright}"
    program.click(PANIC)
    for pad in (LEFT_PAD, RIGHT_PAD):
        with program.changing("the pad's cursor", around(pad, 80)):
            program.drag(pad, 50, -50)
    for button in (SHOW_OSC1, EDIT_WAVE):
        with program.changing("the ring", RING):
            program.click(button)
    program.settled_pixels(WAVES)
    with program.changing("the oscillator's waves", WAVES):
        program.pick(WAVE_VARIANT, 2)
    program.screenshot(pictures / "program-ring.png")
    program.click(EDIT_WAVE)


def choose(program, name_button, name_area, *rows):
    """Opens a selector's drop-down, clicks the rows, and closes it again."""
    with program.changing("the drop-down", around(rows[0], 30)):
        program.click(name_button)
    with program.changing("the chosen name", name_area):
        for row in rows:
            program.click(row)
    with program.changing("the drop-down to close", around(rows[0], 30)):
        program.click(name_button)


def a_pattern_can_be_chosen(program, pictures):
    choose(program, PATTERN_NAME, PATTERN_AREA, SECOND_PATTERN)
    with program.changing("the arpeggiator's switch", around(ARP_SWITCH, 20)):
        program.click(ARP_SWITCH)
    assert rms(play(program)) > AUDIBLE


def presets_can_be_kept(program, pictures):
    home = program.home
    save_as_of_factory, rename, import_file, export_file, delete = 1, 3, 4, 5, 6

    def give_name(item, name):
        with program.changing("the name dialog", LOGO):
            program.pick(SAVE_MENU, item)
        program.type(name)
        program.click(NAME_OK)
        wait_for(f"the preset {name}", lambda: name in stored_texts(home))

    give_name(save_as_of_factory, "First try")
    give_name(rename, "Keeper")
    assert len(user_presets(home)) == 1

    program.pick(SAVE_MENU, export_file)
    program.choose_file("export patch file", home / "Gift.qvln")
    wait_for("the exported file", (home / "Gift.qvln").exists)
    program.pick(SAVE_MENU, import_file)
    program.choose_file("import patch file", home / "Gift.qvln")
    wait_for("the imported preset", lambda: len(user_presets(home)) == 2)

    (home / "Bad.qvln").write_bytes((home / "Gift.qvln").read_bytes()[:300])
    kept = stored_texts(home)
    with program.changing("the alert", around(ALERT_OK, 20)):
        program.pick(SAVE_MENU, import_file)
        program.choose_file("import patch file", home / "Bad.qvln")
    program.screenshot(pictures / "program-alert.png")
    with program.changing("the alert to close", LOGO):
        program.click(ALERT_OK)
    assert stored_texts(home) == kept

    program.pick(SAVE_MENU, delete)
    wait_for("the deletion", lambda: len(user_presets(home)) == 1)
    assert "Keeper" in stored_texts(home)


def presets_can_be_chosen(program, pictures):
    choose(program, PRESET_NAME, PRESET_AREA, FACTORY_BANK, FIRST_PRESET)
    assert rms(play(program)) > AUDIBLE
    choose(program, PRESET_NAME, PRESET_AREA, USER_BANK, FIRST_PRESET)


def settings_can_be_changed(program, pictures):
    with program.changing("the settings", LOGO):
        program.click(SETTINGS)
    with program.changing("the new language", (125, 195, 170, 200)):
        program.pick(LANGUAGE, 3)
    with program.changing("the new theme", LOGO):
        program.pick(THEME, 4)
    with program.changing("no audio input", around(AUDIO_INPUT, 12)):
        program.pick(AUDIO_INPUT, 1)
    program.pick(BUFFER_SIZE, 3)
    with program.changing("the voice count", around(VOICES, 15)):
        program.drag(VOICES, 0, -40)
    program.screenshot(pictures / "program-settings.png")
    with program.changing("the settings to close", LOGO):
        program.click(SETTINGS_DONE)
    assert rms(play(program)) > AUDIBLE
    program.click(PANIC)


def main(executable, pictures, home):
    with Program(executable, home) as program:
        for step in (plays_and_shows_it, macros_pads_and_ring_respond, a_pattern_can_be_chosen,
                     presets_can_be_kept, presets_can_be_chosen, settings_can_be_changed):
            print(step.__name__.replace("_", " "), flush=True)
            try:
                step(program, pictures)
            except AssertionError:
                program.screenshot(pictures / "program-failure.png")
                raise
        for width, height in ((716, 495), (2200, 1521), (1536, 1062)):
            program.resize(width, height)
            corner = (width * 96 // 100, height * 85 // 100, width // 25, height * 15 // 100)  # the keyboard's buttons
            wait_for("the picture to follow the window", lambda: len(set(program.pixels(corner))) > 20)
            program.screenshot(pictures / f"program-{width}.png")
        place = program.geometry()
        top_bar = (0, 40, 1400, 60)  # the logo in the theme's colours, the preset and the pattern
        look = program.settled_pixels(top_bar)
        assert program.quit() == 0

    stored = settings(home)
    assert stored["mprefLang"] != "en" and stored["mprefTheme"] != "Quorvelin", stored
    assert stored["mprefBfSz"] == "2" and int(stored["mprefXVoc"]) > 32, stored

    print("the next start finds everything as it was", flush=True)
    with Program(executable, home) as program:
        wait_for(f"the window to lie at {place}", lambda: program.geometry() == place)
        wait_for("the same theme, preset and pattern", lambda: program.pixels(top_bar) == look)
        assert program.quit() == 0
    assert settings(home) == stored

    # An alert notes its code in the log: the one of the damaged file above is expected, and no other error.
    expected = "alert - Bad.qvln"
    lines = (home / "kiv/quorvelin.log").read_text().splitlines()
    assert any(expected in line for line in lines), "the damaged file's alert left no note in the log"
    errors = [line for line in lines if "KIVERR" in line and expected not in line]
    assert not errors, errors


if __name__ == "__main__":
    folder = pathlib.Path(sys.argv[2])
    folder.mkdir(exist_ok=True)
    with jack_server(), tempfile.TemporaryDirectory(prefix="quorvelin-test-") as data_folder:
        main(sys.argv[1], folder, pathlib.Path(data_folder))
