"""compose.py FONT_DIR OUT_DIR LANGUAGE_FILE... : makes the program's fonts from freely licensed faces.

JUCE has no fallback from one font to another, so each of our fonts is composed of a main face and, for what
that lacks, glyphs of other faces: enough for every language that we ship. README.md names the licences.
"""
import logging
import sys
from functools import cache
from pathlib import Path
from string import ascii_lowercase

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

FONT_DIR, OUT_DIR, *LANGUAGE_FILES = map(Path, sys.argv[1:])
logging.disable(logging.WARNING)  # some faces carry odd dates
EM = 2048
TEXT_LINE = (1984, 494)  # ascent and descent: JUCE's font height is their sum
ICON_LINE = (1756, 292)
MADE = 3_800_000_000  # seconds since 1904: a fixed date, so that every build gives the same bytes


class Face:
    """An installed font, whose glyphs are resized, slanted and raised as they are drawn."""

    def __init__(self, path, size=1.0, slant=0.0, rise=0):
        self.font = TTFont(FONT_DIR / path, fontNumber=0, lazy=True)
        self.names = self.font.getBestCmap()
        self.glyphs = self.font.getGlyphSet()
        self.scale = size * EM / self.font["head"].unitsPerEm
        self.transform = (self.scale, 0, self.scale * slant, self.scale, 0, rise)

    def has(self, character):
        return ord(character) in self.names

    @cache
    def glyph(self, characters):
        """The outline and advance of `characters`, set one after the other as a single glyph."""
        outline = TTGlyphPen(None)
        pen = Cu2QuPen(outline, 1, reverse_direction=True) if "CFF " in self.font else outline
        advance = 0
        for character in characters:
            source = self.glyphs[self.names[ord(character)]]
            strokes = DecomposingRecordingPen(self.glyphs)
            source.draw(strokes)
            strokes.replay(TransformPen(pen, (*self.transform[:4], advance, self.transform[5])))
            advance += round(source.width * self.scale)
        return outline.glyph(), advance


def span(first, last):
    return set(map(chr, range(first, last + 1)))


def rows_of(encoding, first, last):
    """The characters in these rows of a national two-byte character set."""
    pairs = (bytes([0xA0 + row, cell]) for row in range(first, last + 1) for cell in range(0xA1, 0xFF))
    return {c for pair in pairs for c in pair.decode(encoding, "ignore")}


def first_of(faces, characters):
    """Each character's glyph from the first face that has it."""
    found = {c: next((face for face in faces if face.has(c)), None) for c in characters}
    return {c: face.glyph(c) for c, face in found.items() if face}


def spelled(face, spellings):
    return {c: face.glyph(spelling) for c, spelling in spellings.items()}


def write(file_name, family, glyphs, line=TEXT_LINE):
    names = {c: f"u{ord(c):04X}" for c in sorted(glyphs)}
    named = {".notdef": INTER.glyph("\u25a1")} | {name: glyphs[c] for c, name in names.items()}
    ascent, descent = line
    font = FontBuilder(EM, isTTF=True)
    font.updateHead(created=MADE, modified=MADE)
    font.setupGlyphOrder(list(named))
    font.setupCharacterMap({ord(c): name for c, name in names.items()})
    font.setupGlyf({name: outline for name, (outline, _) in named.items()})
    font.setupHorizontalMetrics({name: (advance, outline.xMin) for name, (outline, advance) in named.items()})
    font.setupHorizontalHeader(ascent=ascent, descent=-descent)
    font.setupNameTable({"familyName": family, "styleName": "Regular", "fullName": family,
                         "uniqueFontIdentifier": family, "psName": family.replace(" ", "")})
    font.setupOS2(sTypoAscender=ascent, sTypoDescender=-descent, usWinAscent=ascent, usWinDescent=descent,
                  fsType=0, ulCodePageRange1=1)
    font.setupPost(keepGlyphNames=False)
    font.font.recalcTimestamp = False
    font.save(OUT_DIR / file_name)


def noto(script, **style):
    return Face(f"truetype/noto/NotoSans{script}-Regular.ttf", **style)


INTER = Face("opentype/inter/Inter-Medium.otf", size=0.96)
PLAY = Face("truetype/play/Play-Regular.ttf")
PLAY_ITALIC = Face("truetype/play/Play-Regular.ttf", slant=0.2)
JURA = Face("opentype/jura/Jura-Bold.otf", size=1.3, rise=-60)
AWESOME = Face("truetype/font-awesome/fontawesome-webfont.ttf", size=0.9, rise=70)
UNIFONT = Face("opentype/unifont/unifont_csur.otf", size=1.1)
PIQAD = Face("opentype/unifont/unifont_csur.otf", size=0.7, rise=60)
OTHER_SCRIPTS = [INTER, *map(noto, ["Devanagari", "Tamil", "Thai", "Runic"]), noto("Cherokee", size=0.8),
                 noto("EgyptianHieroglyphs", size=0.75), Face("truetype/wqy/wqy-microhei.ttc"), PIQAD]

