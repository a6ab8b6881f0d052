#!/usr/bin/env python3
"""Writes the numbered test bitmaps of the resource library: 16 x 16 pictures at 8 bits with a full
palette and colours-used 0, at 24 bits and at 32 bits. Run from this folder; the output is checked in."""
import struct

SIZE = 16


def info_header(bits, image_size, colours_used=0):
    return struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE, 1, bits, 0, image_size, 2835, 2835, colours_used, 0)


def write(name, bits, palette, pixels):
    header = info_header(bits, len(pixels))
    offset = 14 + len(header) + len(palette)
    file_header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    with open(name, 'wb') as out:
        out.write(file_header + header + palette + pixels)


def colour(x, y):
    """A diagonal blue-to-orange blend with a white border."""
    if x in (0, SIZE - 1) or y in (0, SIZE - 1):
        return 255, 255, 255
    t = (x + y) / (2 * (SIZE - 1))
    return int(40 + 200 * t), int(90 + 60 * t), int(220 - 180 * t)  # r, g, b


def rows(bytes_per_pixel, pixel):
    stride = (SIZE * bytes_per_pixel + 3) & ~3
    data = b''
    for y in range(SIZE):  # bottom-up
        row = b''.join(pixel(x, y) for x in range(SIZE))
        data += row + b'\0' * (stride - len(row))
    return data


def bgr(x, y):
    r, g, b = colour(x, y)
    return bytes((b, g, r))


def bgra(x, y):
    return bgr(x, y) + bytes((255,))


# 8-bit: a 6x6x6 colour cube padded to 256 entries; each pixel takes the nearest cube colour.
cube = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
cube += [(0, 0, 0)] * (256 - len(cube))
palette = b''.join(bytes((b, g, r, 0)) for r, g, b in cube)


def indexed(x, y):
    r, g, b = colour(x, y)
    return bytes((round(r / 51) * 36 + round(g / 51) * 6 + round(b / 51),))


write('picture8.bmp', 8, palette, rows(1, indexed))
write('picture24.bmp', 24, b'', rows(3, bgr))
write('picture32.bmp', 32, b'', rows(4, bgra))
