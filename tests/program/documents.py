#!/usr/bin/env python3
"""Installs the build for a new user, starts it from the desktop's menu entry, and opens each document from the help
menu. Needs a display.

Usage: documents.py DIST_FOLDER
"""

import os
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as xml

sys.dont_write_bytecode = True
from driver import Program, run, wait_for

INSTALLER = pathlib.Path(__file__).resolve().parents[2] / "scripts/install-built"
HELP_MENU = (974, 52)

# What the document of each menu item must say. The manual's patterns are rows of the block reference.
EXPECTED = (
    ["Quick Start Guide"],
    ["クイックスタートガイド"],
    ["The patch editor", r"tap 1–8 level", r"step size +1/16 to x4096 +x1", r"time +0 sec to 3 sec"],
)


def check(document, patterns):
    text = run("pdftotext", "-layout", document, "-").decode()
    for pattern in patterns:
        assert re.search(pattern, text), f"{document} does not say {pattern}"
    for font in run("pdffonts", document).decode().splitlines()[2:]:
        assert font.split()[-5] == "yes", f"{document} does not embed {font}"


def desktop_entry(home, said):
    """The program that the desktop's menu entry starts, after a look at the entry and its icon."""
    entry = home / ".local/share/applications/quorvelin.desktop"
    validated = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
    assert validated.returncode == 0 and not validated.stdout.strip(), validated.stdout
    fields = dict(line.split("=", 1) for line in entry.read_text().splitlines() if "=" in line)
    command, = shlex.split(fields["Exec"])
    assert pathlib.Path(command) == home / ".local/bin/Quorvelin" and os.access(command, os.X_OK), command
    icon = home / f".local/share/icons/hicolor/scalable/apps/{fields['Icon']}.svg"
    assert xml.parse(icon).getroot().tag.endswith("svg"), icon
    assert 'export PATH="$HOME/.local/bin:$PATH"' in said, "the install does not say how to reach the program"
    return command, fields["StartupWMClass"]


def main(dist, home):
    os.environ.update(HOME=str(home), XDG_CONFIG_HOME=str(home), JACK_NO_START_SERVER="1", JACK_DEFAULT_SERVER="none",
                      XDG_DATA_HOME="")
    command, window_class = desktop_entry(home, run(INSTALLER, dist).decode())

    # In place of the desktop's viewer, a script that notes what it is asked to open.
    programs, opened = home / ".local/bin", home / "opened"
    (programs / "xdg-open").write_text(f'#!/bin/sh\necho "$1" >>"{opened}"\n')
    (programs / "xdg-open").chmod(0o755)
    opened.touch()

    with Program(command, home, search_path=programs) as program:
        assert f'"{window_class}"' in run("xprop", "-id", program.window, "WM_CLASS").decode()
        for index, patterns in enumerate(EXPECTED):
            program.pick(HELP_MENU, index + 1)
            document, = wait_for(f"document {index + 1} to open", lambda: opened.read_text().splitlines()[index:])
            check(document, patterns)


if __name__ == "__main__":
    with tempfile.TemporaryDirectory(prefix="quorvelin-test-") as folder:
        main(sys.argv[1], pathlib.Path(folder))
