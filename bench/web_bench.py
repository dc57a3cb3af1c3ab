#!/usr/bin/python3
"""The web build's speed in headless Chromium (SwiftShader's WebGL).

    web_bench.py SITE [DATA]

Plays SITE/DATA (default fast/A.DAT) in real time from the page's start to
its end and prints the frames per second the page presented (paced by the
browser's display frames, 60 a second here) and how long the page took from
its load to the first frame (the data file's fetch, WebAssembly's compile
and the demo's load included); then draws as many frames on a fixed frame
time, unpaced, and prints their rate.
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser_test import browser, serve  # noqa: E402


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    site = os.path.abspath(sys.argv[1])
    data = sys.argv[2] if len(sys.argv) == 3 else "fast/A.DAT"
    server, base = serve(site)
    driver = browser()
    try:
        driver.get("%sindex.html?dat=%s&autoplay=1" % (base, data))
        deadline = time.time() + 600
        state = None
        while time.time() < deadline:
            state = driver.execute_script(
                "return window.Module && Module.exitCode !== undefined ? "
                "[Module.exitCode, Module.framesPresented || 0, Module.firstFrameAt || 0, Module.endedAt || 0] : null")
            if state:
                break
            time.sleep(0.5)
        # The same frames unpaced: on a fixed frame time the page draws the
        # next frame at once instead of at the browser's next display frame.
        last = (state[1] - 1) if state else 0
        started = time.time()
        if last > 0:
            driver.get("%sindex.html?dat=%s&fps=30&stop=%d" % (base, data, last))
            while time.time() < deadline and not driver.title.startswith("roroz: frame"):
                time.sleep(0.2)
        unpaced = time.time() - started
    finally:
        driver.quit()
        server.shutdown()
    if not state:
        print("web: the demo did not end within 10 minutes")
        return 1
    code, frames, first, ended = state
    seconds = (ended - first) / 1000.0
    print("web: %d frames in %.1f s: %.1f frames per second (exit code %d)"
          % (frames, seconds, (frames - 1) / seconds if seconds > 0 else 0.0, code))
    print("web: page load to the first frame: %.2f s" % (first / 1000.0))
    print("web, unpaced (fixed frame time, page load included): %d frames in %.1f s: %.1f frames per second"
          % (last + 1, unpaced, (last + 1) / unpaced if unpaced > 0 else 0.0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
