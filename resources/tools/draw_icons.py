#!/usr/bin/env python3
"""Draws the program's icons into resources/pic/ using only the standard library.

Every image is drawn on a 32x32 design grid with a tiny rasteriser: shapes are
point predicates, painted on a 4x4 supersampled canvas and averaged down, which
gives anti-aliased edges at any output size.

    python3 resources/tools/draw_icons.py
"""
import math
import os
import struct
import zlib

SS = 4  # supersampling factor per axis
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'pic')

DK, BL, GR, RD, AM = '#34495e', '#2e86de', '#27ae60', '#e74c3c', '#f39c12'
GY, LG, WH, SCR = '#95a5a6', '#ecf0f1', '#ffffff', '#1e2b38'
LB, PK, TR, GD = '#d6eaf8', '#f1948a', '#2ecc71', '#3d566e'


def rgb(h):
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


# ---- shapes: (predicate(x, y) -> bool, bounding box) in design units ----
FULL = (-2, -2, 34, 34)


def rect(x0, y0, x1, y1):
    return (lambda x, y: x0 <= x <= x1 and y0 <= y <= y1), (x0, y0, x1, y1)


def rrect(x0, y0, x1, y1, r):
    def p(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        dx, dy = max(x0 + r - x, 0, x - x1 + r), max(y0 + r - y, 0, y - y1 + r)
        return dx * dx + dy * dy <= r * r
    return p, (x0, y0, x1, y1)


def circle(cx, cy, r):
    return (lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r), (cx - r, cy - r, cx + r, cy + r)


def ring(cx, cy, r, w, a0=None, a1=None):
    """Circular stroke; a0..a1 in degrees, clockwise on screen (y points down)."""
    lo, hi, span = (r - w / 2) ** 2, (r + w / 2) ** 2, ((a1 - a0) % 360 or 360) if a0 is not None else 0

    def p(x, y):
        d = (x - cx) ** 2 + (y - cy) ** 2
        if not lo <= d <= hi:
            return False
        return a0 is None or (math.degrees(math.atan2(y - cy, x - cx)) - a0) % 360 <= span
    R = r + w / 2
    return p, (cx - R, cy - R, cx + R, cy + R)


def _segd2(x, y, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    L = dx * dx + dy * dy
    t = 0.0 if L == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / L))
    ex, ey = x - x0 - t * dx, y - y0 - t * dy
    return ex * ex + ey * ey


def line(pts, w):
    """Thick polyline with round joins and caps."""
    h, r2 = w / 2, (w / 2) ** 2
    segs = [(a, b, min(a[0], b[0]) - h, min(a[1], b[1]) - h, max(a[0], b[0]) + h, max(a[1], b[1]) + h)
            for a, b in zip(pts, pts[1:] or pts)]

    def p(x, y):
        return any(bx0 <= x <= bx1 and by0 <= y <= by1 and _segd2(x, y, a[0], a[1], b[0], b[1]) <= r2
                   for a, b, bx0, by0, bx1, by1 in segs)
    xs, ys = [q[0] for q in pts], [q[1] for q in pts]
    return p, (min(xs) - h, min(ys) - h, max(xs) + h, max(ys) + h)


def poly(pts):
    """Filled polygon, even-odd rule."""
    edges = list(zip(pts, pts[1:] + pts[:1]))

    def p(x, y):
        inside = False
        for (x0, y0), (x1, y1) in edges:
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                inside = not inside
        return inside
    xs, ys = [q[0] for q in pts], [q[1] for q in pts]
    return p, (min(xs), min(ys), max(xs), max(ys))


def rpoly(pts, w=1.5):
    """Polygon with rounded corners (filled plus a stroke of the same colour)."""
    return union(poly(pts), line(pts + pts[:1], w))


def union(*shapes):
    preds = [s[0] for s in shapes]
    box = (min(s[1][0] for s in shapes), min(s[1][1] for s in shapes),
           max(s[1][2] for s in shapes), max(s[1][3] for s in shapes))
    return (lambda x, y: any(p(x, y) for p in preds)), box


def minus(a, b):
    return (lambda x, y: a[0](x, y) and not b[0](x, y)), a[1]


def clip(shape, x0, y0, x1, y1):
    p = shape[0]
    return (lambda x, y: x0 <= x <= x1 and y0 <= y <= y1 and p(x, y)), (x0, y0, x1, y1)


