#!/usr/bin/env python3
"""Writes the picture fuzz target's seeds for large pictures that end early or
that need more working memory than the decoder grants.
Standard library only; the same run always writes the same bytes.

    make-picture-seeds.py [CORPUS_FOLDER]

writes, into CORPUS_FOLDER (default tests/fuzz/corpus/picture):
    truncated-8192x8192.png   a PNG whose header claims 8192 x 8192 RGBA and
                              whose data ends after a few rows' worth
    progressive-16384x4096.jpg  a progressive JPEG header for 16384 x 4096
                              followed by the start of its first scan only
    progressive-8192x8192.jpg  a complete progressive colour JPEG within the
                              size limits whose coefficients alone take 144 MiB
    progressive-16x16.jpg     the same shape, small enough to decode
"""

import os
import struct
import sys
import zlib


def png_chunk(kind, body):
    typed = kind + body
    return struct.pack(">I", len(body)) + typed + struct.pack(">I", zlib.crc32(typed) & 0xFFFFFFFF)


def truncated_png(width, height):
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    rows = (b"\x00" + b"\x00" * (width * 4)) * 4
    data = zlib.compress(rows, 9)
    # The chunk's length claims the whole picture's data; the file ends first.
    idat = struct.pack(">I", 1 << 20) + b"IDAT" + data
    return b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + idat


def jpeg_segment(marker, body):
    return b"\xFF" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body


def progressive_jpeg(width, height):
    dqt = jpeg_segment(0xDB, b"\x00" + b"\x01" * 64)
    # Grey, one component, full sampling, quantisation table 0.
    sof2 = jpeg_segment(0xC2, struct.pack(">BHHB", 8, height, width, 1) + b"\x01\x11\x00")
    # DC table 0: one code of one bit, for a difference of 0.
    dht = jpeg_segment(0xC4, b"\x00" + bytes([1] + [0] * 15) + b"\x00")
    # First scan: DC only, no successive approximation.
    sos = jpeg_segment(0xDA, b"\x01\x01\x00\x00\x00\x00")
    return b"\xFF\xD8" + dqt + sof2 + dht + sos + b"\x00" * 64


def complete_progressive_jpeg(width, height, luma_factor):
    """Colour, with luma sampled luma_factor times as finely as the colour
    components. The one scan brings the DC values (all zero) of the
    blue-difference component; the others keep their zero coefficients."""
    dqt = jpeg_segment(0xDB, b"\x00" + b"\x01" * 64)
    sampling = luma_factor << 4 | luma_factor
    sof2 = jpeg_segment(0xC2, struct.pack(">BHHB", 8, height, width, 3) +
                        bytes([1, sampling, 0, 2, 0x11, 0, 3, 0x11, 0]))
    dht = jpeg_segment(0xC4, b"\x00" + bytes([1] + [0] * 15) + b"\x00")
    sos = jpeg_segment(0xDA, b"\x01\x02\x00\x00\x00\x00")

    def blocks(side):
        return ((side + luma_factor - 1) // luma_factor + 7) // 8

    bits = blocks(width) * blocks(height)
    return b"\xFF\xD8" + dqt + sof2 + dht + sos + b"\x00" * ((bits + 7) // 8) + b"\xFF\xD9"


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz", "corpus", "picture")
    os.makedirs(folder, exist_ok=True)
    seeds = {
        "truncated-8192x8192.png": truncated_png(8192, 8192),
        "progressive-16384x4096.jpg": progressive_jpeg(16384, 4096),
        "progressive-8192x8192.jpg": complete_progressive_jpeg(8192, 8192, 4),
        "progressive-16x16.jpg": complete_progressive_jpeg(16, 16, 1),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
