#!/usr/bin/env python3
"""Writes the pictures of the meeting options windows: check boxes and option buttons in their states
(16 x 16), the scroll bar's thumb, the two shadow frames of the popups and the product's icons 123 (16 x 16) and 124 (32 x 32).
Run from this folder; the output is checked in."""
import math
import struct
import zlib

BLUE = (45, 140, 255)
BLUE_DARK = (30, 110, 220)
BORDER = (140, 146, 156)
BORDER_DISABLED = (200, 204, 210)
FILL_DISABLED = (238, 240, 243)
WHITE = (255, 255, 255)


def png(width, height, pixel):
    rows = b''
    for y in range(height):
        rows += b'\0' + b''.join(bytes(pixel(x, y)) for x in range(width))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(rows, 9)) +
            chunk(b'IEND', b''))


def coverage(inside, x, y, samples=4):
    hits = 0
    for i in range(samples):
        for j in range(samples):
            if inside(x + (i + 0.5) / samples, y + (j + 0.5) / samples):
                hits += 1
    return hits / (samples * samples)


def over(top, alpha, bottom):
    """Blends colour top with coverage alpha over an RGBA bottom."""
    r, g, b, a = bottom
    a0 = a / 255.0
    out_a = alpha + a0 * (1 - alpha)
    if out_a == 0:
        return (0, 0, 0, 0)
    mix = [(top[k] * alpha + (r, g, b)[k] * a0 * (1 - alpha)) / out_a for k in range(3)]
    return tuple(int(round(c)) for c in mix) + (int(round(out_a * 255)),)


def layers(width, height, shapes):
    def pixel(x, y):
        result = (0, 0, 0, 0)
        for colour, inside in shapes:
            c = coverage(inside, x, y)
            if c > 0:
                result = over(colour, c, result)
        return result
    return png(width, height, pixel)


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def tick(x, y):
    # Two strokes: (4, 8) to (7, 11) and (7, 11) to (12, 5), 1.6 pixels wide.
    def near(ax, ay, bx, by):
        dx, dy = bx - ax, by - ay
        t = max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= 0.9
    return near(4, 8.2, 6.8, 11) or near(6.8, 11, 12, 5.2)


def check_box(checked, enabled):
    border = (BLUE if checked else BORDER) if enabled else BORDER_DISABLED
    fill = (BLUE if checked else WHITE) if enabled else FILL_DISABLED
    shapes = [(border, rounded(1, 1, 15, 15, 2.5)), (fill, rounded(2, 2, 14, 14, 1.8))]
    if checked:
        shapes.append((WHITE if enabled else BORDER_DISABLED, tick))
    return layers(16, 16, shapes)


def option_button(selected, enabled):
    border = (BLUE if selected else BORDER) if enabled else BORDER_DISABLED
    fill = WHITE if enabled else FILL_DISABLED
    shapes = [(border, circle(8, 8, 7)), (fill, circle(8, 8, 6))]
    if selected:
        shapes.append((BLUE if enabled else BORDER_DISABLED, circle(8, 8, 3.6)))
    return layers(16, 16, shapes)


def shadow(width, height, left, top, right, bottom, strength):
    """A frame whose edges fade out from the inner rectangle; the centre is transparent."""
    def pixel(x, y):
        dx = max(left - x - 0.5, 0, x + 0.5 - (width - right))
        dy = max(top - y - 0.5, 0, y + 0.5 - (height - bottom))
        inner = left <= x < width - right and top <= y < height - bottom
        if inner:
            return (0, 0, 0, 0)
        reach = max(left, top, right, bottom)
        d = math.hypot(dx, dy) / reach
        a = int(round(strength * max(0.0, 1.0 - d) ** 2))
        return (0, 0, 0, a)
    return png(width, height, pixel)


def icon(size):
    """A 32-bit icon (BMP in ICO) of a blue rounded square with a white camera."""
    scale = size / 16.0
    body = rounded(1 * scale, 1 * scale, 15 * scale, 15 * scale, 3 * scale)
    lens = rounded(3.5 * scale, 5 * scale, 10 * scale, 11 * scale, 1.2 * scale)

    def side(x, y):
        return 10.5 * scale <= x <= 13 * scale and abs(y - 8 * scale) <= (x - 10 * scale) * 0.9

    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            p = (0, 0, 0, 0)
            for colour, inside in [(BLUE_DARK, body), (WHITE, lens), (WHITE, side)]:
                c = coverage(inside, x, y)
                if c > 0:
                    p = over(colour, c, p)
            row.append(p)
        pixels.append(row)
    xor = b''.join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = b'\0' * (mask_stride * size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    directory = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32,
                                                             len(image), 22)
    return directory + image


def scroll_thumb(colour):
    return layers(10, 30, [(colour, rounded(2, 1, 8, 29, 3))])


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)


write('check_off.png', check_box(False, True))
write('check_on.png', check_box(True, True))
write('check_off_disabled.png', check_box(False, False))
write('check_on_disabled.png', check_box(True, False))
write('option_off.png', option_button(False, True))
write('option_on.png', option_button(True, True))
write('option_off_disabled.png', option_button(False, False))
write('option_on_disabled.png', option_button(True, False))
write('chat_UserWnd_bk.png', shadow(40, 40, 11, 14, 12, 14, 90))
write('editdefaultbk_new.png', shadow(9, 9, 3, 3, 3, 3, 110))
write('scroll_thumb.png', scroll_thumb((201, 205, 211)))
write('scroll_thumb_hot.png', scroll_thumb((160, 166, 174)))
write('icon123.ico', icon(16))
write('icon124.ico', icon(32))
