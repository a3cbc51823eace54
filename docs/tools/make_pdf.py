"""Typesets texts as one PDF file. docs/README.md describes the Markdown that it understands."""

import argparse
import re
from pathlib import Path
from xml.sax.saxutils import escape

from reportlab import rl_config
from reportlab.lib.colors import HexColor
from reportlab.lib.pagesizes import A4
from reportlab.lib.styles import ParagraphStyle
from reportlab.lib.utils import ImageReader
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.platypus import (CondPageBreak, Flowable, KeepTogether, PageBreak, Paragraph, SimpleDocTemplate, Spacer,
                                Table)
from reportlab.platypus.tableofcontents import TableOfContents

import reference

# Lengths are in points.
MARGIN, FRAME_PADDING = 54, 6
WIDTH = A4[0] - 2 * (MARGIN + FRAME_PADDING)
POINTS_PER_PIXEL = 0.44
ROOM_FOR_HEADING = {2: 170, 3: 95}  # with less left on the page, it goes to the next
INK, BLUE, RED, GREY, RULE, TINT = map(HexColor, ["#1b1f27", "#14608f", "#c8372d", "#5d6672", "#cfd6de", "#edf2f7"])
MARK = HexColor("#ffd84a")

NOTO = "truetype/noto/NotoSans-{}.ttf"
IPAEX = "opentype/ipaexfont-gothic/ipaexg.ttf"
FONTS = {
    "en": {"text": NOTO.format("Regular"), "bold": NOTO.format("Bold")},
    "ja": {"text": IPAEX, "bold": IPAEX},
}
ICON_FONT = "truetype/font-awesome/fontawesome-webfont.ttf"
ICONS = {"save": "\uf0c7", "editor": "\uf1de", "inspector": "\uf1e3", "settings": "\uf013", "undo": "\uf0e2",
         "redo": "\uf01e", "history": "\uf1da", "menu": "\uf107", "speaker": "\uf028", "focus": "\uf065",
         "close": "\uf00d", "hold": "\uf04c", "trigger": "\uf192"}


class Picture(Flowable):
    """A screenshot, with numbers at the pixels in `marks`."""

    def __init__(self, path, marks):
        super().__init__()
        self.path, self.marks = str(path), marks
        width, height = ImageReader(self.path).getSize()
        self.scale = min(POINTS_PER_PIXEL, WIDTH / width)
        self.width, self.height, self.hAlign = width * self.scale, height * self.scale, "CENTER"

    def draw(self):
        self.canv.drawImage(self.path, 0, 0, self.width, self.height)
        self.canv.setFont("bold", 8)
        for number, (x, y) in enumerate(self.marks, 1):
            x, y = x * self.scale, self.height - y * self.scale
            self.canv.setFillColor(MARK)
            self.canv.circle(x, y, 6.5, stroke=0, fill=1)
            self.canv.setFillColor(INK)
            self.canv.drawCentredString(x, y - 2.9, str(number))