def xform(shape, f):
    """Shape seen through f, which maps a canvas point back to a shape point."""
    p = shape[0]
    return (lambda x, y: p(*f(x, y))), FULL


def rot(shape, deg, cx=16, cy=16):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return xform(shape, lambda x, y: (cx + c * (x - cx) + s * (y - cy), cy - s * (x - cx) + c * (y - cy)))


def flipx(shape):
    return xform(shape, lambda x, y: (32 - x, y))


def flipy(shape):
    return xform(shape, lambda x, y: (x, 32 - y))


def sine(x0, x1, yc, amp, periods=1.0, phase=0.0, n=48):
    return [(x0 + (x1 - x0) * i / n, yc - amp * math.sin(phase + 2 * math.pi * periods * i / n))
            for i in range(n + 1)]


def arrow(x0, y0, x1, y1, w=2.5, h=6.0, grow=0.0):
    """Straight arrow with a triangular head at (x1, y1); grow widens it (for halos)."""
    L = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / L, (y1 - y0) / L
    bx, by = x1 - ux * h, y1 - uy * h
    head = [(x1, y1), (bx - uy * h * 0.75, by + ux * h * 0.75), (bx + uy * h * 0.75, by - ux * h * 0.75)]
    parts = [line([(x0, y0), (bx + ux, by + uy)], w + 2 * grow), poly(head)]
    if grow:
        parts.append(line(head + head[:1], 2 * grow))
    return union(*parts)


def arcarrow(cx, cy, r, a0, a1, w=2.5, h=5.0):
    """Circular arc from a0 to a1 (clockwise) ending in an arrow head."""
    t, s = math.radians(a1), math.radians(a0)
    px, py, nx, ny = cx + r * math.cos(t), cy + r * math.sin(t), math.cos(t), math.sin(t)
    head = poly([(px - ny * h, py + nx * h), (px + nx * h * 0.8, py + ny * h * 0.8),
                 (px - nx * h * 0.8, py - ny * h * 0.8)])
    return union(ring(cx, cy, r, w, a0, a1), circle(cx + r * math.cos(s), cy + r * math.sin(s), w / 2), head)


def gear(cx, cy, ro, ri, teeth, hole, turn=0.0):
    def p(x, y):
        dx, dy = x - cx, y - cy
        d = math.hypot(dx, dy)
        if d > ro or d < hole:
            return False
        if d <= ri:
            return True
        f = (math.atan2(dy, dx) / (2 * math.pi) * teeth + turn) % 1.0
        return abs(f - 0.5) < 0.28 - 0.08 * (d - ri) / (ro - ri)
    return p, (cx - ro, cy - ro, cx + ro, cy + ro)


# ---- canvas ----
class Canvas:
    def __init__(self, size=32, xf=None, width=None):
        """size is the height in pixels; a wider image keeps the 32-unit height grid."""
        self.size, self.n, self.xf = size, size * SS, xf
        self.w = width or size
        self.nw = self.w * SS
        self.k = self.n / 32.0
        self.buf = [0.0] * (4 * self.nw * self.n)  # premultiplied RGBA, 0..1

    def fill(self, shape, color, alpha=1.0):
        """Paint shape in color (hex) with opacity alpha; color None erases."""
        if self.xf:
            shape = self.xf(shape)
        p, (bx0, by0, bx1, by1) = shape
        k, n, nw, b = self.k, self.n, self.nw, self.buf
        i0, i1 = max(0, int(bx0 * k) - 1), min(nw, int(bx1 * k) + 2)
        j0, j1 = max(0, int(by0 * k) - 1), min(n, int(by1 * k) + 2)
        r, g, bl = rgb(color) if color else (0, 0, 0)
        a, inv = (alpha, 1 - alpha) if color else (0, 0)
        for j in range(j0, j1):
            y = (j + 0.5) / k
            for i in range(i0, i1):
                if p((i + 0.5) / k, y):
                    o = 4 * (j * nw + i)
                    b[o:o + 4] = [r * a + b[o] * inv, g * a + b[o + 1] * inv,
                                  bl * a + b[o + 2] * inv, a + b[o + 3] * inv]

    def pixels(self):
        """Rows of (r, g, b, a) bytes, averaged over each SSxSS block."""
        nw, b, area, rows = self.nw, self.buf, SS * SS, []
        for Y in range(self.size):
            row = []
            for X in range(self.w):
                s = [0.0] * 4
                for j in range(Y * SS, Y * SS + SS):
                    o = 4 * (j * nw + X * SS)
                    for q in range(4 * SS):
                        s[q & 3] += b[o + q]
                a = s[3] / area
                if a <= 0:
                    row.append((0, 0, 0, 0))
                else:
                    row.append(tuple(min(255, int(round(s[q] / s[3] * 255))) for q in range(3))
                               + (int(round(a * 255)),))
            rows.append(row)
        return rows


