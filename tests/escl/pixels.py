#!/usr/bin/env python3
"""pixels.py GOT SERVED THRESHOLD: exit 0 when GOT (any image ImageMagick
reads) holds exactly SERVED's pixels, SERVED thresholded first when THRESHOLD
is above 0 (a value below it black); else say where they differ."""
import subprocess
import sys


def gray(path):
    out = subprocess.run(["convert", path + "[0]", "-depth", "8", "pgm:-"], capture_output=True, check=True).stdout
    fields, pos = [], 0
    while len(fields) < 4:
        while out[pos:pos + 1].isspace():
            pos += 1
        if out[pos:pos + 1] == b"#":
            pos = out.index(b"\n", pos) + 1
            continue
        end = pos
        while not out[end:end + 1].isspace():
            end += 1
        fields.append(out[pos:end])
        pos = end
    w, h = int(fields[1]), int(fields[2])
    return w, h, out[pos + 1:pos + 1 + w * h]


def main():
    got, served, threshold = sys.argv[1], sys.argv[2], int(sys.argv[3])
    gw, gh, g = gray(got)
    sw, sh, s = gray(served)
    if (gw, gh) != (sw, sh):
        print("sizes %dx%d / served %dx%d" % (gw, gh, sw, sh))
        return 1
    if threshold > 0:
        s = bytes(0 if v < threshold else 255 for v in s)
    if g != s:
        at = next(i for i in range(len(g)) if g[i] != s[i])
        diff = sum(1 for a, b in zip(g, s) if a != b)
        print("%d pixels differ, the first at %d,%d: %d / served %d" % (diff, at % gw, at // gw, g[at], s[at]))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
