#!/usr/bin/env python3
"""Writes the skin images of the render-engine tests: a nine-slice source with a distinct colour in each
of its nine parts, a half-transparent picture, a three-cell strip, a 1 x 1 picture, one larger than the
pre-scaling limit (600 x 500), a JPEG and a 24-bit BMP, and a corrupt PNG (a valid signature and header
followed by garbage). Run from this folder; the output is checked in. The JPEG needs ImageMagick's
convert."""
import struct
import subprocess
import zlib


def png(width, height, pixel):
    """pixel(x, y) -> (r, g, b, a)."""
    rows = b''
    for y in range(height):
        rows += b'\0' + b''.join(bytes(pixel(x, y)) for x in range(width))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(rows, 9)) +
            chunk(b'IEND', b''))


def bmp24(width, height, pixel):
    stride = (width * 3 + 3) & ~3
    rows = b''
    for y in reversed(range(height)):
        row = b''.join(bytes(pixel(x, y)[2::-1]) for x in range(width))
        rows += row + b'\0' * (stride - len(row))
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return b'BM' + struct.pack('<IHHI', 14 + 40 + len(rows), 0, 0, 54) + info + rows


# Nine parts of a 30 x 30 picture, corners 10 pixels: rows top, middle, bottom; columns left, middle, right.
NINE = [[(255, 0, 0), (0, 255, 0), (0, 0, 255)],
        [(255, 255, 0), (255, 255, 255), (0, 255, 255)],
        [(255, 0, 255), (128, 128, 128), (0, 0, 0)]]


def nine(x, y):
    return NINE[y // 10][x // 10] + (255,)


def half(x, y):
    # Left half blue at alpha 128, right half opaque red.
    return (0, 0, 255, 128) if x < 10 else (255, 0, 0, 255)


STRIP = [(255, 0, 0), (0, 255, 0), (0, 0, 255)]


def strip(x, y):
    return STRIP[x // 10] + (255,)


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)



def main():
    write('nine.png', png(30, 30, nine))
    write('half.png', png(20, 10, half))
    write('strip.png', png(30, 10, strip))
    write('one.png', png(1, 1, lambda x, y: (0, 128, 0, 255)))
    write('large.png', png(600, 500, lambda x, y: (0, 0, 200, 255)))
    write('plain.bmp', bmp24(8, 8, lambda x, y: (0, 0, 255, 255) if x < 4 else (255, 255, 0, 255)))
    write('corrupt.png', png(8, 8, nine)[:33] + bytes(range(200)))
    subprocess.run(['/usr/bin/convert', 'png:-', '-quality', '95', 'jpg:photo.jpg'], input=png(16, 16, lambda x, y: (200, 40, 40, 255)),
                   check=True)


if __name__ == '__main__':
    main()
