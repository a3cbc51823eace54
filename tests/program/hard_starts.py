#!/usr/bin/env python3
"""Starts of the standalone program where something is missing or taken: no display, no audio output, a library
database that another program holds. And the keys of its text dialogs. Needs a display: see scripts/with-display.

Usage: hard_starts.py PROGRAM PICTURE_FOLDER
"""

import contextlib
import ctypes
import os
import pathlib
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
from driver import PATIENCE, Program, jack_server, run, wait_for
from documents import HELP_MENU
from first_run import ALERT_OK, LOGO, PRESET_NAME, SAVE_MENU, around, stored_texts, user_presets

NOTICE = (360, 2, 318, 26)  # where the top bar says why there is no sound, or no library
PRESET_LIST = (315, 67, 400, 300)
TOP_BAR = (385, 30, 565, 35)  # the preset and the pattern, to the left of the help menu
PROMPT = 5  # seconds; a start that waits for the database takes a minute


def display_answers(name):
    """Whether an X server takes a connection there, tried as the program tries it: a container can reach a server
    through its abstract socket while its /tmp holds no file of it."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype, x11.XOpenDisplay.argtypes = ctypes.c_void_p, [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(name.encode())
    if display:
        x11.XCloseDisplay(display)
    return bool(display)


@contextlib.contextmanager
def server_without_socket_file():
    """A display that answers only through its abstract socket, as one outside this machine's /tmp does."""
    with tempfile.TemporaryFile() as number:
        server = subprocess.Popen(["Xvfb", "-displayfd", str(number.fileno()), "-nolisten", "tcp"],
                                  pass_fds=[number.fileno()], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for("the second server", lambda: os.pread(number.fileno(), 16, 0).strip())
            name = ":" + os.pread(number.fileno(), 16, 0).decode().strip()
            pathlib.Path(f"/tmp/.X11-unix/X{name[1:]}").unlink(missing_ok=True)
            yield name
        finally:
            server.terminate()
            server.wait()


def no_display_is_said(executable, home):
    with server_without_socket_file() as elsewhere:
        assert display_answers(elsewhere), f"the server on {elsewhere} is not seen"
    assert not display_answers(elsewhere), f"{elsewhere} still answers after its server ended"
    unused = next(f":{number}" for number in range(90, 1000) if not display_answers(f":{number}"))
    cases = {f"DISPLAY={unused}": {"DISPLAY": unused}}
    if not display_answers(":0"):  # JUCE tries :0 when DISPLAY is not set, and opens its window there
        cases["no DISPLAY"] = {}
    for case, display in cases.items():
        environment = {name: value for name, value in os.environ.items() if name != "DISPLAY"}
        environment.update(display, HOME=str(home), XDG_CONFIG_HOME=str(home))
        ended = subprocess.run([executable], env=environment, capture_output=True, text=True, timeout=PATIENCE)
        assert ended.returncode == 1, f"{case}: exit code {ended.returncode}, {ended.stderr}"
        assert "no display was found" in ended.stderr, f"{case}: {ended.stderr}"


def notice(program):
    return program.settled_pixels(NOTICE)


def no_audio_output_is_said(executable, home, pictures, quiet_notice):
    """Without ALSA's devices and with no JACK server to be found."""
    terminal = home / "terminal.txt"
    os.environ["JACK_DEFAULT_SERVER"] = "quorvelin-test-none"
    with terminal.open("w") as errors, Program(executable, home, stderr=errors) as program:
        assert notice(program) != quiet_notice, "the window does not say that there is no audio output"
        program.screenshot(pictures / "program-no-output.png")
    said = terminal.read_text()
    assert "jack" not in said.lower(), f"JACK's probes reach the terminal: {said}"


def text_dialogs_answer_return_and_escape(program):
    """Opened from the keyboard and by a click on the item: the click takes the focus to the menu's own window first."""
    home = program.home
    save_as, rename = 1, 3
    save_as_height, rename_height = 41, 66  # the items' middles in the menu's window

    clear = program.settled_pixels(LOGO)

    def open_name_dialog(opening):
        # The shade of the dialog before fades for a moment after it closes.
        wait_for("the window without a dialog", lambda: program.pixels(LOGO) == clear)
        with program.changing("the name dialog", LOGO):
            opening()

    for how, save, name in (("by keyboard", lambda: program.pick(SAVE_MENU, save_as), "By Return"),
                            ("by click", lambda: program.click_item(SAVE_MENU, save_as_height), "Clicked Return")):
        open_name_dialog(save)
        program.type(name)
        run("xdotool", "key", "Return")
        wait_for(f"the preset saved by Return, opened {how}", lambda: name in stored_texts(home))

    for how, rename_it in (("by keyboard", lambda: program.pick(SAVE_MENU, rename)),
                           ("by click", lambda: program.click_item(SAVE_MENU, rename_height))):
        open_name_dialog(rename_it)
        program.type("Never")
        with program.changing(f"the dialog opened {how} to close by Escape", LOGO):
            run("xdotool", "key", "Escape")
        time.sleep(0.5)
        assert "Never" not in stored_texts(home) and "Clicked Return" in stored_texts(home)
    assert len(user_presets(home)) == 2


def missing_documents_are_said(program, pictures):
    """Nothing is installed in this home: the help menu says so rather than only close."""
    with program.changing("the alert that the guide is not installed", LOGO):
        program.pick(HELP_MENU, 1)
    program.screenshot(pictures / "program-no-documents.png")
    with program.changing("the alert to close", LOGO):
        program.click(ALERT_OK)


class Holder:
    """Another program's write in progress: nobody else may read the file until it ends."""

    def __init__(self, database):
        self.connection = sqlite3.connect(database, isolation_level=None)
        self.connection.execute("BEGIN EXCLUSIVE")

    def release(self):
        self.connection.execute("COMMIT")
        self.connection.close()


def library_rows(database):
    with contextlib.closing(sqlite3.connect(database)) as connection:
        return connection.execute("SELECT * FROM ITEMS ORDER BY ITEM_ID").fetchall()


def preset_list(program):
    """The preset drop-down's picture."""
    with program.changing("the drop-down", PRESET_LIST):
        program.click(PRESET_NAME)
    shown = program.settled_pixels(PRESET_LIST)
    with program.changing("the drop-down to close", PRESET_LIST):
        program.click(PRESET_NAME)
    return shown


def a_held_library_follows(executable, home, pictures, quiet_notice, top_bar, shown_list):
    database = home / "kiv/quorvelin/quorvelin.patch_db"
    rows = library_rows(database)
    holder = Holder(database)
    try:
        started = time.monotonic()
        with Program(executable, home) as program:
            waited = time.monotonic() - started
            assert waited < PROMPT, f"the window took {waited:.1f} s to come"
            assert notice(program) != quiet_notice, "the window does not say that the library is busy"
            program.screenshot(pictures / "program-library-busy.png")
            time.sleep(2)
            holder.release()
            try:
                wait_for("the library's preset and pattern", lambda: program.pixels(TOP_BAR) == top_bar)
            except AssertionError:
                program.screenshot(pictures / "program-failure.png")
                raise
            assert notice(program) == quiet_notice
            assert preset_list(program) == shown_list, "the library is not whole"
            assert program.quit() == 0
    finally:
        with contextlib.suppress(sqlite3.ProgrammingError):
            holder.release()
    assert library_rows(database) == rows


def stored_preset(database, changed_to=None):
    with contextlib.closing(sqlite3.connect(database)) as connection:
        if changed_to is not None:
            with connection:
                connection.execute("UPDATE QIR_CONFIG SET VALUE = ? WHERE ID = 'kivdefpreset'", (str(changed_to),))
        return int(connection.execute("SELECT VALUE FROM QIR_CONFIG WHERE ID = 'kivdefpreset'").fetchone()[0])


def a_termination_is_a_quit(executable, home):
    """A logout, or a `kill`, ends the program as its close button does: the current preset is remembered."""
    database = home / "kiv/quorvelin/quorvelin.patch_db"
    factory = [row[0] for row in library_rows(database) if row[3] == 1]
    current, other = factory[1], factory[2]
    stored_preset(database, changed_to=current)
    with Program(executable, home) as program:
        stored_preset(database, changed_to=other)
        program.process.send_signal(signal.SIGTERM)
        assert program.process.wait(PATIENCE) == 0, "the program did not end as a quit"
    assert stored_preset(database) == current, "the current preset was not remembered"


def a_quit_while_the_library_is_held(executable, home):
    """Another program may hold the library for as long as it likes: a quit meanwhile is quick, and the next start
    plays the preset that was current, and remembers it in the library."""
    database = home / "kiv/quorvelin/quorvelin.patch_db"
    factory = [row[0] for row in library_rows(database) if row[3] == 1]
    current, other = factory[3], factory[4]
    stored_preset(database, changed_to=current)
    with Program(executable, home) as program:
        stored_preset(database, changed_to=other)
        holder = Holder(database)
        try:
            started = time.monotonic()
            assert program.quit() == 0
            took = time.monotonic() - started
            assert took < PROMPT, f"the quit took {took:.1f} s"
        finally:
            holder.release()
    with Program(executable, home) as program:
        assert program.quit() == 0
    assert stored_preset(database) == current, "the current preset was not remembered"


def replaced(database, put):
    def damage():
        database.unlink()
        put()
    return damage


def foreign_database(database):
    with contextlib.closing(sqlite3.connect(database)) as connection, connection:
        connection.executescript("CREATE TABLE QIR_CONFIG(ID, VALUE); CREATE TABLE SONGS(TITLE);"
                                 "INSERT INTO QIR_CONFIG VALUES('kivdbversion', '9999');")


def with_header_word(database, offset, value):
    content = bytearray(database.read_bytes())
    content[offset:offset + 4] = value.to_bytes(4, "big")
    database.write_bytes(bytes(content))


def preset_names(database):
    return sorted(row[1] for row in library_rows(database))


def damaged_libraries_are_rebuilt(executable, home, pictures, quiet_alert):
    """A library that cannot be opened as this one, whatever SQLite says of it, is set aside and rebuilt at the next
    start, which says so, and lists what a start without a library lists: every factory preset and every preset file
    of the user's."""
    database = home / "kiv/quorvelin/quorvelin.patch_db"
    journal = database.with_name(database.name + "-journal")
    database.unlink()
    with Program(executable, home) as program:
        whole_list = preset_list(program)
        assert program.quit() == 0
    names = preset_names(database)
    assert len(user_presets(home)) == 2 and len(names) > 400, names
    damages = {
        "a schema format of 9": lambda: with_header_word(database, 44, 9),
        "a folder": replaced(database, lambda: (database / "inside").mkdir(parents=True)),
        "a folder for its journal": lambda: (journal / "inside").mkdir(parents=True),
        "no table of presets": lambda: sqlite3.connect(database, isolation_level=None).execute("DROP TABLE ITEMS"),
        "another program's, of version 9999": replaced(database, lambda: foreign_database(database)),
    }
    for what, damage in damages.items():
        kept = set(database.parent.glob("quorvelin.patch_db.damaged-*"))
        damage()
        with Program(executable, home) as program:
            wait_for(f"{what}: the alert", lambda: program.settled_pixels(around(ALERT_OK, 20)) != quiet_alert)
            program.screenshot(pictures / "program-library-repaired.png")
            with program.changing("the alert to close", LOGO):
                program.click(ALERT_OK)
            assert preset_list(program) == whole_list, f"{what}: the list is not whole"
            assert program.quit() == 0
        assert preset_names(database) == names, f"{what}: the library is not whole"
        assert len(set(database.parent.glob("quorvelin.patch_db.damaged-*")) - kept) >= 1, f"{what}: nothing kept"


def main(executable, pictures, home):
    print("no display", flush=True)
    no_display_is_said(executable, home)
    with jack_server():
        print("a first run, with the keys of the text dialogs", flush=True)
        with Program(executable, home) as program:
            quiet_notice = notice(program)
            text_dialogs_answer_return_and_escape(program)
            missing_documents_are_said(program, pictures)
            top_bar = program.settled_pixels(TOP_BAR)
            shown_list = preset_list(program)
            quiet_alert = program.settled_pixels(around(ALERT_OK, 20))
            assert program.quit() == 0
        print("a library that another program holds", flush=True)
        a_held_library_follows(executable, home, pictures, quiet_notice, top_bar, shown_list)
        print("a termination", flush=True)
        a_termination_is_a_quit(executable, home)
        print("a quit while the library is held", flush=True)
        a_quit_while_the_library_is_held(executable, home)
        print("damaged libraries", flush=True)
        damaged_libraries_are_rebuilt(executable, home, pictures, quiet_alert)
    print("no audio output", flush=True)
    no_audio_output_is_said(executable, home, pictures, quiet_notice)


if __name__ == "__main__":
    folder = pathlib.Path(sys.argv[2])
    folder.mkdir(exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="quorvelin-test-") as data_folder:
        main(sys.argv[1], folder, pathlib.Path(data_folder))
