#!/usr/bin/python3
"""The web build in headless Chromium against the native build.

Serves the web build's folder on the loopback address, opens its page in
headless Chromium (SwiftShader's WebGL) on a fixed frame time
(?fps=30&stop=K1,K2,...: the page stops at each frame listed) and compares
the canvas at each stop K with roroz-capture's frame K of the same data
file, the page's offline mix with roroz-capture's sound, and checks what
the page says about a data file it cannot fetch and that the demo, played
in real time, ends on Escape.

    browser_test.py SITE CAPTURE WORK

SITE is build-web/ (index.html, roroz.js, roroz.wasm and the data files),
CAPTURE the native roroz-capture program, WORK a scratch folder (the
pictures of a failed comparison are left there). Exit code 0 when every
check passed.
"""

import base64
import functools
import http.server
import io
import os
import struct
import subprocess
import sys
import threading
import time

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

FPS = 30
MEAN_LIMIT = 4.0  # of 255, per channel
MIX_FRAMES = 60   # two seconds of sound at 30 frames a second
# The fast demo's phases at 30 frames a second: the title, a flicker phase,
# the cube scene, the scene B1, the credits.
FAST_FRAMES = [("title", 30), ("flicker", 120), ("cube scene", 170), ("scene B1", 320), ("credits", 940)]
SYNC_FRAME = 400  # the sync demo in its cube part, with its tracks keyed
MISSING_TEXT = "Data not present error, maybe error in file."
PAGE_TIMEOUT = 300  # seconds for one page to reach its frame

failures = []


def check(condition, text):
    print(("ok    " if condition else "FAIL  ") + text, flush=True)
    if not condition:
        failures.append(text)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def serve(site):
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/" % server.server_address[1]


def browser():
    options = Options()
    for flag in ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                 "--autoplay-policy=no-user-gesture-required", "--no-sandbox", "--window-size=800,600"]:
        options.add_argument(flag)
    options.binary_location = "/usr/bin/chromium"
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def capture(program, data, out, frames):
    """roroz-capture's PNG `frames` and WAV up to the last of them of a data file, at FPS."""
    started = time.time()
    subprocess.run([program, out + "/", "--dat", data, "--fps", str(FPS), "--quiet",
                    "--frames", ",".join(str(f) for f in frames)], check=True)
    print("      native capture of %s: %.1f s" % (data, time.time() - started), flush=True)


def wait_for_title(driver, title):
    """Waits until the page's title is `title` or the program has ended; the title then."""
    deadline = time.time() + PAGE_TIMEOUT
    while time.time() < deadline:
        shown = driver.title
        if shown == title or driver.execute_script("return window.Module ? Module.exitCode : null") is not None:
            return driver.title
        time.sleep(0.2)
    return driver.title


def canvas_picture(driver):
    data = driver.execute_script("return document.getElementById('canvas').toDataURL('image/png')")
    return Image.open(io.BytesIO(base64.b64decode(data.split(",", 1)[1]))).convert("RGB")


def mean_difference(a, b):
    pa, pb = a.tobytes(), b.tobytes()
    return sum(abs(x - y) for x, y in zip(pa, pb)) / len(pa)


def browser_log(driver):
    return [e["message"] for e in driver.get_log("browser") if "favicon.ico" not in e["message"]]


def compare_frames(driver, base, work, dat, frames, reference_dir, mix=False):
    """One page on a fixed frame time stopping at each of `frames` (name, K):
    the canvas at each against roroz-capture's frame K; with `mix`, the
    offline mix at the first stop past its first seconds too."""
    driver.get("%sindex.html?dat=%s&fps=%d&stop=%s" % (base, dat, FPS, ",".join(str(k) for _, k in frames)))
    started = time.time()
    for name, frame in frames:
        title = wait_for_title(driver, "roroz: frame %d" % frame)
        seconds, started = time.time() - started, time.time()
        if title != "roroz: frame %d" % frame:
            check(False, "%s: the page's title is %r, not at frame %d; its log: %s"
                  % (name, title, frame, browser_log(driver)[-5:]))
            return
        compare_canvas(driver, work, name, dat, frame, reference_dir, seconds)
        if mix and frame + 1 >= MIX_FRAMES:
            compare_mix(driver, frame, reference_dir)
            mix = False
        if frame != frames[-1][1]:
            driver.execute_script("Module.rorozContinue()")
    # What the speed benchmark reads: every frame counted, as in real time.
    presented = driver.execute_script("return Module.framesPresented")
    check(presented == frames[-1][1] + 1, "%s: the page counted %s frames presented up to frame %d"
          % (dat, presented, frames[-1][1]))
    if mix:
        check(False, "offline mix: no stop at or after frame %d" % (MIX_FRAMES - 1))


def compare_canvas(driver, work, name, dat, frame, reference_dir, seconds):
    shown = canvas_picture(driver)
    reference = Image.open(os.path.join(reference_dir, "frame_%06d.png" % frame)).convert("RGB")
    if shown.size != reference.size:
        check(False, "%s: the canvas is %s, roroz-capture's frame %s" % (name, shown.size, reference.size))
        return
    mean = mean_difference(shown, reference)
    ok = mean <= MEAN_LIMIT
    if not ok:
        shown.save(os.path.join(work, "web_%s_%d.png" % (dat.replace("/", "_"), frame)))
    check(ok, "%s (%s frame %d): mean difference %.3f of 255 (limit %.0f), %.1f s in the browser"
          % (name, dat, frame, mean, MEAN_LIMIT, seconds))


