#!/usr/bin/python3
# Makes the two small fonts the window tests draw with (Debian: python3-fonttools):
#   tova-test-latin.ttf  letters, digits and signs, lines 1.0 em high, no Japanese characters;
#   tova-test-tall.ttf   the Japanese characters and signs the tests show, lines 2.5 em high.
# A box set in the first draws its Japanese characters in the second (a fallback font whose lines are
# taller than the box font's). Each glyph is a plain frame. Run from this folder to make them again.
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UPM = 1000


def frame(width, top):
    pen = TTGlyphPen(None)
    for x0, y0, x1, y1, outer in ((50, 0, width - 50, top, True), (120, 70, width - 120, top - 70, False)):
        corners = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
        if not outer:
            corners.reverse()
        pen.moveTo(corners[0])
        for c in corners[1:]:
            pen.lineTo(c)
        pen.closePath()
    return pen.glyph()


def build(path, family, chars, advance, top, ascent, descent):
    names = [".notdef", "space"] + ["g%04x" % ord(c) for c in chars]
    fb = FontBuilder(UPM, isTTF=True)
    fb.setupGlyphOrder(names)
    cmap = {0x20: "space"}
    cmap.update({ord(c): "g%04x" % ord(c) for c in chars})
    fb.setupCharacterMap(cmap)
    glyphs = {".notdef": frame(advance, top), "space": TTGlyphPen(None).glyph()}
    glyphs.update({"g%04x" % ord(c): frame(advance, top) for c in chars})
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (advance, 0) for n in names})
    fb.setupHorizontalHeader(ascent=ascent, descent=-descent, lineGap=0)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=ascent, sTypoDescender=-descent, sTypoLineGap=0, usWinAscent=ascent,
                usWinDescent=descent, fsType=0, ulUnicodeRange1=(1 << 0) | (1 << 1), ulCodePageRange1=(1 << 0) | (1 << 17))
    fb.setupPost()
    fb.save(path)


latin = "".join(chr(c) for c in range(0x21, 0x7F)) + "\u2026"
japanese = "あ「」：、。読めませんフォルダ"
build("tova-test-latin.ttf", "Tova Test Latin", latin, 500, 700, 800, 200)
build("tova-test-tall.ttf", "Tova Test Tall", japanese, 1000, 900, 1800, 700)
