#!/usr/bin/env python3
"""Writes the numbered test bitmaps of the resource library: 16 x 16 pictures at 8 bits with a full
palette and colours-used 0, at 24 bits and at 32 bits; and, for the tests only, pictures with a larger
header, with colour masks, with a short colour table, and two malformed ones. Run from this folder;
the output is checked in."""
import struct

SIZE = 16


def info_header(bits, image_size, colours_used=0, compression=0):
    return struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE, 1, bits, compression, image_size, 2835, 2835,
                       colours_used, 0)


def v5_header(bits, image_size, masks):
    """The 124-byte header with its own colour masks (red, green, blue, alpha)."""
    header = struct.pack('<IiiHHIIiiII', 124, SIZE, SIZE, 1, bits, 3, image_size, 2835, 2835, 0, 0)
    header += struct.pack('<IIII', *masks)
    header += b'sRGB'[::-1]  # colour space LCS_sRGB
    header += b'\0' * 36     # end points
    header += struct.pack('<III', 0, 0, 0)  # gamma
    header += struct.pack('<IIII', 4, 0, 0, 0)  # intent, profile data, profile size, reserved
    assert len(header) == 124
    return header


def write(name, header, extra, pixels, cut=0):
    offset = 14 + len(header) + len(extra)
    data = header + extra + pixels
    if cut:
        data = data[:-cut]
    file_header = struct.pack('<2sIHHI', b'BM', 14 + len(data), 0, 0, offset)
    with open(name, 'wb') as out:
        out.write(file_header + data)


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


def packed_rows(bits, index):
    """Rows of palette indexes below 8 bits per pixel."""
    stride = (SIZE * bits + 31) // 32 * 4
    data = b''
    per_byte = 8 // bits
    for y in range(SIZE):
        row = bytearray()
        for x0 in range(0, SIZE, per_byte):
            value = 0
            for x in range(x0, x0 + per_byte):
                value = (value << bits) | index(x, y)
            row.append(value)
        data += bytes(row) + b'\0' * (stride - len(row))
    return data


def bgr(x, y):
    r, g, b = colour(x, y)
    return bytes((b, g, r))


def bgra(x, y):
    return bgr(x, y) + bytes((255,))


def rgb565(x, y):
    r, g, b = colour(x, y)
    return struct.pack('<H', ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))


# 8-bit: a 6x6x6 colour cube padded to 256 entries; each pixel takes the nearest cube colour.
cube = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
cube += [(0, 0, 0)] * (256 - len(cube))
palette = b''.join(bytes((b, g, r, 0)) for r, g, b in cube)


def indexed(x, y):
    r, g, b = colour(x, y)
    return bytes((round(r / 51) * 36 + round(g / 51) * 6 + round(b / 51),))


# 4-bit with six colours in use: a border and five bands.
six = [(255, 255, 255), (200, 40, 40), (40, 200, 40), (40, 40, 200), (200, 200, 40), (40, 200, 200)]
six_palette = b''.join(bytes((b, g, r, 0)) for r, g, b in six)


def banded(x, y):
    if x in (0, SIZE - 1) or y in (0, SIZE - 1):
        return 0
    return 1 + (x + y) % 5


pixels24 = rows(3, bgr)
write('picture8.bmp', info_header(8, SIZE * SIZE), palette, rows(1, indexed))
write('picture24.bmp', info_header(24, len(pixels24)), b'', pixels24)
write('picture32.bmp', info_header(32, SIZE * SIZE * 4), b'', rows(4, bgra))
# Tests only.
write('picture4used6.bmp', info_header(4, SIZE * 8, colours_used=6), six_palette, packed_rows(4, banded))
masks565 = struct.pack('<III', 0xF800, 0x07E0, 0x001F)
write('picture16fields.bmp', info_header(16, SIZE * SIZE * 2, compression=3), masks565, rows(2, rgb565))
write('picture32v5.bmp', v5_header(32, SIZE * SIZE * 4, (0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)),
      b'', rows(4, bgra))
write('truncated24.bmp', info_header(24, len(pixels24)), b'', pixels24, cut=len(pixels24) // 2)
oversized = bytearray(info_header(24, len(pixels24)))
oversized[0:4] = struct.pack('<I', 4000)  # a header larger than the whole bitmap
write('oversizedheader.bmp', bytes(oversized), b'', pixels24)
