"""The page's longest stall while the window copies, measured in the real window.

  copy_stall_bench.py SOURCES

SOURCES holds `large.bin` (1 GiB) and `small/` (10,000 small files). Each is put on the
desktop's clipboard as another program would (`xclip`, `text/uri-list`), pasted with Ctrl+V
into a folder of the shown home holding one file, and the page's own clocks (a 16 ms timer and
requestAnimationFrame) record how long its main thread stalled from the key press to the job's
end in the status line. The same clocks over the same span with the page idle are the
reference.
"""

import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from conftest import start_app, wait_until  # noqa: E402
from desktop_helpers import press  # noqa: E402
from page_calls import run_in_page  # noqa: E402
from page_helpers import go_to, login_home, scroll_to_row, status_text, wait_for_folder  # noqa: E402

STALL_TARGET_MS = 100

# The gaps of a 16 ms timer and of animation frames, as [epoch ms, gap ms].
PROBES = """
const now = () => Date.now();
const probe = window.__stall = { timer: [], frames: [] };
let lastTick = now();
probe.interval = setInterval(() => { const t = now(); probe.timer.push([t, t - lastTick]); lastTick = t; }, 16);
let lastFrame = null;
const frame = () => {
  const t = now();
  if (lastFrame !== null) probe.frames.push([t, t - lastFrame]);
  lastFrame = t;
  if (!probe.stopped) requestAnimationFrame(frame);
};
requestAnimationFrame(frame);
return null;
"""

STOP_PROBES = """
const probe = window.__stall;
probe.stopped = true;
clearInterval(probe.interval);
return { timer: probe.timer, frames: probe.frames };
"""


def epoch_ms():
    return time.time() * 1000


def longest(seen, start, end):
    within = lambda series: [gap for at, gap in series if start <= at <= end]
    return max(within(seen["timer"]), default=float("nan")), max(
        within(seen["frames"]), default=float("nan"))


def offer(path):
    subprocess.run(["xclip", "-selection", "clipboard", "-t", "text/uri-list", "-i"],
                   input=f"{path.as_uri()}\r\n".encode(), check=True, timeout=10)


def paste(app, source, target):
    """Pastes `source` into the empty folder `target` and returns the stalls during the job
    and during as long a span of the idle page after it."""
    driver = app.driver
    target.mkdir()
    (target / "marker.txt").write_text("marker\n")
    go_to(driver, target)
    driver.execute_script("arguments[0].focus()", scroll_to_row(driver, "marker.txt"))
    offer(source)
    run_in_page(driver, PROBES)
    time.sleep(0.5)
    started = epoch_ms()
    press("ctrl+v")
    try:
        wait_until(lambda: status_text(driver).startswith("Copied"), timeout=300, interval=0.05,
                   message="the copy's end")
    except TimeoutError:
        print(f"the status line says {status_text(driver)!r}")
        raise
    ended = epoch_ms()
    time.sleep((ended - started) / 1000 + 0.2)
    seen = driver.execute_script(STOP_PROBES)
    busy = longest(seen, started, ended)
    idle = longest(seen, ended + 100, ended + 100 + (ended - started))
    return ended - started, busy, idle


def main(sources):
    sources = Path(sources)
    with tempfile.TemporaryDirectory(prefix="tarnwick-bench-stall-", dir=sources.parent) as folder:
        home = Path(folder)
        app = start_app(home, home / "out")
        try:
            wait_for_folder(app.driver, login_home())
            for label, source in (("one 1 GiB file", sources / "large.bin"),
                                  ("a folder of 10,000 small files", sources / "small")):
                target = home / f"into-{source.name}"
                took, busy, idle = paste(app, source, target)
                print(f"paste of {label} through the window: {took:.0f} ms to \"Copied\"")
                print(f"  longest stall of the page during it: 16 ms timer {busy[0]:.0f} ms,"
                      f" animation frames {busy[1]:.0f} ms (target at most {STALL_TARGET_MS} ms);"
                      f" idle page over as long: timer {idle[0]:.0f} ms, frames {idle[1]:.0f} ms;"
                      f" ratio busy / idle (timer) {busy[0] / idle[0]:.2f}")
                shutil.rmtree(target)
        finally:
            app.shutdown()


if __name__ == "__main__":
    main(sys.argv[1])
