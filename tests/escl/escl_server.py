#!/usr/bin/env python3
"""A small eSCL scanner for the tests, on 127.0.0.1 only.

Written from the public eSCL protocol: ScannerCapabilities, ScannerStatus,
POST ScanJobs (201 and a Location), GET {job}/NextDocument once a page and
DELETE {job}. The pages are made by the SANE test device (scanimage with a
private configuration) at the resolution and area asked for, with the page's
number stamped into its top rows, and coded as the job asked (PNG here,
JPEG, TIFF and PDF through ImageMagick). Every request goes to
DIR/requests.log ("METHOD PATH STATUS") and every page body served to
DIR/served/NNN.EXT, so that a test can compare what a client made of it.

Switches are the behaviours real devices show; see --help.
"""
import argparse
import http.server
import os
import socketserver
import ssl
import struct
import subprocess
import sys
import threading
import time
import zlib

NS_SCAN = "http://schemas.hp.com/imaging/escl/2011/05/03"
NS_PWG = "http://www.pwg.org/schemas/2010/12/sm"
RESOLUTIONS = [75, 100, 150, 200, 300, 600]
MAX_WIDTH, MAX_HEIGHT = 2550, 4200  # 300ths of an inch: 8.5 x 14 in
MIME_EXT = {"image/png": "png", "image/jpeg": "jpg", "image/tiff": "tif", "application/pdf": "pdf"}


def parse_args():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--dir", required=True, help="state folder: logs, pages served, SANE configuration")
    p.add_argument("--sources", default="platen,feeder,duplex", help="offered: platen, feeder, duplex")
    p.add_argument("--formats", default="png,jpeg,tiff,pdf", help="offered document formats")
    p.add_argument("--no-bilevel", action="store_true", help="no BlackAndWhite1 colour mode")
    p.add_argument("--make-model", default="Mivora Test eSCL Scanner")
    p.add_argument("--feeder-pages", type=int, default=3, help="sheets in the feeder")
    p.add_argument("--end", type=int, default=404, choices=(404, 409), help="status at the end of a feeder job")
    p.add_argument("--adf", default="loaded", choices=("loaded", "empty", "jam", "open"),
                   help="feeder state: empty gives no page, jam and open fail the job")
    p.add_argument("--fault-after", type=int, default=0, help="jam or open door after this many pages")
    p.add_argument("--busy", type=int, default=0, help="answer 503 this many times before each page")
    p.add_argument("--busy-job", type=int, default=0, help="answer 503 this many times to each POST ScanJobs")
    p.add_argument("--job-delay", type=float, default=0, help="seconds before answering POST ScanJobs")
    p.add_argument("--huge-xml", action="store_true", help="capabilities padded past 2 MB with a comment")
    p.add_argument("--chunked", action="store_true", help="bodies in chunks, no Content-Length")
    p.add_argument("--relative-location", action="store_true", help="Location as a path, not a URL")
    p.add_argument("--trickle", type=float, default=0, help="seconds between 4 KB pieces of a page body")
    p.add_argument("--https", nargs=2, metavar=("CERT", "KEY"), help="TLS with this certificate and key")
    p.add_argument("--picture", default="Color pattern", help="the SANE test device's picture")
    p.add_argument("--page-file", help="pages from this image (any ImageMagick reads) instead of the test device, "
                                       "its top left corner at the region's")
    return p.parse_args()


ARGS = parse_args()
LOCK = threading.Lock()
STATE = {"jobs": {}, "next_job": 1, "served": 0, "left": ARGS.feeder_pages, "adf": ARGS.adf, "fed": 0}
PAGE_CACHE = {}
BODY_CACHE = {}  # coded pages: a benchmark's clients pay for the transfer, not for the coding


def log(line):
    with LOCK, open(os.path.join(ARGS.dir, "requests.log"), "a") as f:
        f.write(line + "\n")


def sane_dir():
    d = os.path.join(ARGS.dir, "sane")
    if not os.path.isdir(d):
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, "dll.conf"), "w") as f:
            f.write("test\n")
        with open(os.path.join(d, "test.conf"), "w") as f:
            f.write("number_of_devices 1\nmode Gray\ndepth 8\ngeometry_min 0.0\ngeometry_max 400.0\n"
                    "geometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\nbr_x 215.9\nbr_y 355.6\n")
    return d


def read_pgm(data):
    # P5 with comments: magic, width, height, maxval, one whitespace, then rows.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P5" or int(fields[3]) != 255:
        raise ValueError("not an 8-bit PGM")
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[pos + 1:pos + 1 + w * h]