# ---- file writers ----
def write_png(path, px):
    h, w = len(px), len(px[0])
    raw = b''.join(b'\0' + bytes(v for q in row for v in q) for row in px)

    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def write_bmp(path, px, bg=(255, 255, 255)):
    """Uncompressed 24-bit BMP, composited over bg."""
    h, w = len(px), len(px[0])
    pad = b'\0' * (-3 * w % 4)
    data = b''
    for row in reversed(px):
        for r, g, b, a in row:
            data += bytes(int(round(c * a / 255 + k * (255 - a) / 255)) for c, k in ((b, bg[2]), (g, bg[1]), (r, bg[0])))
        data += pad
    with open(path, 'wb') as f:
        f.write(struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
                + struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0) + data)


def write_ico(path, images):
    """Windows icon with classic 32-bit BGRA DIB images and their AND masks."""
    blobs = []
    for px in images:
        h, w = len(px), len(px[0])
        xor = b''.join(bytes((b, g, r, a)) for row in reversed(px) for r, g, b, a in row)
        stride, mask = (w + 31) // 32 * 4, b''
        for row in reversed(px):
            bits = bytearray(stride)
            for x, q in enumerate(row):
                if q[3] == 0:
                    bits[x >> 3] |= 0x80 >> (x & 7)
            mask += bytes(bits)
        blobs.append((w, h, struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
                       + xor + mask))
    out, offset = struct.pack('<HHH', 0, 1, len(blobs)), 6 + 16 * len(blobs)
    for w, h, blob in blobs:
        out += struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    with open(path, 'wb') as f:
        f.write(out + b''.join(blob for _, _, blob in blobs))


# ---- reusable pieces ----
def window(c, x0, y0, x1, y1, title=BL):
    c.fill(rrect(x0, y0, x1, y1, 1.5), DK)
    c.fill(rect(x0 + 2, y0 + 6, x1 - 2, y1 - 2), WH)
    c.fill(rect(x0 + 2, y0 + 2, x1 - 2, y0 + 5), title)


def screen(c, x0, y0, x1, y1):
    c.fill(rect(x0, y0, x1, y1), SCR)
    for i in (1, 2, 3):
        x, y = x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4
        c.fill(rect(x - 0.3, y0, x + 0.3, y1), GD)
        c.fill(rect(x0, y - 0.3, x1, y + 0.3), GD)


def floppy(c):
    c.fill(rpoly([(4, 4), (24, 4), (28, 8), (28, 28), (4, 28)], 2), BL)
    c.fill(rect(9, 3, 22, 11), LG)
    c.fill(rect(17.5, 4.5, 20.5, 9.5), BL)
    c.fill(rrect(7.5, 15, 24.5, 27.5, 1), WH)


def monitor(c, inside=SCR):
    c.fill(rrect(2, 3, 30, 23, 2), DK)
    c.fill(rect(4, 5, 28, 21), inside)
    c.fill(poly([(13, 23), (19, 23), (20.5, 27), (11.5, 27)]), DK)
    c.fill(rrect(8, 27, 24, 29.5, 1), DK)


def led(c, rim, col):
    c.fill(circle(16, 16, 13), rim)
    c.fill(circle(16, 16, 11), col)
    c.fill(circle(12.5, 12, 4), WH, 0.4)


def shift_wave(c, vertical):
    if vertical:  # wave at the bottom, arrow pointing up
        c.fill(line(sine(3, 29, 23, 4, 1.5), 2.2), GR)
        c.fill(arrow(16, 16, 16, 3, 2.5, 6), BL)
    else:  # wave at the top, arrow pointing right
        c.fill(line(sine(3, 29, 10, 5, 1.5), 2.2), GR)
        c.fill(arrow(4, 24, 28, 24, 2.5, 6), BL)


