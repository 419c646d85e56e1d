#!/usr/bin/env python3
"""Writes the sample jobs of this folder (run from anywhere; the files are
committed, so building or trying Velmora does not need Python).

nameplate.nc  a 60 x 20 mm brass name plate: "VELMORA" in a stroke font inside
              a hatched frame, cut in six passes of 0.05 mm (a realistic size
              for a plate job, large enough that the progress window shows a
              few steps).
ring.nc       "AMOR" around a ring: the flat layout that Velmora turns into
              moves of the rotary axis (X along the circumference).
"""
import os

# Stroke font on a 4 x 6 grid: each letter a list of polylines.
FONT = {
    "A": [[(0, 0), (2, 6), (4, 0)], [(1, 3), (3, 3)]],
    "E": [[(4, 6), (0, 6), (0, 0), (4, 0)], [(0, 3), (3, 3)]],
    "L": [[(0, 6), (0, 0), (4, 0)]],
    "M": [[(0, 0), (0, 6), (2, 3), (4, 6), (4, 0)]],
    "O": [[(1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5), (4, 1), (3, 0), (1, 0)]],
    "R": [[(0, 0), (0, 6), (3, 6), (4, 5), (4, 4), (3, 3), (0, 3)], [(2, 3), (4, 0)]],
    "V": [[(0, 6), (2, 0), (4, 6)]],
}


def fmt(v):
    text = f"{v:.3f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


class Program:
    def __init__(self, safe_z):
        self.lines = []
        self.safe_z = safe_z

    def add(self, line):
        self.lines.append(line)

    def polyline(self, points, depth, plunge_feed, feed):
        x, y = points[0]
        self.add(f"G00 X{fmt(x)} Y{fmt(y)}")
        self.add(f"G01 Z{fmt(-depth)} F{plunge_feed}")
        first = True
        for x, y in points[1:]:
            self.add(f"G01 X{fmt(x)} Y{fmt(y)}" + (f" F{feed}" if first else ""))
            first = False
        self.add(f"G00 Z{fmt(self.safe_z)}")

    def text(self, word, x0, y0, height, spacing, depth, plunge_feed, feed):
        scale = height / 6.0
        for i, letter in enumerate(word):
            left = x0 + i * (4 * scale + spacing)
            for stroke in FONT[letter]:
                self.polyline([(left + px * scale, y0 + py * scale) for px, py in stroke],
                              depth, plunge_feed, feed)

    def write(self, path, header=()):
        with open(path, "w", newline="") as out:
            for line in list(header) + self.lines:
                out.write(line + "\r\n")


def hatch_band(x0, y0, x1, y1, pitch, horizontal):
    """A serpentine that fills the rectangle with lines pitch apart."""
    points = []
    if horizontal:
        n = int(round((y1 - y0) / pitch))
        for i in range(n + 1):
            y = y0 + i * pitch
            points += [(x0, y), (x1, y)] if i % 2 == 0 else [(x1, y), (x0, y)]
    else:
        n = int(round((x1 - x0) / pitch))
        for i in range(n + 1):
            x = x0 + i * pitch
            points += [(x, y0), (x, y1)] if i % 2 == 0 else [(x, y1), (x, y0)]
    return points


def nameplate():
    p = Program(safe_z=1.0)
    p.add("G90")
    p.add("G21")
    p.add("G00 Z1")
    bands = [
        (1, 1, 59, 3, True), (1, 17, 59, 19, True),
        (1, 3, 3, 17, False), (57, 3, 59, 17, False),
    ]
    for n in range(1, 7):
        depth = 0.05 * n
        for x0, y0, x1, y1, horizontal in bands:
            p.polyline(hatch_band(x0, y0, x1, y1, 0.05, horizontal), depth, 120, 900)
        # "VELMORA": 8 mm letters, 1.5 mm apart, centred on the plate.
        p.text("VELMORA", 6.83, 6.0, 8.0, 1.5, depth, 120, 600)
    p.add("G00 X0 Y0")
    p.add("M30")
    return p


def ring():
    p = Program(safe_z=0.5)
    p.add("G90")
    p.add("G21")
    p.add("G00 Z0.5")
    for depth in (0.05, 0.1):
        # 4 mm letters, X along the circumference of an 18.2 mm ring.
        p.text("AMOR", 2.0, 1.0, 4.0, 1.2, depth, 100, 400)
    p.add("G00 X0 Y0")
    p.add("M30")
    return p


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    nameplate().write(os.path.join(here, "nameplate.nc"))
    ring().write(os.path.join(here, "ring.nc"))
