#!/usr/bin/env python3
"""Writes the pictures of the toolkit's control tests and of the controls' part of the gallery: three 8 x 8
GIF frames red, green and blue with delays of 5, 0 and 20 hundredths of a second, a single yellow GIF
frame, a 16 x 16 four-frame GIF of a dot going round, and a 12 x 12 PNG frame (a grey line round a
transparent middle) for group boxes
and a 10 x 18 blue PNG slider thumb. Run from this folder; the output is checked in."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'skins'))
from make_skins import png  # noqa: E402

PALETTE = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (255, 255, 255), (45, 108, 223), (0, 0, 0),
           (0, 0, 0)]


def lzw_blocks(pixels):
    # Three-bit codes for a palette of at most four entries would not do for eight; with a minimum code
    # size of 3 the codes are four bits, and a clear code before every pixel keeps the table from growing.
    clear, end = 8, 9
    codes = []
    for p in pixels:
        codes += [clear, p]
    codes.append(end)
    bits, count, out = 0, 0, bytearray()
    for code in codes:
        bits |= code << count
        count += 4
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    blocks = bytearray([3])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks + b'\0')


def gif(size, frames):
    """frames: list of (pixel list, delay in hundredths)."""
    data = b'GIF89a' + struct.pack('<HHBBB', size, size, 0x82, 0, 0)
    data += b''.join(bytes(c) for c in PALETTE)
    if len(frames) > 1:
        data += b'\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00'
    for pixels, delay in frames:
        data += b'\x21\xf9\x04' + struct.pack('<BHB', 0, delay, 0) + b'\0'
        data += b'\x2c' + struct.pack('<HHHHB', 0, 0, size, size, 0)
        data += lzw_blocks(pixels)
    return data + b'\x3b'


def solid(index):
    return [index] * 64


def dot(corner):
    # A 6 x 6 blue dot in one corner of a white 16 x 16 square, corners clockwise from the top left.
    x0, y0 = [(1, 1), (9, 1), (9, 9), (1, 9)][corner]
    return [5 if x0 <= x < x0 + 6 and y0 <= y < y0 + 6 else 4 for y in range(16) for x in range(16)]


def frame(x, y):
    edge = x in (0, 11) or y in (0, 11)
    return (160, 160, 160, 255) if edge else (0, 0, 0, 0)


def thumb(x, y):
    edge = x in (0, 9) or y in (0, 17)
    return (20, 60, 150, 255) if edge else (45, 108, 223, 255)


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)


write('uikit_three.gif', gif(8, [(solid(0), 5), (solid(1), 0), (solid(2), 20)]))
write('uikit_one.gif', gif(8, [(solid(3), 10)]))
write('uikit_spinner.gif', gif(16, [(dot(c), 15) for c in range(4)]))
write('uikit_frame.png', png(12, 12, frame))
write('uikit_thumb.png', png(10, 18, thumb))
