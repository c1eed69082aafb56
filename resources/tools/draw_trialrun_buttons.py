#!/usr/bin/env python3
"""Draws the trial run's 46x46 image buttons and its 34x23 position marker into
resources/pic/, with the rasteriser of draw_icons.py.

A button's "Pressed" picture doubles as its disabled look: the same sign, greyed, on a
sunken face.

    python3 resources/tools/draw_trialrun_buttons.py
"""
import os

from draw_icons import BL, DK, GR, GY, LG, OUT, RD, Canvas, arrow, circle, poly, rect, rpoly, write_png

BUTTON = 46


def face(c, pressed):
    c.fill(circle(16, 16, 15), '#7f8c8d' if pressed else DK)
    c.fill(circle(16, 16, 13.3), '#bdc3c7' if pressed else LG)


def foreward(c, pressed):
    face(c, pressed)
    c.fill(arrow(7, 16, 25.5, 16, 3.5, 9), GY if pressed else GR)


def rollback(c, pressed):
    face(c, pressed)
    c.fill(arrow(25, 16, 6.5, 16, 3.5, 9), GY if pressed else BL)


def run(c, pressed):
    face(c, pressed)
    c.fill(rpoly([(12.5, 8.5), (24, 16), (12.5, 23.5)], 2), GY if pressed else GR)


def pause(c, pressed):
    face(c, pressed)
    for x in (10.5, 18):
        c.fill(rect(x, 9, x + 3.5, 23), GY if pressed else RD)


BUTTONS = [('foreward', foreward), ('rollback', rollback), ('run', run), ('pause', pause)]


def marker():
    """A downward triangle, 34 wide and 23 high, whose tip stands on the bar's line."""
    c = Canvas(34)
    c.fill(poly([(0.5, 0.5), (31.5, 0.5), (16, 21.2)]), DK)
    c.fill(poly([(4.5, 2.6), (27.5, 2.6), (16, 18)]), '#f39c12')
    return c.pixels()[:23]


def main():
    for name, draw in BUTTONS:
        for pressed in (False, True):
            c = Canvas(BUTTON)
            draw(c, pressed)
            write_png(os.path.join(OUT, name + ('Pressed' if pressed else '') + '.png'), c.pixels())
    write_png(os.path.join(OUT, 'sanjiao.png'), marker())


if __name__ == '__main__':
    main()
