#!/usr/bin/python3
"""The web build's speed in headless Chromium (SwiftShader's WebGL).

    web_bench.py SITE [DATA]

Plays SITE/DATA (default fast/A.DAT) in real time from the page's start to
its end and prints the frames per second the page presented (paced by the
browser's display frames, 60 a second here) and how long the page took from
its load to the first frame (the data file's fetch, WebAssembly's compile
and the demo's load included); then draws as many frames on a fixed frame
time, unpaced, and prints their rate from the first frame to the last.
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser_test import browser, serve  # noqa: E402

# Once the program has ended: its exit code, the frames it presented, and
# the page's clock at its first frame and at its end (ms).
ENDED = ("return window.Module && Module.exitCode !== undefined ? "
         "[Module.exitCode, Module.framesPresented || 0, Module.firstFrameAt || 0, Module.endedAt || 0] : null")


def rate(what, state):
    code, frames, first, ended = state
    seconds = (ended - first) / 1000.0
    print("%s: %d frames in %.1f s: %.1f frames per second (exit code %d)"
          % (what, frames, seconds, (frames - 1) / seconds if seconds > 0 else 0.0, code))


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
        while time.time() < deadline and state is None:
            state = driver.execute_script(ENDED)
            time.sleep(0.5)
        # The same frames unpaced: on a fixed frame time the page draws the
        # next frame at once instead of at the browser's next display frame.
        last = (state[1] - 1) if state else 0
        unpaced = None
        if last > 0:
            driver.get("%sindex.html?dat=%s&fps=30&stop=%d" % (base, data, last))
            while time.time() < deadline and unpaced is None:
                unpaced = driver.execute_script(ENDED)
                time.sleep(0.2)
    finally:
        driver.quit()
        server.shutdown()
    if not state:
        print("web: the demo did not end within 10 minutes")
        return 1
    rate("web", state)
    print("web: page load to the first frame: %.2f s" % (state[2] / 1000.0))
    if unpaced:
        rate("web, unpaced (fixed frame time, first frame to last)", unpaced)
    return 0


if __name__ == "__main__":
    sys.exit(main())