def fit_view(c, maxmin):
    for x, y, sx, sy in ((3, 3, 1, 1), (29, 3, -1, 1), (3, 29, 1, -1), (29, 29, -1, -1)):
        c.fill(line([(x, y + sy * 7), (x, y), (x + sx * 7, y)], 2.2), DK)
    if maxmin:
        for yv in (10, 22):
            for x in range(7, 26, 4):
                c.fill(rect(x, yv - 0.6, x + 2.2, yv + 0.6), RD)
    c.fill(line(sine(7.5, 24.5, 16, 6, 1), 2.2), BL)


def check_list(c, checked):
    for y in (3, 12.5, 22):
        c.fill(rrect(3, y, 11, y + 8, 1.5), DK)
        c.fill(rect(4.6, y + 1.6, 9.4, y + 6.4), WH)
        if checked:
            c.fill(line([(5, y + 4), (7, y + 6), (11.5, y + 0.5)], 2), GR)
        c.fill(rrect(14, y + 3, 29, y + 5, 1), BL if checked else GY)


def magnifier(c, plus):
    c.fill(circle(13, 13, 9), '#eaf2f8')
    c.fill(ring(13, 13, 9, 2.5), DK)
    c.fill(line([(19.5, 19.5), (27.5, 27.5)], 4.5), DK)
    c.fill(line([(9, 13), (17, 13)], 2.2), BL)
    if plus:
        c.fill(line([(13, 9), (13, 17)], 2.2), BL)


def arrow_block(c, cx, top, bottom, color, up=True):
    pts = [(cx, top), (cx + 7, top + 8), (cx + 2.5, top + 8), (cx + 2.5, bottom),
           (cx - 2.5, bottom), (cx - 2.5, top + 8), (cx - 7, top + 8)]
    if not up:
        pts = [(x, top + bottom - y) for x, y in pts]
    c.fill(rpoly(pts, 1.5), color)


# ---- the icons ----
def i_scope(c):
    c.fill(rrect(1, 5, 31, 27, 2.5), DK)
    screen(c, 3.5, 7.5, 22, 24.5)
    c.fill(line(sine(4.5, 21, 16, 5), 1.8), TR)
    c.fill(circle(26.5, 11.5, 2.2), AM)
    c.fill(circle(26.5, 18, 2.2), LG)
    c.fill(rect(24.5, 22, 28.5, 23.5), GY)
    c.fill(rect(6, 27, 10, 29), DK)
    c.fill(rect(22, 27, 26, 29), DK)


def i_parameter(c):
    c.fill(rrect(3, 2, 23, 28, 2), DK)
    c.fill(rect(5, 4, 21, 26), WH)
    for y in (8, 13, 18, 23):
        c.fill(rect(7, y - 1, 9, y + 1), BL)
        c.fill(rect(11, y - 0.8, 19, y + 0.8), GY)
    c.fill(circle(23, 23, 9.5), None)
    c.fill(gear(23, 23, 8, 6, 8, 2.3), AM)


def i_statusmonitor(c):
    monitor(c)
    c.fill(line([(5, 14), (10, 14), (12, 10), (14.5, 19), (17, 7), (19, 16), (21, 14), (27, 14)], 1.8), TR)


def i_connect(c):
    parts = [(line([(-8, 16), (6, 16)], 3), DK), (rrect(5, 10, 13, 22, 2), BL),
             (rect(13, 12.5, 18, 14.5), GY), (rect(13, 17.5, 18, 19.5), GY),
             (line([(26, 16), (40, 16)], 3), DK), (rrect(19, 10, 27, 22, 2), '#5d6d7e'),
             (rect(19, 12.5, 20.5, 14.5), SCR), (rect(19, 17.5, 20.5, 19.5), SCR)]
    for s, col in parts:
        c.fill(rot(s, -45), col)


def i_trialrun(c):
    c.fill(arcarrow(16, 16, 12, -60, 240, 2.5, 5), BL)
    c.fill(rpoly([(13, 10.5), (22, 16), (13, 21.5)], 2), GR)