def base_page(res, x, y, w, h):
    """The test device's gray page of exactly w x h pixels for that region (300ths of an inch)."""
    key = (res, x, y, w, h)
    with LOCK:
        if key in PAGE_CACHE:
            return PAGE_CACHE[key]
    pw, ph = (w * res + 150) // 300, (h * res + 150) // 300
    mm = lambda v: "%.3f" % (v * 25.4 / 300)
    if ARGS.page_file:
        out = subprocess.run(["convert", ARGS.page_file + "[0]", "-depth", "8", "-colorspace", "Gray", "pgm:-"],
                             capture_output=True, check=True).stdout
    else:
        env = dict(os.environ, SANE_CONFIG_DIR=sane_dir())
        command = ["scanimage", "-d", "test:0", "--mode", "Gray", "--depth", "8", "--resolution", str(res),
                   "--test-picture", ARGS.picture, "-l", mm(x), "-t", mm(y), "-x", mm(w), "-y", mm(h), "--format=pnm"]
        # The test device has been seen to stall now and then under load: asked again, not waited on.
        for attempt in range(3):
            try:
                out = subprocess.run(command, env=env, capture_output=True, check=True, timeout=8).stdout
                break
            except subprocess.TimeoutExpired:
                log("scanimage stalled, asked again")
        else:
            raise RuntimeError("the SANE test device gave no page")
    sw, sh, rows = read_pgm(out)
    # The device's own rounding of millimetres aside, the page is as large as the region asked.
    lines = []
    for r in range(ph):
        line = rows[r * sw:(r + 1) * sw] if r < sh else b"\xff" * sw
        lines.append((line + b"\xff" * pw)[:pw])
    page = (pw, ph, b"".join(lines))
    with LOCK:
        PAGE_CACHE[key] = page
    return page


def stamp(page, number):
    """The page's number as black blocks in its top rows, so that order shows."""
    w, h, rows = page
    data = bytearray(rows)
    for r in range(min(h, 12)):
        for n in range(number):
            start = r * w + 4 + n * 12
            end = min(start + 8, (r + 1) * w)
            if start < end:
                data[start:end] = b"\x00" * (end - start)
    return w, h, bytes(data)