class Typesetter:
    """Turns Markdown into `story`, a list of flowables."""

    def __init__(self, language, blocks):
        self.story, self.title = [], ""
        self.blocks, self.listed = blocks, {}
        self.japanese = language == "ja"
        self.has_contents = False
        self.letters = pdfmetrics.getFont("text").face.charToGlyph

        def style(size, **more):
            common = dict(fontName="text", fontSize=size, leading=size * (1.6 if self.japanese else 1.42), textColor=INK,
                          bulletFontName="text", bulletFontSize=size, wordWrap="CJK" if self.japanese else None)
            return ParagraphStyle("", **common | more)

        def heading(size, colour, before, after):
            return style(size, fontName="bold", textColor=colour, spaceBefore=before, spaceAfter=after)

        self.styles = {
            "title": heading(26, RED, 0, 8), 1: heading(20, RED, 0, 8), 2: heading(13, BLUE, 12, 4),
            3: heading(10.5, INK, 10, 2), "text": style(9.5, spaceAfter=6, allowWidows=0),
            "item": style(9.5, spaceAfter=3, leftIndent=18, bulletIndent=2), "cell": style(8.8),
            "row": style(7.5), "caption": style(8.3, textColor=GREY, alignment=1, spaceBefore=4, spaceAfter=9),
            "contents": style(10, leading=17),
        }

    def paragraph(self, text, style, bullet=None):
        if missing := {letter for letter in text if ord(letter) not in self.letters}:
            raise SystemExit(f"the font lacks {missing} in: {text}")
        text = re.sub(r"`(.+?)`", f'<font color="{BLUE.hexval()}">\\1</font>', escape(text))
        strong = f'color="{RED.hexval()}"' if self.japanese else 'name="bold"'
        text = re.sub(r"\*\*(.+?)\*\*", f"<font {strong}>\\1</font>", text)
        text = re.sub(r"\{(\w+)\}", lambda icon: f'<font name="icons" color="{BLUE.hexval()}">{ICONS[icon[1]]}</font>', text)
        return Paragraph(text, self.styles[style], bulletText=bullet)

    def joined(self, lines):
        return ("" if self.japanese else " ").join(line.strip() for line in lines)

    def read(self, path):
        for chunk in re.split(r"\n{2,}", path.read_text("utf-8").strip()):
            lines = chunk.splitlines()
            if heading := re.fullmatch(r"(#{1,3}) (.+)", chunk):
                self.heading(len(heading[1]), heading[2])
            elif picture := re.fullmatch(r'!\[(.*)\]\((\S+)(?:\s+"(.*)")?\)', chunk, re.DOTALL):
                self.picture(path.parent / picture[2], picture[1], picture[3] or "")
            elif chunk.startswith("|"):
                self.table([[cell.strip() for cell in re.split(r"(?<!\\)\|", line)[1:-1]] for line in lines])
            elif re.match(r"(-|\d+\.) ", chunk):
                self.items(chunk)
            elif chunk.startswith("@"):
                self.directive(*lines[0][1:].split(maxsplit=1), description=self.joined(lines[1:]))
            else:
                self.story.append(self.paragraph(self.joined(lines), "text"))

    def heading(self, level, text):
        if not self.title:
            self.title = text
            return self.story.append(self.paragraph(text, "title"))
        heading = self.paragraph(text, level)
        heading.outline_level = level - (1 if self.has_contents else 2)
        self.story += [PageBreak() if level == 1 else CondPageBreak(ROOM_FOR_HEADING[level]), heading]

    def picture(self, path, caption, marks):
        points = [tuple(map(int, point.split(","))) for point in marks.split()]
        self.story.append(KeepTogether([Spacer(0, 4), Picture(path, points), self.paragraph(caption, "caption")]))

    def items(self, chunk):
        for marker, text in re.findall(r"^(-|\d+\.) (.*(?:\n +.*)*)", chunk, re.MULTILINE):
            self.story.append(self.paragraph(self.joined(text.splitlines()), "item", "•" if marker == "-" else marker))
        self.story.append(Spacer(0, 4))

    def table(self, rows):
        """The dashes of the second row give the columns' shares of the width."""
        head, dashes, *body = rows
        cells = [[self.paragraph(cell.replace("\\|", "|"), "cell") for cell in row] for row in [head, *body]]
        self.story.append(KeepTogether([self.grid(cells, list(map(len, dashes)), padding=2.5)]))

    def grid(self, cells, shares, padding):
        row = self.styles["row"]
        style = [("FONT", (0, 0), (-1, -1), "text", row.fontSize, row.leading), ("TEXTCOLOR", (0, 0), (-1, -1), INK),
                 ("VALIGN", (0, 0), (-1, -1), "TOP"), ("LINEBELOW", (0, 0), (-1, -1), 0.4, RULE),
                 ("TOPPADDING", (0, 0), (-1, -1), padding), ("BOTTOMPADDING", (0, 0), (-1, -1), padding),
                 ("ROWBACKGROUNDS", (0, 0), (-1, 0), [TINT])]
        widths = [WIDTH * share / sum(shares) for share in shares]
        return Table(cells, widths, style=style, repeatRows=1, spaceBefore=2, spaceAfter=9)

    def directive(self, name, argument="", description=""):
        if name == "contents":
            self.has_contents = True
            self.story.append(TableOfContents(levelStyles=[self.styles["contents"]], dotsMinLevel=0,
                                              tableStyle=[("FONT", (0, 0), (-1, -1), "text"),
                                                          ("TOPPADDING", (0, 0), (-1, -1), 0)]))
        elif name == "block":
            self.block(*argument.split("; "), description=description)
        elif name == "other-blocks":
            for code in [code for code in self.blocks if code not in self.listed]:
                self.block(code)
        else:
            raise SystemExit(f"there is no directive @{name}")

    def block(self, code, first_repeated=None, repeated_title=None, description=""):
        block = self.blocks[code]
        twin = next((other for other in self.listed.values() if other.parameters == block.parameters), None)
        self.listed[code] = block
        self.heading(3, f"{block.name} ({code})")
        if twin and block.parameters:
            description += f" Its parameters are those of `{twin.name}`."
        self.story.append(self.paragraph(description, "text"))
        if twin or not block.parameters:
            return
        names = [row.name for row in block.parameters]
        split = names.index(first_repeated) if first_repeated else len(names)
        self.parameters("Parameter", block.parameters[:split])
        if first_repeated:
            self.parameters(repeated_title, block.parameters[split:])

    def parameters(self, title, parameters):
        shares = [26, 41, 24, 9]

        def cell(text, share):  # a plain string is set much faster, but does not wrap
            fits = pdfmetrics.stringWidth(text, "text", self.styles["row"].fontSize) < WIDTH * share / 100 - 12
            return text if fits else self.paragraph(text, "row")

        rows = [(row.name, row.range, row.default, row.routes) for row in reference.fold(parameters)]
        cells = [list(map(cell, row, shares)) for row in [(title, "Range", "Default", "Routes"), *rows]]
        self.story += [CondPageBreak(40), self.grid(cells, shares, padding=0.8)]