def i_gain(c):
    c.fill(ring(16, 16, 13, 2.5, 135, 315), BL)
    c.fill(ring(16, 16, 13, 2.5, 315, 405), '#d5dbdb')
    c.fill(circle(16, 16, 9), DK)
    c.fill(circle(16, 16, 7.2), '#5d6d7e')
    c.fill(line([(16, 16), (20.5, 11.5)], 2.5), AM)


def i_mechanical(c):
    c.fill(gear(12.5, 12.5, 11.5, 8.5, 8, 3.5), BL)
    c.fill(circle(23.5, 23.5, 8.8), None)
    c.fill(gear(23.5, 23.5, 7.5, 5.2, 6, 2, 0.5), AM)


def i_ecam(c):
    def cam(x):
        if x < 9:
            return 24
        if x < 16:
            return 24 - 15 * (1 - math.cos(math.pi * (x - 9) / 7)) / 2
        if x < 20:
            return 9
        if x < 27:
            return 9 + 15 * (1 - math.cos(math.pi * (x - 20) / 7)) / 2
        return 24
    pts = [(6 + i * 0.5, cam(6 + i * 0.5)) for i in range(45)]
    c.fill(poly(pts + [(28, 27), (6, 27)]), BL, 0.25)
    c.fill(arrow(4, 29, 4, 2, 2, 5), DK)
    c.fill(arrow(3, 28, 30, 28, 2, 5), DK)
    c.fill(line(pts, 2.2), BL)


def i_pencil(c):
    parts = [(poly([(3, 16), (9, 12.5), (9, 19.5)]), '#f5cba7'), (poly([(2.5, 16), (5.3, 14.4), (5.3, 17.6)]), DK),
             (rect(9, 12.5, 24, 19.5), AM), (rect(9, 15.2, 24, 16.8), '#d68910'),
             (rect(24, 12.5, 26, 19.5), GY), (rrect(25.5, 12.5, 30, 19.5, 1.5), PK)]
    for s, col in parts:
        c.fill(rot(s, -45), col)


def i_fft(c):
    for i, hgt in enumerate((5, 9, 16, 23, 14, 8, 11, 4)):
        x = 6.5 + i * 3.1
        c.fill(rect(x, 27 - hgt, x + 2.2, 27), AM if hgt == 23 else BL)
    c.fill(line([(3, 3), (3, 29), (30, 29)], 2), DK)


def i_redo(c):
    c.fill(arcarrow(16, 20, 10, 165, 335, 3, 5.5), BL)


def i_yaxis(c):
    c.fill(arrow(7, 29, 7, 2, 2, 5), DK)
    for y in (11, 17, 23):
        c.fill(rect(3.5, y - 0.8, 7, y + 0.8), DK)
    c.fill(arrow(20, 16, 20, 3, 2.5, 5.5), BL)
    c.fill(arrow(20, 16, 20, 29, 2.5, 5.5), BL)


def i_xaxis(c):
    c.fill(arrow(3, 25, 30, 25, 2, 5), DK)
    for x in (9, 15, 21):
        c.fill(rect(x - 0.8, 25, x + 0.8, 28.5), DK)
    c.fill(arrow(16, 12, 3, 12, 2.5, 5.5), BL)
    c.fill(arrow(16, 12, 29, 12, 2.5, 5.5), BL)


def i_scopebg(c):
    c.fill(rect(0, 0, 32, 32), SCR)
    for v in (8, 16, 24):
        for t in range(2, 32, 2):
            c.fill(rect(t, v, t + 1, v + 1), '#2f4356')
            c.fill(rect(v, t, v + 1, t + 1), '#2f4356')
    c.fill(rect(0, 0, 32, 1), '#4a6278')
    c.fill(rect(0, 0, 1, 32), '#4a6278')


def i_openscp(c):
    c.fill(rpoly([(3, 6), (11, 6), (13.5, 9), (27, 9), (27, 26), (3, 26)]), '#d68910')
    c.fill(rect(7, 3, 25, 20), DK)
    c.fill(rect(8.5, 4.5, 23.5, 20), WH)
    c.fill(line(sine(9.5, 22.5, 10.5, 4, 1), 1.8), GR)
    c.fill(rpoly([(7.5, 17), (30.5, 17), (26, 26.5), (2.5, 26.5)]), AM)


