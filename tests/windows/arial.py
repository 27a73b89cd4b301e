"""Arial in a test prefix as Windows has it: Debian's Liberation Sans, which has Arial's metrics,
installed into the prefix's Fonts folder under Arial's names and registry entries.

Wine's replacement of a font name (HKCU\\Software\\Wine\\Fonts\\Replacements) reaches GDI only;
DirectWrite, Qt 6.8's font engine on Windows, lists the fonts of the Fonts folder by the family
names inside their files, so these copies carry Arial's. They exist in the test prefix alone.
Also: where a text set in Arial lies on the screen, from Liberation Sans's own metrics.
"""

import os

LIBERATION = "/usr/share/fonts/truetype/liberation"
# Liberation Sans style -> Arial's file and registry name on Windows.
STYLES = {
    "Regular": ("arial.ttf", "Arial (TrueType)"),
    "Bold": ("arialbd.ttf", "Arial Bold (TrueType)"),
    "Italic": ("ariali.ttf", "Arial Italic (TrueType)"),
    "BoldItalic": ("arialbi.ttf", "Arial Bold Italic (TrueType)"),
}
FONT_FILES = {f"{LIBERATION}/LiberationSans-{style}.ttf": "fonts-liberation" for style in STYLES}
MODULES = {"fontTools": "python3-fonttools"}
FONTS_KEY = r"HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\Fonts"
# The name table's family, full and PostScript names and the typographic family: those a font is
# looked up by.
NAME_IDS = (1, 3, 4, 6, 16)


def liberation(style):
    return f"{LIBERATION}/LiberationSans-{style}.ttf"


def install_arial(fonts_folder):
    """Writes the four styles of Arial into `fonts_folder`; returns their registry values for FONTS_KEY."""
    from fontTools.ttLib import TTFont
    os.makedirs(fonts_folder, exist_ok=True)
    values = {}
    for style, (file_name, registry_name) in STYLES.items():
        font = TTFont(liberation(style))
        for record in font["name"].names:
            if record.nameID in NAME_IDS:
                record.string = record.toUnicode().replace("Liberation Sans", "Arial").replace("LiberationSans",
                                                                                              "ArialMT")
        font.save(os.path.join(fonts_folder, file_name))
        values[registry_name] = file_name
    return values


class TextMetrics:
    """The ink of a line of text set in Liberation Sans (so in Arial), in pixels at a size."""

    def __init__(self, style):
        from fontTools.ttLib import TTFont
        font = TTFont(liberation(style))
        self.units_per_em = font["head"].unitsPerEm
        self.cmap = font.getBestCmap()
        self.advances = font["hmtx"].metrics  # glyph -> (advance, left side bearing)
        self.glyphs = font["glyf"]

    def ink_width(self, text, pixel_size):
        """From the first glyph's ink to the last one's, as the advances place them."""
        names = [self.cmap[ord(character)] for character in text]
        first, last = self.glyphs[names[0]], self.glyphs[names[-1]]
        last_start = sum(self.advances[name][0] for name in names[:-1])
        units = last_start + last.xMax - first.xMin
        return units * pixel_size / self.units_per_em
