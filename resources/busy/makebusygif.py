#!/usr/bin/env python3
"""Draws the busy animation: eight dots on a circle, the bright one walking clockwise.

Writes styled-busy.gif next to this script. Only the standard library is used; the image
data is LZW coded with a clear code before the code table would grow past 9 bits.
"""
import math
import os
import struct

SIZE = 32
FRAMES = 8
DOTS = 8
RADIUS = 11.0
DOT_RADIUS = 3.0
DELAY_CS = 10  # 1/100 s per frame

# Index 0 is transparent; 1..8 run from faint to full grey-blue.
PALETTE = [(0, 0, 0)] + [
    (int(60 + 150 * t), int(90 + 130 * t), int(120 + 120 * t))
    for t in (i / (DOTS - 1) for i in range(DOTS))
]
PALETTE += [(0, 0, 0)] * (256 - len(PALETTE))


def frame_pixels(frame):
    pixels = bytearray(SIZE * SIZE)
    centre = (SIZE - 1) / 2.0
    for dot in range(DOTS):
        angle = 2 * math.pi * dot / DOTS - math.pi / 2
        cx = centre + RADIUS * math.cos(angle)
        cy = centre + RADIUS * math.sin(angle)
        # The dot just passed by the head is brightest; older ones fade.
        age = (frame - dot) % DOTS
        colour = DOTS - age
        for y in range(SIZE):
            for x in range(SIZE):
                if (x - cx) ** 2 + (y - cy) ** 2 <= DOT_RADIUS ** 2:
                    pixels[y * SIZE + x] = colour
    return pixels


def lzw_literals(pixels, min_code_size=8):
    clear = 1 << min_code_size
    end = clear + 1
    width = min_code_size + 1
    codes = [clear]
    since_clear = 0
    for p in pixels:
        # Each literal after the first adds a table entry; clear before 9 bits run out.
        if since_clear == (1 << width) - clear - 3:
            codes.append(clear)
            since_clear = 0
        codes.append(p)
        since_clear += 1
    codes.append(end)
    out = bytearray()
    bits = 0
    nbits = 0
    for code in codes:
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 0xFF)
    return out


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return out


def main():
    gif = bytearray(b"GIF89a")
    gif += struct.pack("<HHBBB", SIZE, SIZE, 0xF7, 0, 0)
    for r, g, b in PALETTE:
        gif += bytes((r, g, b))
    # Loop for ever.
    gif += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for frame in range(FRAMES):
        gif += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, 0x09, DELAY_CS, 0, 0)
        gif += struct.pack("<BHHHHB", 0x2C, 0, 0, SIZE, SIZE, 0)
        gif.append(8)
        gif += sub_blocks(lzw_literals(frame_pixels(frame)))
    gif.append(0x3B)
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "styled-busy.gif")
    with open(target, "wb") as f:
        f.write(gif)


if __name__ == "__main__":
    main()