def i_open(c):
    c.fill(rpoly([(3, 6), (11, 6), (13.5, 9), (27, 9), (27, 26), (3, 26)]), '#d68910')
    c.fill(rect(7, 11, 25, 20), WH)
    c.fill(rpoly([(7.5, 14), (30.5, 14), (26, 26.5), (2.5, 26.5)]), AM)


def i_openfile(c):
    c.fill(poly([(10, 2), (22, 2), (29, 9), (29, 30), (10, 30)]), DK)
    c.fill(poly([(12, 4), (21, 4), (27, 10), (27, 28), (12, 28)]), WH)
    c.fill(poly([(20.5, 3), (20.5, 10.5), (28, 10.5)]), DK)
    for y in (15, 25):
        c.fill(rect(15, y - 0.8, 24, y + 0.8), GY)
    c.fill(arrow(1, 20, 21, 20, 3, 7, grow=1.5), None)
    c.fill(arrow(1, 20, 21, 20, 3, 7), BL)


def i_eraser(c):
    c.fill(line([(3, 28.5), (29, 28.5)], 1.6), GY)
    c.fill(rot(rrect(12, 9, 28, 19, 2.5), -35, 16, 14), BL)
    c.fill(rot(rrect(4, 9, 14, 19, 2.5), -35, 16, 14), PK)
    c.fill(rot(rect(13.3, 9, 14.3, 19), -35, 16, 14), DK)


def i_scrr(c):
    monitor(c, LB)
    c.fill(arcarrow(16, 13, 4.8, 200, 330, 2, 3), GR)
    c.fill(arcarrow(16, 13, 4.8, 20, 150, 2, 3), GR)


def i_downup(c):
    arrow_block(c, 10, 3, 29, BL, up=False)
    arrow_block(c, 22, 3, 29, GR, up=True)


def i_logo(c):
    for y in range(1, 31):  # vertical gradient, lighter at the top
        t = (y - 1) / 29.0
        col = '#%02x%02x%02x' % tuple(int(a + (b - a) * t) for a, b in ((0x45, 0x1f), (0x9c, 0x6a), (0xf0, 0xba)))
        c.fill(clip(rrect(1, 1, 31, 31, 7), 1, y, 31, y + 1), col)
    c.fill(rpoly([(6.5, 7), (12.5, 7), (16, 19), (19.5, 7), (25.5, 7), (18.8, 26), (13.2, 26)], 1), WH)


def saveimage(c):
    floppy(c)
    c.fill(circle(12, 19.5, 1.8), AM)
    c.fill(poly([(8.5, 26.5), (14, 20.5), (17, 23.5), (20, 19.5), (23.5, 26.5)]), GR)


def savescp(c):
    floppy(c)
    c.fill(line(sine(9.5, 22.5, 21.3, 3.5, 1), 1.8), GR)


def save(c):
    floppy(c)
    c.fill(rect(10.5, 19, 21.5, 20.4), GY)
    c.fill(rect(10.5, 22.5, 21.5, 23.9), GY)


def printer(c):
    c.fill(rect(8, 2, 24, 12), DK)
    c.fill(rect(10, 4, 22, 12), WH)
    c.fill(rrect(2, 10, 30, 24, 2.5), DK)
    c.fill(circle(25.5, 14, 1.4), TR)
    c.fill(rect(5, 17, 27, 18.5), SCR)
    c.fill(rect(7, 18, 25, 30), DK)
    c.fill(rect(9, 20, 23, 28), WH)
    c.fill(rect(11, 22, 21, 23.2), GY)
    c.fill(rect(11, 25, 18, 26.2), GY)


SW = '#1296DB'


def run_disc(c, running):
    """The servo and scope run button: a disc with a play triangle, or pause bars while running."""
    c.fill(circle(16, 16, 15.5), SW)
    if running:
        c.fill(union(rrect(10.5, 9, 14, 23, 1), rrect(18, 9, 21.5, 23, 1)), WH)
    else:
        c.fill(rpoly([(12.5, 9), (23.5, 16), (12.5, 23)], 1.5), WH)


def switch(c, on):
    """A pill-shaped forcing switch with its knob at the left end, filled while on (37 units wide)."""
    outer, inner = rrect(1.5, 7, 35.5, 25, 9), rrect(3.5, 9, 33.5, 23, 7)
    if on:
        c.fill(outer, SW)
        c.fill(circle(10.5, 16, 5.5), WH)
    else:
        c.fill(minus(outer, inner), SW)
        c.fill(minus(circle(10.5, 16, 5.5), circle(10.5, 16, 3.5)), SW)


