#!/usr/bin/env python3
"""Draws an NC job's moves (G0 dashed red, G1 dark) at 800 x 600 with Pillow,
for comparison with the picture bench: pillow_path.py JOB.nc [OUT.png]."""
import re, sys, time
from PIL import Image, ImageDraw
t0 = time.monotonic()
moves, x, y, g = [], 0.0, 0.0, 0
for m in re.finditer(rb"G0?([01])\s+X([-\d.]+)\s+Y([-\d.]+)", open(sys.argv[1], "rb").read()):
    g, nx, ny = int(m[1]), float(m[2]), float(m[3]); moves.append((g, x, y, nx, ny)); x, y = nx, ny
xs = [v for m in moves for v in (m[1], m[3])]; ys = [v for m in moves for v in (m[2], m[4])]
x0, y0 = min(xs), min(ys); s = min(744 / (max(xs) - x0 or 1), 544 / (max(ys) - y0 or 1))
px = lambda a, b: (28 + (a - x0) * s, 572 - (b - y0) * s)
t1 = time.monotonic(); img = Image.new("RGB", (800, 600), "white"); d = ImageDraw.Draw(img)
for g, a, b, c, e in moves:
    d.line([px(a, b), px(c, e)], fill=(200, 80, 60) if g == 0 else (20, 30, 60), width=1)
t2 = time.monotonic()
if len(sys.argv) > 2: img.save(sys.argv[2])
print(f"{sys.argv[1]}: {len(moves)} moves, read {t1 - t0:.2f} s, drawn {t2 - t1:.2f} s")
