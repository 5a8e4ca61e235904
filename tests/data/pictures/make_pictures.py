#!/usr/bin/env python3
"""Writes the picture fixtures of this folder. Each is tiny and its pixels are
chosen here, so the tests can check exact values. The JPEG needs ImageMagick."""
import os
import struct
import subprocess
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def png(width, height, bit_depth, colour_type, raw_rows, extra=()):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    idat = zlib.compress(b"".join(b"\0" + r for r in raw_rows), 9)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            b"".join(chunk(k, v) for k, v in extra) +
            chunk(b"IDAT", idat) + chunk(b"IEND", b""))


def rgba_rows(rows):
    return [b"".join(bytes(p) for p in row) for row in rows]


# 3x2 RGBA, straight alpha, including half and fully transparent pixels.
write("alpha.png", png(3, 2, 8, 6, rgba_rows([
    [(255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 0)],
    [(10, 20, 30, 255), (200, 100, 50, 64), (255, 255, 255, 255)]])))

# 2x2 palette at 2 bits per pixel with a tRNS chunk: indexes 0 1 / 2 0.
write("palette.png", png(2, 2, 2, 3, [bytes([0b00010000]), bytes([0b10000000])], [
    (b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255])),
    (b"tRNS", bytes([255, 0, 128]))]))

# 3x1 grey at 16 bits: black, middle grey, white.
write("grey16.png", png(3, 1, 16, 0, [struct.pack(">HHH", 0x0000, 0x8080, 0xFFFF)]))


def bmp(width, height, bits, rows_top_down):
    """rows_top_down: lists of (r, g, b[, a]) tuples."""
    stride = (width * bits // 8 + 3) & ~3
    body = b""
    for row in reversed(rows_top_down):
        line = b"".join(bytes([p[2], p[1], p[0]] + ([p[3]] if bits == 32 else []))
                        for p in row)
        body += line + b"\0" * (stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(body), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(body), 0, 0, 14 + len(info))
    return head + info + body


# 3x2 at 24 bits (no alpha); rows are stored bottom-up.
write("opaque.bmp", bmp(3, 2, 24, [
    [(255, 0, 0), (0, 255, 0), (0, 0, 255)],
    [(10, 20, 30), (200, 100, 50), (255, 255, 255)]]))

# 2x1 at 32 bits with a real alpha channel.
write("alpha.bmp", bmp(2, 1, 32, [[(255, 0, 0, 128), (0, 0, 255, 255)]]))


def ico16():
    """16x16, 32 bits: the left half opaque red, the right half transparent."""
    size = 16
    rows = [[(255, 0, 0, 255) if x < 8 else (0, 0, 0, 0) for x in range(size)]
            for _ in range(size)]
    xor = b"".join(b"".join(bytes([p[2], p[1], p[0], p[3]]) for p in row)
                   for row in reversed(rows))
    mask_row = bytes([0x00, 0xFF, 0x00, 0x00])  # 1 = transparent; rows padded to 32 bits
    andmask = mask_row * size
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(andmask),
                       0, 0, 0, 0)
    image = info + xor + andmask
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 6 + 16)
    return head + entry + image


write("icon.ico", ico16())

# 16x8 JPEG: the left half one colour, the right half another.
subprocess.run(["convert", "-size", "8x8", "xc:rgb(200,100,50)", "-size", "8x8",
                "xc:rgb(20,60,220)", "+append", "-quality", "95", "-sampling-factor", "1x1",
                "-strip", os.path.join(HERE, "picture.jpg")], check=True)
