"""What objdump can tell of the Windows deliverables. For the 32-bit ones, which Wine cannot run here, it is all."""

import re
import subprocess
import unittest
from pathlib import Path

BUILD = Path(__file__).resolve().parents[2] / "build"

FORMATS = {64: "pei-x86-64", 32: "pei-i386"}
VST3_FOLDERS = {64: "x86_64-win", 32: "x86-win"}
VST3_EXPORTS = {"GetPluginFactory", "InitDll", "ExitDll"}
VST2_EXPORTS = {"VSTPluginMain"}
DOCUMENTS = {"Quorvelin_Manual.pdf", "Quorvelin_QSG.pdf", "Quorvelin_QSG_J.pdf"}
WINDOWS_LIBRARIES = set(
    """advapi32 comdlg32 dxgi gdi32 imm32 kernel32 msvcrt ole32 oleaut32 shell32 shlwapi user32 version wininet winmm
    ws2_32 wsock32""".split()
)


def deliverables():
    """Each file with its word size and its exports."""
    yield BUILD / "dist-win64/Quorvelin.exe", 64, set()
    for bits in FORMATS:
        dist = BUILD / f"dist-win{bits}"
        for name in f"Quorvelin{bits}", f"QuorvelinFX{bits}":
            yield dist / f"{name}.dll", bits, VST2_EXPORTS
            yield dist / f"{name}.vst3/Contents/{VST3_FOLDERS[bits]}/{name}.vst3", bits, VST3_EXPORTS


class Files(unittest.TestCase):
    def test_the_folders_hold_the_deliverables_and_nothing_else(self):
        found = {path for path in BUILD.glob("dist-win*/**/*") if path.is_file()}
        documents = {BUILD / f"dist-win{bits}" / name for bits in FORMATS for name in DOCUMENTS}
        self.assertEqual(found, {path for path, _, _ in deliverables()} | documents)

    def test_each_exports_its_entry_points_and_needs_only_windows(self):
        for path, bits, exports in deliverables():
            with self.subTest(path.name):
                dump = subprocess.check_output(["x86_64-w64-mingw32-objdump", "-p", path], text=True)
                self.assertEqual(re.search(r"file format (\S+)", dump)[1], FORMATS[bits])
                self.assertEqual(set(re.findall(r"^\t\[ *\d+\] (\S+)$", dump, re.MULTILINE)), exports)

                imports = set(re.findall(r"dll name: (\S+)\.dll", dump.lower()))
                self.assertIn("kernel32", imports)
                self.assertEqual(imports - WINDOWS_LIBRARIES, set())
                if path.suffix == ".exe":
                    self.assertIn("(Windows GUI)", dump)

    def test_only_the_32_bit_effect_edition_carries_the_diagnostics(self):
        for path, _, _ in deliverables():
            with self.subTest(path.name):
                content = path.read_bytes()
                for text in b"vorn_modengine_DebugPrintState", b"::MEDIAEVENT", b"VORNPERFDIAG", b"Doomed 2":
                    self.assertEqual(text in content, path.stem == "QuorvelinFX32", text)
