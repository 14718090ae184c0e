#!/usr/bin/env python3
"""The eSCL test scanner read by an independent client: scanimage through
Debian's sane-airscan backend (scripts/escl-ctl scanimage). Each case checks
that the client gets exactly the pixels the server served, page for page,
or the end the server gave (an empty feeder, a jam)."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CTL = os.path.join(HERE, "..", "..", "scripts", "escl-ctl")
sys.path.insert(0, HERE)
import pixels  # noqa: E402

# name, server switches, scanimage arguments, pages expected, text expected in its errors
CASES = [
    ("platen", "--sources platen", ["--source", "Flatbed", "--batch-count=1"], 1, None),
    ("feeder ending with 404", "--feeder-pages 3 --end 404", ["--source", "ADF"], 3, "out of documents"),
    ("feeder ending with 409, chunked", "--feeder-pages 3 --end 409 --chunked --relative-location",
     ["--source", "ADF"], 3, "out of documents"),
    ("duplex", "--feeder-pages 2", ["--source", "ADF Duplex"], 4, "out of documents"),
    ("empty feeder", "--adf empty", ["--source", "ADF"], 0, "out of documents"),
    ("jam", "--adf jam --end 409", ["--source", "ADF"], 0, "jammed"),
]


def run_case(state, name, switches, args, want_pages, want_error):
    start = subprocess.run([CTL, "start", state] + switches.split(), capture_output=True, text=True)
    if start.returncode != 0:
        return "server did not start: " + start.stderr
    port, pgid, sdir = start.stdout.split()
    try:
        out = os.path.join(sdir, "client")
        client = subprocess.run([CTL, "scanimage", sdir, "http://127.0.0.1:%s/eSCL" % port, out, "--mode", "Gray",
                                 "--resolution", "150", "-x", "100", "-y", "120"] + args,
                                capture_output=True, text=True, timeout=120)
        got = sorted((f for f in os.listdir(sdir) if f.startswith("client")),
                     key=lambda f: int(f[len("client"):-len(".pnm")]))
        served = sorted(os.listdir(os.path.join(sdir, "served")))
        problems = []
        if len(got) != want_pages or len(served) != want_pages:
            problems.append("%d pages read, %d served, %d expected" % (len(got), len(served), want_pages))
        for g, s in zip(got, served):
            gw, gh, gp = pixels.gray(os.path.join(sdir, g))
            sw, sh, sp = pixels.gray(os.path.join(sdir, "served", s))
            if (gw, gh, gp) != (sw, sh, sp):
                problems.append("%s differs from the served %s (%dx%d / %dx%d)" % (g, s, gw, gh, sw, sh))
        if want_error and want_error not in client.stderr.lower():
            problems.append("scanimage did not say %r: %s" % (want_error, client.stderr.strip()[-300:]))
        return "; ".join(problems)
    finally:
        subprocess.run([CTL, "stop", pgid, sdir], capture_output=True)


def main():
    state = tempfile.mkdtemp(prefix="airscan-honesty.")
    failed = 0
    try:
        for name, switches, args, pages, error in CASES:
            why = run_case(state, name, switches, args, pages, error)
            print("%s: %s%s" % ("ok" if not why else "FAILED", name, "" if not why else " - " + why), flush=True)
            failed += 1 if why else 0
    finally:
        subprocess.run(["rm", "-rf", "--", state])
    print("%d passed, %d failed" % (len(CASES) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
