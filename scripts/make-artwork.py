#!/usr/bin/env python3
"""Draws the pictures that ship beside the programs: the skins' pictures, the
default icons and the two badges. Standard library only; the same run always
writes the same bytes (no clock, no random module, no platform maths beyond
IEEE arithmetic and square roots).

    make-artwork.py OUTPUT_FOLDER

writes, below OUTPUT_FOLDER (the folder of the programs):
    defaulticon.ico, reminder.bmp, browseractive.bmp, banner.png,
    skins/scale_dark.ico, skins/scale_dark_tile.png,
    skins/alpha_large.png, skins/alpha_fancy.png,
    skins/retro/medium_metal_big.bmp

The skin pictures are drawn for the layouts their .skn files describe
(resources/skins); the numbers shared with a .skn file are named where they
are used, and the launcher tests check that both still agree.
"""

import os
import struct
import sys
import zlib


# ---------------------------------------------------------------------------
# Colours and small maths

def hex_rgb(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def smoothstep(e0, e1, x):
    t = clamp01((x - e0) / (e1 - e0))
    return t * t * (3.0 - 2.0 * t)


def sd_round_rect(px, py, x0, y0, x1, y1, r):
    """Signed distance from a point to a rounded rectangle (negative inside)."""
    cx, cy = (x0 + x1) * 0.5, (y0 + y1) * 0.5
    qx = abs(px - cx) - ((x1 - x0) * 0.5 - r)
    qy = abs(py - cy) - ((y1 - y0) * 0.5 - r)
    ox, oy = max(qx, 0.0), max(qy, 0.0)
    return (ox * ox + oy * oy) ** 0.5 + min(max(qx, qy), 0.0) - r


def sd_circle(px, py, cx, cy, r):
    return ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5 - r


def sd_segment(px, py, ax, ay, bx, by, half_width):
    """Distance to a line segment with round caps, thickened by half_width."""
    vx, vy = bx - ax, by - ay
    wx, wy = px - ax, py - ay
    t = clamp01((wx * vx + wy * vy) / (vx * vx + vy * vy))
    dx, dy = wx - vx * t, wy - vy * t
    return (dx * dx + dy * dy) ** 0.5 - half_width


def coverage(d):
    """Antialiased coverage of a pixel whose centre lies d inside (<0) or outside."""
    return clamp01(0.5 - d)


class Rng:
    """xorshift32: a fixed sequence for the metal's grain."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF or 1

    def next(self):
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s
        return s / 4294967296.0


# ---------------------------------------------------------------------------
# A canvas of premultiplied RGBA floats, painted with shapes and shading callbacks

class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def paint(self, sdf, shade, opacity=1.0, box=None):
        """Composites shade(x, y) -> (r, g, b) over the canvas where sdf(x, y)
        (pixel centres) is inside, antialiased at the edge. box limits the work."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(x1) + 1), min(self.h, int(y1) + 1)
        for y in range(y0, y1):
            cy = y + 0.5
            row = y * self.w
            for x in range(x0, x1):
                cx = x + 0.5
                a = coverage(sdf(cx, cy)) * opacity
                if a <= 0.0:
                    continue
                r, g, b = shade(cx, cy)
                self.over(row + x, r, g, b, a)

    def paint_alpha(self, alpha_at, colour, box=None):
        """Composites a flat colour with a per-pixel alpha (shadows and glows)."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                a = alpha_at(x + 0.5, y + 0.5)
                if a > 0.0:
                    self.over(y * self.w + x, colour[0], colour[1], colour[2], a)

    def over(self, i, r, g, b, a):
        p = self.px[i]
        k = 1.0 - a
        p[0] = r * a + p[0] * k
        p[1] = g * a + p[1] * k
        p[2] = b * a + p[2] * k
        p[3] = a + p[3] * k

    def rgba8(self):
        """Straight (not premultiplied) 8-bit RGBA rows, top row first."""
        rows = []
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                a8 = int(a * 255.0 + 0.5)
                if a8 == 0:
                    row += b"\0\0\0\0"
                    continue
                row += bytes((int(clamp01(r / a) * 255.0 + 0.5), int(clamp01(g / a) * 255.0 + 0.5),
                              int(clamp01(b / a) * 255.0 + 0.5), a8))
            rows.append(bytes(row))
        return rows


def vertical(top, bottom, y0, y1):
    return lambda x, y: mix(top, bottom, clamp01((y - y0) / (y1 - y0)))


def horizontal(left, right, x0, x1):
    return lambda x, y: mix(left, right, clamp01((x - x0) / (x1 - x0)))


def flat(colour):
    return lambda x, y: colour


def soft_shadow(sdf, spread, strength):
    """Alpha of a shadow falling off over `spread` pixels outside the shape."""
    return lambda x, y: strength * (1.0 - smoothstep(-1.0, spread, sdf(x, y)))


# ---------------------------------------------------------------------------
# File formats

def png_bytes(rows, width, height, alpha):
    """8-bit PNG, RGBA (colour type 6) or RGB (2); each row takes the filter
    with the smallest sum of absolute differences."""
    bpp = 4 if alpha else 3
    raw = []
    prev = bytes(width * bpp)
    for row in rows:
        if not alpha:
            row = bytes(b for i, b in enumerate(row) if i % 4 != 3)
        raw.append(best_filtered(row, prev, bpp))
        prev = row
    data = zlib.compress(b"".join(raw), 9)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def best_filtered(row, prev, bpp):
    best = None
    for kind in range(5):
        out = bytearray([kind])
        for i, v in enumerate(row):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 0:
                p = 0
            elif kind == 1:
                p = a
            elif kind == 2:
                p = b
            elif kind == 3:
                p = (a + b) // 2
            else:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                p = a if pa <= pb and pa <= pc else b if pb <= pc else c
            out.append((v - p) & 0xFF)
        score = sum(x if x < 128 else 256 - x for x in out[1:])
        if best is None or score < best[0]:
            best = (score, bytes(out))
    return best[1]


def bmp_bytes(rows, width, height, alpha):
    """24-bit BMP (BITMAPINFOHEADER), or 32-bit with straight alpha
    (BITMAPV5HEADER with bit-field masks, the form that carries an alpha mask)."""
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up
        line = bytearray()
        for x in range(width):
            r, g, b, a = row[4 * x:4 * x + 4]
            line += bytes((b, g, r, a)) if alpha else bytes((b, g, r))
        while len(line) % 4:
            line.append(0)
        pixels += line
    if alpha:
        header = struct.pack("<IiiHHIIiiII", 124, width, height, 1, 32, 3, len(pixels), 2835, 2835, 0, 0)
        header += struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
        header += b"BGRs" + bytes(36) + struct.pack("<IIIII", 0, 0, 0, 4, 0)  # sRGB, perceptual intent
    else:
        header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    offset = 14 + len(header)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + bytes(pixels)


def ico_bytes(images):
    """An icon file of 32-bit DIB images (colour plus the AND mask), one per
    (size, rows) pair, smallest first."""
    entries, bodies = [], []
    offset = 6 + 16 * len(images)
    for size, rows in images:
        body = bytearray(struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0))
        for row in reversed(rows):
            for x in range(size):
                r, g, b, a = row[4 * x:4 * x + 4]
                body += bytes((b, g, r, a))
        mask_stride = ((size + 31) // 32) * 4
        for row in reversed(rows):
            bits = bytearray(mask_stride)
            for x in range(size):
                if row[4 * x + 3] == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            body += bits
        entries.append(struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(body), offset))
        bodies.append(bytes(body))
        offset += len(body)
    return struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(bodies)


# ---------------------------------------------------------------------------
# The pictures

def alpha_large():
    """alpha_large.skn: a wide dark card with a soft shadow. Input box
    (editleft 72, edittop 24, editwidth 430, editheight 30), icon 32 px at
    (24, 23), title at (74, 62)."""
    w, h = 540, 104
    c = Canvas(w, h)
    card = (10, 8, 530, 92, 14)
    shadow = lambda x, y: sd_round_rect(x, y - 3, card[0] + 2, card[1] + 2, card[2] - 2, card[3], 16)
    c.paint_alpha(soft_shadow(shadow, 9.0, 0.55), hex_rgb("#05070a"))
    body = lambda x, y: sd_round_rect(x, y, *card)
    c.paint(body, vertical(hex_rgb("#5a6478"), hex_rgb("#181b22"), card[1], card[3]))
    inner = lambda x, y: sd_round_rect(x, y, card[0] + 1, card[1] + 1, card[2] - 1, card[3] - 1, card[4] - 1)
    c.paint(inner, vertical(hex_rgb("#323945"), hex_rgb("#22262e"), card[1], card[3]))
    # A faint blue light along the top edge.
    glow = lambda x, y: (0.55 * (1.0 - smoothstep(0.0, 1.0, abs(y - 9.5))) *
                         smoothstep(40.0, 160.0, x) * (1.0 - smoothstep(380.0, 500.0, x)))
    c.paint_alpha(glow, hex_rgb("#6cb8ff"), box=(0, 8, w, 12))
    # The input well: a frame around the input box, its inside the input's own background.
    c.paint(lambda x, y: sd_round_rect(x, y, 64, 19, 510, 59, 9), flat(hex_rgb("#3e4656")))
    c.paint(lambda x, y: sd_round_rect(x, y, 65, 20, 509, 58, 8), flat(hex_rgb("#1a1e25")))
    # A disc behind the icon.
    c.paint(lambda x, y: sd_circle(x, y, 40, 39, 21), vertical(hex_rgb("#3a4252"), hex_rgb("#2a303b"), 18, 60))
    return c


def alpha_fancy():
    """alpha_fancy.skn: a smaller card with a teal-to-magenta rim and a glow.
    Input box (editleft 64, edittop 16, editwidth 300, editheight 26), small
    icon at (36, 21), title at (66, 47)."""
    w, h = 420, 76
    c = Canvas(w, h)
    rim = (8, 6, 412, 66, 18)
    glow_shape = lambda x, y: sd_round_rect(x, y - 2, *rim)
    c.paint_alpha(soft_shadow(glow_shape, 8.0, 0.5), hex_rgb("#1c0f33"))
    teal, magenta = hex_rgb("#3ad1c9"), hex_rgb("#d05ce3")
    c.paint(lambda x, y: sd_round_rect(x, y, *rim), horizontal(teal, magenta, rim[0], rim[2]))
    c.paint(lambda x, y: sd_round_rect(x, y, 10, 8, 410, 64, 16),
            vertical(hex_rgb("#2d2149"), hex_rgb("#191428"), 8, 64))
    # Input well.
    c.paint(lambda x, y: sd_round_rect(x, y, 58, 12, 370, 46, 8), flat(hex_rgb("#4a3d70")))
    c.paint(lambda x, y: sd_round_rect(x, y, 59, 13, 369, 45, 7), flat(hex_rgb("#130f24")))
    # A ring of the rim's colours around the small icon.
    c.paint(lambda x, y: sd_circle(x, y, 44, 29, 13), horizontal(teal, magenta, 31, 57), opacity=0.55)
    c.paint(lambda x, y: sd_circle(x, y, 44, 29, 11.5), flat(hex_rgb("#221a3a")))
    return c


def scale_dark_tile():
    """An 8 x 8 tile of the dark scale skin: its background with a faint diagonal weave."""
    base, line = hex_rgb("#171b1d"), hex_rgb("#1c2124")
    c = Canvas(8, 8)
    for y in range(8):
        for x in range(8):
            col = line if (x + y) % 4 == 0 else base
            c.over(y * 8 + x, col[0], col[1], col[2], 1.0)
    return c


def medium_metal_big():
    """Brushed metal for medium_metal_big.skn: the panel of 363 x 48 pixels
    (editwidth 300, editleft 10, paddingright 4, paddings top and bottom 6,
    icon shown). Input at (10, 17), icon 32 px at (324, 8)."""
    w, h = 363, 48
    c = Canvas(w, h)
    rng = Rng(0x51A7E)
    top, bottom = hex_rgb("#e3e7ec"), hex_rgb("#a7adb5")
    for y in range(h):
        streak = (rng.next() - 0.5) * 0.06
        phase = rng.next() * 40.0
        base = mix(top, bottom, y / (h - 1))
        for x in range(w):
            # Long faint swells along each row plus a fine grain: brushed, not noisy.
            t = ((x + phase) % 40.0) / 40.0
            swell = (t * (1.0 - t) - 0.125) * 0.10
            grain = (rng.next() - 0.5) * 0.025
            v = streak + swell + grain
            col = tuple(clamp01(ch + v) for ch in base)
            c.over(y * w + x, col[0], col[1], col[2], 1.0)

    def line(x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                c.over(y * w + x, colour[0], colour[1], colour[2], 1.0)

    light, dark = hex_rgb("#f7f9fb"), hex_rgb("#6d737b")
    # Raised outer bevel.
    line(0, 0, w, 1, light)
    line(0, 0, 1, h, light)
    line(0, h - 1, w, h, dark)
    line(w - 1, 0, w, h, dark)
    # Sunken grooves around the input line with its arrow (10..321, 15..35) and the icon.
    for (x0, y0, x1, y1) in ((7, 12, 324, 38), (320, 4, 360, 44)):
        line(x0, y0, x1, y0 + 1, dark)
        line(x0, y0, x0 + 1, y1, dark)
        line(x0, y1 - 1, x1, y1, light)
        line(x1 - 1, y0, x1, y1, light)
    well_top, well_bottom = hex_rgb("#aeb4bc"), hex_rgb("#c3c8cf")
    for y in range(5, 43):
        line(321, y, 359, y + 1, mix(well_top, well_bottom, (y - 5) / 37.0))
    return c


def scale_dark_icon(size):
    """The scale skin's default icon: a slate tile with a cyan prompt."""
    c = Canvas(size, size)
    s = size / 32.0
    c.paint(lambda x, y: sd_round_rect(x, y, 1 * s, 1 * s, 31 * s, 31 * s, 7 * s),
            vertical(hex_rgb("#4a5466"), hex_rgb("#1f242c"), 0, size))
    c.paint(lambda x, y: sd_round_rect(x, y, 2 * s, 2 * s, 30 * s, 30 * s, 6 * s),
            vertical(hex_rgb("#343b48"), hex_rgb("#252a33"), 0, size))
    cyan = hex_rgb("#5fd0e6")
    hw = max(1.1, 1.6 * s)
    chevron = lambda x, y: min(sd_segment(x, y, 9 * s, 10 * s, 16 * s, 16 * s, hw),
                               sd_segment(x, y, 16 * s, 16 * s, 9 * s, 22 * s, hw))
    c.paint(chevron, flat(cyan))
    c.paint(lambda x, y: sd_segment(x, y, 18.5 * s, 22 * s, 24 * s, 22 * s, hw), flat(hex_rgb("#e6e9ef")))
    return c


def default_icon(size):
    """The program's default icon: a teal tile with a white window."""
    c = Canvas(size, size)
    s = size / 32.0
    c.paint(lambda x, y: sd_round_rect(x, y, 1 * s, 1 * s, 31 * s, 31 * s, 7 * s),
            vertical(hex_rgb("#26b5a8"), hex_rgb("#12707f"), 0, size))
    white = hex_rgb("#ffffff")
    frame = lambda x, y: max(sd_round_rect(x, y, 7 * s, 8 * s, 25 * s, 24 * s, 2 * s),
                             -sd_round_rect(x, y, 8.6 * s, 12 * s, 23.4 * s, 22.4 * s, 1 * s))
    c.paint(frame, flat(white))
    return c


def banner():
    """The settings pages' banner, 132 x 23 pixels beside the page's caption:
    a teal bar holding the program's window mark and a typed line with its
    prompt and caret."""
    w, h = 132, 23
    c = Canvas(w, h)
    bar = (0.5, 0.5, 131.5, 22.5, 6)
    c.paint(lambda x, y: sd_round_rect(x, y, *bar), horizontal(hex_rgb("#26b5a8"), hex_rgb("#12707f"), 0, w))
    c.paint(lambda x, y: sd_round_rect(x, y, 1.5, 1.5, 130.5, 11.5, 5), flat(hex_rgb("#ffffff")), opacity=0.10)
    white = hex_rgb("#ffffff")
    # The window mark of the default icon, 14 pixels wide.
    frame = lambda x, y: max(sd_round_rect(x, y, 6, 5, 21, 18, 1.6),
                             -sd_round_rect(x, y, 7.4, 8.2, 19.6, 16.6, 0.8))
    c.paint(frame, flat(white))
    # The input line: a light well with a prompt, three typed words and the caret.
    c.paint(lambda x, y: sd_round_rect(x, y, 27, 4.5, 127, 18.5, 3.5), flat(hex_rgb("#0d4f5a")), opacity=0.55)
    chevron = lambda x, y: min(sd_segment(x, y, 32, 8, 36, 11.5, 0.9), sd_segment(x, y, 36, 11.5, 32, 15, 0.9))
    c.paint(chevron, flat(hex_rgb("#9ff0e6")))
    for x0, x1 in ((41, 57), (61, 71), (75, 95)):
        c.paint(lambda x, y, x0=x0, x1=x1: sd_round_rect(x, y, x0, 10, x1, 13, 1.5), flat(white), opacity=0.85)
    c.paint(lambda x, y: sd_round_rect(x, y, 98, 7, 99.6, 16, 0.6), flat(white))
    return c


def badge(colour, rim):
    """A round dot of 10 x 10 pixels with a darker rim and a small highlight."""
    c = Canvas(10, 10)
    c.paint(lambda x, y: sd_circle(x, y, 5, 5, 4.6), flat(hex_rgb(rim)))
    c.paint(lambda x, y: sd_circle(x, y, 5, 5, 3.7), flat(hex_rgb(colour)))
    c.paint(lambda x, y: sd_circle(x, y, 4, 3.8, 1.2), flat(hex_rgb("#ffffff")), opacity=0.45)
    return c


# ---------------------------------------------------------------------------

def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make-artwork.py OUTPUT_FOLDER\n")
        return 2
    out = argv[1]
    skins = os.path.join(out, "skins")
    retro = os.path.join(skins, "retro")

    def png(canvas, alpha=True):
        return png_bytes(canvas.rgba8(), canvas.w, canvas.h, alpha)

    def bmp(canvas, alpha):
        return bmp_bytes(canvas.rgba8(), canvas.w, canvas.h, alpha)

    def ico(draw):
        return ico_bytes([(n, draw(n).rgba8()) for n in (16, 32)])

    write(os.path.join(skins, "alpha_large.png"), png(alpha_large()))
    write(os.path.join(skins, "alpha_fancy.png"), png(alpha_fancy()))
    write(os.path.join(skins, "scale_dark_tile.png"), png(scale_dark_tile(), alpha=False))
    write(os.path.join(skins, "scale_dark.ico"), ico(scale_dark_icon))
    write(os.path.join(retro, "medium_metal_big.bmp"), bmp(medium_metal_big(), alpha=False))
    write(os.path.join(out, "defaulticon.ico"), ico(default_icon))
    write(os.path.join(out, "reminder.bmp"), bmp(badge("#ff8c1a", "#c25e00"), alpha=True))
    write(os.path.join(out, "browseractive.bmp"), bmp(badge("#2f8cff", "#1659b8"), alpha=True))
    write(os.path.join(out, "banner.png"), png(banner()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