ASCII = span(0x20, 0x7E)
EUROPEAN = ASCII | span(0xA0, 0x17F) | span(0x384, 0x3CE) | span(0x400, 0x45F) | span(0x2010, 0x2026) | set("€™←→−∞")
KANA = span(0x3041, 0x30FF)
TRANSLATED = {c for file in LANGUAGE_FILES for c in file.read_text("utf-8") if c >= " "} | span(0xBBE, 0xBC8)
# For the names of presets and devices: the everyday letters of Japanese, Chinese and Korean, and more Latin.
EVERYDAY = (rows_of("euc_jp", 1, 47) | rows_of("gb2312", 16, 55) | rows_of("euc_kr", 16, 40)
            | span(0x180, 0x24F) | span(0x1E00, 0x1EFF) | span(0xE01, 0xE5B))
# What the language themes transliterate into: see kiv_scripts.cpp.
TRANSLITERATED = (span(0xF8D0, 0xF8FF) | span(0x904, 0x96F) | span(0x13A0, 0x13F4) | span(0x16A0, 0x16F0)
                  | set("𓄿𓃀𓎡𓂧𓇋𓆑𓎼𓉔𓆓𓃭𓅓𓈖𓍯𓊪𓈎𓂋𓋴𓏏𓅱𓐍𓇌𓊃"))

# Two icons are newer than the packaged face: "muted" and "focus" borrow their nearest relatives.
BORROWED_ICONS = {"\uf2e2": "\uf026", "\uf3f0": "\uf065"}
ICONS = first_of([AWESOME], span(0xF000, 0xF1FF)) | spelled(AWESOME, BORROWED_ICONS)
BYPASS_ICONS = {c: ICONS[c] for c in "\uf028\uf2e2"}  # their button draws in the text font
# The patch editor's fold arrows and polarity signs.
SIGNS = first_of([noto("CanadianAboriginal")], set("\u1401\u1405") | span(0x156B, 0x156E))

# Tengwar for the letters a to z, as offsets from U+E000. Sindarin writes its vowels in full, Quenya as a
# sign on the short carrier.
CARRIER = 0x25
CONSONANTS = dict(b=0x05, c=0x02, d=0x04, f=0x09, g=0x07, h=0x20, j=0x06, k=0x03, l=0x1A, m=0x11, n=0x10,
                  p=0x01, q=0x0B, r=0x18, s=0x1C, t=0x00, v=0x0D, w=0x15, x=0x0A, y=0x16, z=0x1E)
SINDARIN_VOWELS = dict(a=[0x17], e=[0x22], i=[CARRIER], o=[0x16], u=[0x23])
QUENYA_VOWELS = {vowel: [CARRIER, sign] for vowel, sign in dict(a=0x40, e=0x46, i=0x44, o=0x4A, u=0x4C).items()}


def tengwar(vowels):
    offsets = {letter: [offset] for letter, offset in CONSONANTS.items()} | vowels
    spellings = {c: "".join(chr(0xE000 + offset) for offset in offsets[letter])
                 for letter in ascii_lowercase for c in (letter, letter.upper())}
    return first_of([INTER], ASCII) | BYPASS_ICONS | spelled(UNIFONT, spellings)


def text_in(face, extra=frozenset()):
    return first_of([face, *OTHER_SCRIPTS], EUROPEAN | KANA | TRANSLATED | extra)


OUT_DIR.mkdir(parents=True, exist_ok=True)
write("quorvelin_text.ttf", "Quorvelin Text", text_in(INTER, EVERYDAY | TRANSLITERATED) | BYPASS_ICONS | SIGNS)
write("wwdigital.ttf", "Quorvelin Display", text_in(PLAY))
write("digital_play_italic_st.ttf", "Quorvelin Slanted", text_in(PLAY_ITALIC))
write("xeros_theorem.ttf", "Quorvelin Logo", first_of([JURA], ASCII))
write("fontawesome5kiv.ttf", "Quorvelin Icons", first_of([INTER], ASCII) | ICONS, ICON_LINE)
write("tengwar_sindarin.ttf", "Quorvelin Sindarin", tengwar(SINDARIN_VOWELS))
write("tengwar_quenya.ttf", "Quorvelin Quenya", tengwar(QUENYA_VOWELS))
