"""What a window under wine shows, read back from the X server as pixels: where its texts' ink lies,
and a PNG of it for a person to look at."""

import struct
import zlib

from tests.support.runner import Failure

# How much darker than the window's background a pixel must be to count as a text's ink: the
# antialiased edge of a glyph is lighter, its stems are near black.
INK_DARKER_BY = 96


class Screenshot:
    """The pixels of a rectangle of the screen, (left, top, width, height), as rows of (r, g, b)."""

    def __init__(self, env, rectangle):
        from Xlib import X, display
        self.left, self.top, self.width, self.height = rectangle
        connection = display.Display(env["DISPLAY"])
        try:
            root = connection.screen().root
            image = root.get_image(self.left, self.top, self.width, self.height, X.ZPixmap, 0xFFFFFFFF)
        finally:
            connection.close()
        data = image.data if isinstance(image.data, bytes) else image.data.encode("latin-1")
        # Xvfb's 24-bit screen: four bytes a pixel, blue, green, red, unused.
        if len(data) != self.width * self.height * 4:
            raise Failure(f"the X server gave {len(data)} bytes for {self.width}x{self.height} pixels")
        self.data = data

    def pixel(self, x, y):
        offset = (y * self.width + x) * 4
        blue, green, red = self.data[offset], self.data[offset + 1], self.data[offset + 2]
        return red, green, blue

    def brightness(self, x, y):
        return sum(self.pixel(x, y)) // 3

    def ink_box(self, rectangle):
        """The smallest (left, top, right, bottom) around the ink inside `rectangle` (left, top, width,
        height, relative to the screenshot), right and bottom exclusive; None where there is none. The
        rectangle's top-left pixel is taken as the background."""
        left, top, width, height = rectangle
        background = self.brightness(left, top)
        xs, ys = [], []
        for y in range(top, top + height):
            for x in range(left, left + width):
                if background - self.brightness(x, y) >= INK_DARKER_BY:
                    xs.append(x)
                    ys.append(y)
        if not xs:
            return None
        return min(xs), min(ys), max(xs) + 1, max(ys) + 1

    def save_png(self, path):
        rows = b"".join(b"\0" + b"".join(bytes(self.pixel(x, y)) for x in range(self.width))
                        for y in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        with open(path, "wb") as file:
            file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2,
                                                                          0, 0, 0))
                       + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))
