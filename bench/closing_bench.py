"""Closing the window while a search walks the whole file system, beside closing it idle, in
the real program under a display (Xvfb in `make bench`), alternating in one run.

  closing_bench.py ROUNDS

Each round starts the program twice: once it closes the window as soon as the first listing
is on screen, once while a search from "/" is walking (after it has written some paths). The
figure is the time from the close to the process's exit; the target is that a running search
delays the exit by little.
"""

import statistics
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from conftest import start_app, wait_until  # noqa: E402

TARGET = 2.0

SEARCH_FROM_THE_ROOT = (
    "window.__TARNWICK_IPC__({cmd: 'search_files', callback: 1, error: 2,"
    " q: 'no-such-entry-anywhere', path: '/'})"
)


def closing_ms(searching):
    """Starts the program, searches from "/" when `searching`, closes the window and returns
    the milliseconds until the process exited, with its exit status."""
    with tempfile.TemporaryDirectory(prefix="tarnwick-bench-") as folder:
        home = Path(folder)
        app = start_app(home, home / "out")
        try:
            wait_until(lambda: "user " in app.stdout(), message="the page's first open_root")
            if searching:
                app.driver.execute_script(SEARCH_FROM_THE_ROOT)
                wait_until(lambda: app.stdout().count("\n") > 50, message="the search walking")
            started = time.monotonic()
            status = app.close_window(timeout=60)
            elapsed = (time.monotonic() - started) * 1000
            if searching and "Done searching" in app.stdout():
                raise RuntimeError("the search ended before the window closed")
            return elapsed, status
        finally:
            app.shutdown()


def main(rounds):
    idle, searching = [], []
    for round_number in range(rounds):
        for walking in ((False, True) if round_number % 2 == 0 else (True, False)):
            elapsed, status = closing_ms(walking)
            if status != 0:
                raise RuntimeError(f"exit status {status} after closing the window")
            (searching if walking else idle).append(elapsed)
    idle_ms, searching_ms = statistics.median(idle), statistics.median(searching)
    print(f"closing the window, median of {rounds} runs each")
    print(f"  idle: {idle_ms:.0f} ms")
    print(f"  while a search walks from /: {searching_ms:.0f} ms")
    print(f"  ratio: {searching_ms / idle_ms:.2f} (target at most {TARGET:g})")


if __name__ == "__main__":
    main(int(sys.argv[1]))