def png(w, h, rows, bits):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    if bits == 1:
        stride = (w + 7) // 8
        packed = bytearray()
        for r in range(h):
            line = rows[r * w:(r + 1) * w]
            out = bytearray(stride)
            for i, v in enumerate(line):
                if v >= 128:  # PNG gray 1: a set bit is white
                    out[i >> 3] |= 0x80 >> (i & 7)
            packed += b"\x00" + out
        raw = bytes(packed)
    else:
        raw = b"".join(b"\x00" + rows[r * w:(r + 1) * w] for r in range(h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, bits, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def encode(page, mime, bits, res):
    w, h, rows = page
    if mime == "image/png":
        return png(w, h, rows, bits)
    # ImageMagick codes the other formats from a PGM.
    pgm = b"P5\n%d %d\n255\n" % (w, h) + rows
    fmt = {"image/jpeg": "jpeg:-", "image/tiff": "tiff:-", "application/pdf": "pdf:-"}[mime]
    opts = ["-quality", "90"] if mime == "image/jpeg" else []
    if bits == 1:
        opts += ["-threshold", "50%", "-type", "bilevel"]
    return subprocess.run(["convert", "pgm:-", "-density", str(res), "-units", "PixelsPerInch"] + opts + [fmt],
                          input=pgm, capture_output=True, check=True).stdout


def offered_formats():
    names = {"png": "image/png", "jpeg": "image/jpeg", "tiff": "image/tiff", "pdf": "application/pdf"}
    return [names[f] for f in ARGS.formats.split(",") if f in names]


def input_caps(tag):
    modes = ([] if ARGS.no_bilevel else ["BlackAndWhite1"]) + ["Grayscale8", "RGB24"]
    res = "".join("<scan:DiscreteResolution><scan:XResolution>%d</scan:XResolution>"
                  "<scan:YResolution>%d</scan:YResolution></scan:DiscreteResolution>" % (r, r) for r in RESOLUTIONS)
    formats = "".join("<pwg:DocumentFormat>%s</pwg:DocumentFormat>" % f for f in offered_formats())
    formats += "".join("<scan:DocumentFormatExt>%s</scan:DocumentFormatExt>" % f for f in offered_formats())
    return ("<scan:%s><scan:MinWidth>16</scan:MinWidth><scan:MaxWidth>%d</scan:MaxWidth>"
            "<scan:MinHeight>16</scan:MinHeight><scan:MaxHeight>%d</scan:MaxHeight>"
            "<scan:MaxScanRegions>1</scan:MaxScanRegions><scan:SettingProfiles><scan:SettingProfile>"
            "<scan:ColorModes>%s</scan:ColorModes><scan:DocumentFormats>%s</scan:DocumentFormats>"
            "<scan:SupportedResolutions><scan:DiscreteResolutions>%s</scan:DiscreteResolutions>"
            "</scan:SupportedResolutions></scan:SettingProfile></scan:SettingProfiles>"
            "<scan:SupportedIntents><scan:Intent>Document</scan:Intent></scan:SupportedIntents>"
            "<scan:MaxOpticalXResolution>600</scan:MaxOpticalXResolution>"
            "<scan:MaxOpticalYResolution>600</scan:MaxOpticalYResolution></scan:%s>" %
            (tag, MAX_WIDTH, MAX_HEIGHT, "".join("<scan:ColorMode>%s</scan:ColorMode>" % m for m in modes),
             formats, res, tag))


def capabilities():
    sources = ARGS.sources.split(",")
    body = ("<pwg:Version>2.63</pwg:Version><pwg:MakeAndModel>%s</pwg:MakeAndModel>"
            "<pwg:SerialNumber>MT-0001</pwg:SerialNumber><scan:UUID>4509a320-00a0-008f-00b6-0012345678ab</scan:UUID>"
            % ARGS.make_model)
    if "platen" in sources:
        body += "<scan:Platen>%s</scan:Platen>" % input_caps("PlatenInputCaps")
    if "feeder" in sources or "duplex" in sources:
        body += "<scan:Adf>%s" % input_caps("AdfSimplexInputCaps")
        if "duplex" in sources:
            body += input_caps("AdfDuplexInputCaps")
        body += ("<scan:FeederCapacity>50</scan:FeederCapacity><scan:AdfOptions>"
                 "<scan:AdfOption>DetectPaperLoaded</scan:AdfOption>%s</scan:AdfOptions></scan:Adf>" %
                 ("<scan:AdfOption>Duplex</scan:AdfOption>" if "duplex" in sources else ""))
    return xml_doc("scan:ScannerCapabilities", body)


def adf_state():
    s = STATE["adf"] if STATE.get("fault") else "loaded"
    if s == "loaded" and (STATE["adf"] == "empty" or STATE["left"] <= 0):
        s = "empty"
    return {"loaded": "ScannerAdfLoaded", "empty": "ScannerAdfEmpty", "jam": "ScannerAdfJam",
            "open": "ScannerAdfHatchOpen"}[s]


def status():
    busy = any(j["open"] for j in STATE["jobs"].values())
    body = "<pwg:Version>2.63</pwg:Version><pwg:State>%s</pwg:State>" % ("Processing" if busy else "Idle")
    if "feeder" in ARGS.sources or "duplex" in ARGS.sources:
        body += "<scan:AdfState>%s</scan:AdfState>" % adf_state()
    return xml_doc("scan:ScannerStatus", body)


def xml_doc(root, body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<%s xmlns:scan="%s" xmlns:pwg="%s">%s</%s>\n' %
            (root, NS_SCAN, NS_PWG, body, root)).encode()


def element(xml, name):
    """The text of the first element of that local name, whatever its prefix."""
    import xml.etree.ElementTree as ET
    for e in ET.fromstring(xml).iter():
        if e.tag.rsplit("}", 1)[-1] == name:
            return (e.text or "").strip()
    return None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "MivoraTestScanner/1.0"
    # Headers and body go out in separate writes: without this the body's last
    # piece waits for the client's delayed acknowledgement on a kept-alive connection.
    disable_nagle_algorithm = True

    def log_message(self, fmt, *args):
        pass

    def reply(self, code, body=b"", mime="text/xml", headers=(), trickle=0):
        self.send_response(code)
        for k, v in headers:
            self.send_header(k, v)
        if body or code == 200:
            self.send_header("Content-Type", mime)
        if ARGS.chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        log("%s %s %d" % (self.command, self.path, code))
        piece = 4096 if trickle else 256 * 1024
        for at in range(0, len(body), piece):
            part = body[at:at + piece]
            self.wfile.write((b"%x\r\n" % len(part) + part + b"\r\n") if ARGS.chunked else part)
            self.wfile.flush()
            if trickle:
                time.sleep(trickle)
        if ARGS.chunked:
            self.wfile.write(b"0\r\n\r\n")
        self.wfile.flush()

    def do_GET(self):
        path = self.path.split("?")[0]
        if path == "/eSCL/ScannerCapabilities":
            caps = capabilities()
            if ARGS.huge_xml:
                caps = caps.replace(b"<pwg:Version>", b"<!--" + b" " * (2 << 20) + b"--><pwg:Version>", 1)
            return self.reply(200, caps)
        if path == "/eSCL/ScannerStatus":
            return self.reply(200, status())
        parts = path.split("/")
        if len(parts) == 5 and parts[1] == "eSCL" and parts[2] == "ScanJobs" and parts[4] == "NextDocument":
            return self.next_document(parts[3])
        return self.reply(404)

    def do_POST(self):
        n = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(n) if n else b""
        if self.path != "/eSCL/ScanJobs":
            return self.reply(404)
        time.sleep(ARGS.job_delay)
        with LOCK:
            STATE["posts"] = STATE.get("posts", 0) + 1
            busy = STATE.get("busy_job_left", ARGS.busy_job) > 0
            if busy:
                STATE["busy_job_left"] = STATE.get("busy_job_left", ARGS.busy_job) - 1
        if busy:
            return self.reply(503, headers=[("Retry-After", "1")])
        try:
            job = {
                "source": element(body, "InputSource") or "Platen",
                "duplex": (element(body, "Duplex") or "false").lower() == "true",
                "mode": element(body, "ColorMode") or "Grayscale8",
                "res": int(element(body, "XResolution") or 300),
                "format": element(body, "DocumentFormatExt") or element(body, "DocumentFormat") or "image/jpeg",
                "x": int(element(body, "XOffset") or 0), "y": int(element(body, "YOffset") or 0),
                "w": int(element(body, "Width") or MAX_WIDTH), "h": int(element(body, "Height") or MAX_HEIGHT),
                "pages": 0, "open": True, "busy_left": ARGS.busy,
            }
        except Exception:
            return self.reply(400)
        feeder = job["source"] == "Feeder"
        if (job["format"] not in offered_formats() or job["res"] not in RESOLUTIONS or
                job["mode"] not in ("BlackAndWhite1", "Grayscale8", "RGB24") or
                (feeder and "feeder" not in ARGS.sources and "duplex" not in ARGS.sources) or
                (job["duplex"] and "duplex" not in ARGS.sources) or
                (not feeder and "platen" not in ARGS.sources)):
            return self.reply(409)
        with LOCK:
            number = STATE["next_job"]
            STATE["next_job"] += 1
            STATE["jobs"][str(number)] = job
        location = "/eSCL/ScanJobs/%d" % number
        if not ARGS.relative_location:
            scheme = "https" if ARGS.https else "http"
            location = "%s://127.0.0.1:%d%s" % (scheme, ARGS.port, location)
        self.reply(201, headers=[("Location", location)])

    def do_DELETE(self):
        parts = self.path.split("/")
        job = STATE["jobs"].get(parts[3]) if len(parts) == 4 and parts[2] == "ScanJobs" else None
        if not job:
            return self.reply(404)
        job["open"] = False
        self.reply(200)

    def next_document(self, number):
        job = STATE["jobs"].get(number)
        if not job or not job["open"]:
            return self.reply(404)
        if job["busy_left"] > 0:
            job["busy_left"] -= 1
            return self.reply(503, headers=[("Retry-After", "1")])
        job["busy_left"] = ARGS.busy
        if job["source"] == "Feeder":
            sides = 2 if job["duplex"] else 1
            if job["pages"] % sides == 0:  # a new sheet from the feeder
                fault = STATE["adf"] in ("jam", "open") and STATE["fed"] >= ARGS.fault_after
                if fault or STATE["adf"] == "empty" or STATE["left"] <= 0:
                    STATE["fault"] = fault
                    job["open"] = False
                    return self.reply(ARGS.end)
                STATE["left"] -= 1
                STATE["fed"] += 1
        elif job["pages"] >= 1:
            job["open"] = False
            return self.reply(404)
        job["pages"] += 1
        with LOCK:
            STATE["served"] += 1
            served = STATE["served"]
        bits = 1 if job["mode"] == "BlackAndWhite1" else 8
        mark = (served - 1) % 20 + 1
        key = (job["res"], job["x"], job["y"], job["w"], job["h"], job["format"], bits, mark)
        body = BODY_CACHE.get(key)
        if body is None:
            page = stamp(base_page(job["res"], job["x"], job["y"], job["w"], job["h"]), mark)
            body = encode(page, job["format"], bits, job["res"])
            with LOCK:
                BODY_CACHE[key] = body
        with open(os.path.join(ARGS.dir, "served", "%03d.%s" % (served, MIME_EXT[job["format"]])), "wb") as f:
            f.write(body)
        self.reply(200, body, job["format"], trickle=ARGS.trickle)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    tls = None

    def finish_request(self, request, client_address):
        # The TLS handshake in the connection's own thread: a client that stalls
        # in it holds up no other.
        if self.tls:
            request.settimeout(30)
            try:
                request = self.tls.wrap_socket(request, server_side=True)
            except (OSError, ssl.SSLError):
                return
            request.settimeout(None)
        super().finish_request(request, client_address)


def main():
    os.makedirs(os.path.join(ARGS.dir, "served"), exist_ok=True)
    server = Server(("127.0.0.1", ARGS.port), Handler)
    if ARGS.https:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(ARGS.https[0], ARGS.https[1])
        server.tls = ctx
    with open(os.path.join(ARGS.dir, "ready"), "w") as f:
        f.write("%d\n" % ARGS.port)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