ICONS = [
    ('offline.png', lambda c: led(c, '#c0392b', RD)),
    ('online.png', lambda c: led(c, '#1e8449', GR)),
    ('scope.png', i_scope),
    ('Parameter.png', i_parameter),
    ('cascade.png', lambda c: [window(c, *r, title=t) for r, t in
                               (((1, 2, 19, 16), '#aed6f1'), ((7, 9, 25, 23), '#5dade2'), ((13, 16, 31, 30), BL))]),
    ('minsize.png', lambda c: (window(c, 2, 3, 30, 29), c.fill(arrow(16, 11, 16, 20.5, 2.5, 5), BL),
                               c.fill(rrect(8, 22, 24, 25, 1), DK))),
    ('horizontal.png', lambda c: (window(c, 1, 4, 15, 28), window(c, 17, 4, 31, 28))),
    ('vertical.png', lambda c: (window(c, 3, 1, 29, 15), window(c, 3, 17, 29, 31))),
    ('StatusMonitor.png', i_statusmonitor),
    ('connect.png', i_connect),
    ('trialrun.png', i_trialrun),
    ('gain.png', i_gain),
    ('Mechanical.png', i_mechanical),
    ('E-CAM.png', i_ecam),
    ('start.png', lambda c: run_disc(c, False), 50),
    ('stop.png', lambda c: run_disc(c, True), 50),
    ('on.png', lambda c: switch(c, True), 32, None, 37),
    ('off.png', lambda c: switch(c, False), 32, None, 37),
    ('uparrow.png', lambda c: arrow_block(c, 16, 3, 29, BL)),
    ('downarrow.png', lambda c: arrow_block(c, 16, 3, 29, BL, up=False)),
    ('save.png', save),
    ('print.png', printer),
    ('open.png', i_open),
    ('open file.png', i_openfile),
    ('edit1.png', i_pencil),
    ('add.png', lambda c: c.fill(union(rrect(13, 5, 19, 27, 1.5), rrect(5, 13, 27, 19, 1.5)), GR)),
    ('sub.png', lambda c: c.fill(rrect(5, 13, 27, 19, 1.5), RD)),
    ('selectAll.png', lambda c: check_list(c, True)),
    ('deselectAll.png', lambda c: check_list(c, False)),
    ('FFT.png', i_fft),
    ('重做.png', i_redo),
    ('撤销.png', i_redo, 32, flipx),
    ('yAxis.png', i_yaxis),
    ('xAxis.png', i_xaxis),
    ('waveTop.png', lambda c: shift_wave(c, True)),
    ('waveRight.png', lambda c: shift_wave(c, False)),
    ('waveBottom.png', lambda c: shift_wave(c, True), 32, flipy),
    ('wavaLeft.png', lambda c: shift_wave(c, False), 32, flipx),
    ('showAllDataMaxMin.png', lambda c: fit_view(c, True)),
    ('showAllData.png', lambda c: fit_view(c, False)),
    ('scopeBg.png', i_scopebg),
    ('saveScp.png', savescp),
    ('saveImage.png', saveimage),
    ('ZoomOut.png', lambda c: magnifier(c, False)),
    ('ZoomIn.png', lambda c: magnifier(c, True)),
    ('OpenSCP.png', i_openscp),
    ('ClearScreen.png', i_eraser),
    ('ScrR.bmp', i_scrr),
    ('DownUp1.bmp', i_downup),
]


def render(fn, size=32, xf=None, width=None):
    c = Canvas(size, xf, width)
    fn(c)
    return c.pixels()


def main():
    os.makedirs(OUT, exist_ok=True)
    for entry in ICONS:
        name, fn, size, xf, width = entry + (32, None, None)[len(entry) - 2:]
        px, path = render(fn, size, xf, width), os.path.join(OUT, name)
        (write_bmp if name.endswith('.bmp') else write_png)(path, px)
    write_ico(os.path.join(OUT, 'logo.ico'), [render(i_logo, s) for s in (16, 32, 48)])


if __name__ == '__main__':
    main()