def pcm16(value):
    """A float sample as the native WAV writer stores it: the product taken in
    single precision, then rounded to nearest, ties to even (lrint)."""
    clipped = max(-1.0, min(1.0, value))
    product = struct.unpack("<f", struct.pack("<f", clipped * 32767.0))[0]
    return int(round(product))


def compare_mix(driver, frame, reference_dir):
    """The page's mix while it waits at `frame`: its first MIX_FRAMES frames
    against roroz-capture's sound."""
    encoded = driver.execute_script("""
        const bytes = new Uint8Array(Module.rorozMix.buffer);
        let text = "";
        for (let i = 0; i < bytes.length; i += 32768)
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
        return btoa(text);""")
    raw = base64.b64decode(encoded)
    web = struct.unpack("<%df" % (len(raw) // 4), raw)
    with open(os.path.join(reference_dir, "audio.wav"), "rb") as wav:
        data = wav.read()
    rate = struct.unpack("<I", data[24:28])[0]
    data = data[44:]
    check(len(web) == rate * 2 * (frame + 1) // FPS, "offline mix: the page mixed %d samples in %d frames (expected %d)"
          % (len(web), frame + 1, rate * 2 * (frame + 1) // FPS))
    samples = rate * 2 * MIX_FRAMES // FPS
    web = web[:samples]
    native = struct.unpack("<%dh" % (len(data) // 2), data)[:samples]
    differing = [(i, pcm16(w) - n) for i, (w, n) in enumerate(zip(web, native)) if pcm16(w) != n]
    if differing:
        print("      differing samples (index, web - native): %s" % differing[:20])
    differing = len(differing)
    loud = max((abs(n) for n in native), default=0)
    check(len(native) == len(web) == samples and differing == 0 and loud > 1000,
          "offline mix of the first %d s: %d of %d samples differ from roroz-capture's (its peak %d)"
          % (MIX_FRAMES // FPS, differing, len(web), loud))


def page_message(driver, url):
    """The message the page shows for `url`, once it shows one."""
    driver.get(url)
    deadline = time.time() + 60
    text = ""
    while time.time() < deadline:
        text = driver.execute_script("return document.getElementById('box').textContent")
        if text:
            break
        time.sleep(0.2)
    visible = driver.execute_script("return !document.getElementById('cover').classList.contains('hidden')")
    return text if visible else ""


def check_messages(driver, base):
    for what, query, expected in [
            ("a data file that cannot be fetched", "dat=missing/A.DAT&autoplay=1", MISSING_TEXT),
            ("a data file address off the site", "dat=http://example.org/A.DAT&autoplay=1",
             'The data file "http://example.org/A.DAT" is not a path on this site.'),
            ("a frame rate that is no number", "dat=fast/A.DAT&fps=abc&stop=3",
             "fps must be a whole number from 1 to 1000000 and stop one or more, separated by commas, from 0 to 1000000.")]:
        text = page_message(driver, base + "index.html?" + query)
        check(text == expected, "%s: the page says %r" % (what, text))


def check_escape(driver, base):
    """In real time, with its sound through Web Audio, the demo ends on Escape."""
    browser_log(driver)  # the earlier pages' lines, left behind
    driver.get(base + "index.html?dat=fast/A.DAT&autoplay=1")
    deadline = time.time() + 60
    frames = 0
    while time.time() < deadline and frames < 30:
        frames = driver.execute_script("return (window.Module && Module.framesPresented) || 0")
        time.sleep(0.2)
    driver.find_element(By.TAG_NAME, "body").send_keys(Keys.ESCAPE)
    # Well before the demo would end by itself (it plays for 39 s).
    deadline = time.time() + 10
    code = None
    while time.time() < deadline and code is None:
        code = driver.execute_script("return window.Module ? Module.exitCode : null")
        time.sleep(0.2)
    errors = [line for line in browser_log(driver) if "ScriptProcessorNode is deprecated" not in line]
    check(frames >= 30 and code == 0 and not errors,
          "in real time: %d frames shown, then Escape ended the demo with exit code %s; page errors: %s"
          % (frames, code, errors[-3:]))


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    site, program, work = (os.path.abspath(a) for a in sys.argv[1:])
    os.makedirs(work, exist_ok=True)
    fast_reference = os.path.join(work, "native_fast")
    sync_reference = os.path.join(work, "native_sync")
    capture(program, os.path.join(site, "fast", "A.DAT"), fast_reference, [k for _, k in FAST_FRAMES])
    capture(program, os.path.join(site, "sync", "A.DAT"), sync_reference, [SYNC_FRAME])

    server, base = serve(site)
    driver = browser()
    try:
        started = time.time()
        check_messages(driver, base)
        check_escape(driver, base)
        compare_frames(driver, base, work, "fast/A.DAT", FAST_FRAMES, fast_reference, mix=True)
        compare_frames(driver, base, work, "sync/A.DAT", [("sync demo", SYNC_FRAME)], sync_reference)
        print("      browser checks: %.1f s" % (time.time() - started), flush=True)
    finally:
        driver.quit()
        server.shutdown()
    if failures:
        print("%d browser check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
