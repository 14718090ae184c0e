#!/usr/bin/env python3
"""Writes the demo's sample stack: four A5 pages at 150 dpi with text-like
lines, as PBM (P4) files. Deterministic; run it again to remake them."""
import random

WIDTH, HEIGHT = 874, 1240


def page(number):
    rng = random.Random(number)
    rows = [bytearray((WIDTH + 7) // 8) for _ in range(HEIGHT)]

    def black(x0, y0, x1, y1):
        for y in range(max(0, y0), min(HEIGHT, y1)):
            row = rows[y]
            for x in range(max(0, x0), min(WIDTH, x1)):
                row[x >> 3] |= 0x80 >> (x & 7)

    # A heading, then lines of words, a page number at the foot.
    black(90, 80, 90 + 120 * number, 110)
    y = 160
    while y < HEIGHT - 160:
        x = 90
        while x < WIDTH - 120:
            word = rng.randint(18, 90)
            black(x, y, min(x + word, WIDTH - 90), y + 14)
            x += word + rng.randint(10, 18)
        y += rng.choice((28, 28, 28, 56))
    for i in range(number):
        black(WIDTH // 2 - 30 + 16 * i, HEIGHT - 90, WIDTH // 2 - 20 + 16 * i, HEIGHT - 60)
    return b"P4\n%d %d\n" % (WIDTH, HEIGHT) + b"".join(bytes(r) for r in rows)


for n in range(1, 5):
    with open("page%d.pbm" % n, "wb") as f:
        f.write(page(n))