class Document(SimpleDocTemplate):
    def afterFlowable(self, flowable):
        """Enters a heading in the bookmarks, and a chapter in the table of contents."""
        if (level := getattr(flowable, "outline_level", None)) is None:
            return
        text, key = flowable.getPlainText(), f"{self.page}:{self.frame._y}"
        self.canv.bookmarkHorizontalAbsolute(key, self.frame._y + flowable.height + 20)
        self.canv.addOutlineEntry(text, key, level, closed=True)
        if level == 0:
            self.notify("TOCEntry", (0, text, self.page, key))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--fonts", type=Path, required=True, help="where the font packages are installed")
    parser.add_argument("--version", required=True)
    parser.add_argument("--language", choices=FONTS, required=True)
    parser.add_argument("--blocks", help="the list that quorvelin_blocks wrote")
    parser.add_argument("pdf", type=Path)
    parser.add_argument("texts", type=Path, nargs="+")
    options = parser.parse_args()

    for name, path in (FONTS[options.language] | {"icons": ICON_FONT}).items():
        pdfmetrics.registerFont(TTFont(name, options.fonts / path))
    rl_config.useA85 = False

    typesetter = Typesetter(options.language, reference.read_blocks(Path(options.blocks)) if options.blocks else {})
    for text in options.texts:
        typesetter.read(text)

    def footer(canvas, document):
        canvas.setFont("text", 8)
        canvas.setFillColor(GREY)
        canvas.drawString(MARGIN + FRAME_PADDING, 32, f"{typesetter.title}  ({options.version})")
        canvas.drawRightString(MARGIN + FRAME_PADDING + WIDTH, 32, str(document.page))

    options.pdf.parent.mkdir(exist_ok=True)
    document = Document(str(options.pdf), pagesize=A4, title=typesetter.title, author="KIV", lang=options.language,
                        leftMargin=MARGIN, rightMargin=MARGIN, topMargin=MARGIN - 10, bottomMargin=MARGIN - 6,
                        initialFontName="text", invariant=True)
    document.multiBuild(typesetter.story, onFirstPage=footer, onLaterPages=footer)


if __name__ == "__main__":
    main()
