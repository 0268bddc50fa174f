"""Peak resident memory and threads of the real program while its page sends a burst of
listings of one huge folder, as holding the refresh key does, against the target: the
program's rest plus twice the plain JSON of one listing, however many listings are asked for.

  refresh_bench.py FOLDER [PRESSES]
"""

import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from conftest import start_app, wait_until  # noqa: E402
from hardening_helpers import status_kib  # noqa: E402
from page_calls import run_in_page  # noqa: E402

# One listing, answered with the length of its plain JSON text, measured in the page.
ONE_LISTING = """
const value = await succeeded(call("open_dir", { fullPath: arguments[0] }));
return JSON.stringify(value).length;
"""

# `presses` listings sent at once, as fast as a page can; each answer is reduced to its outcome
# and, for a listing, its number of entries.
BURST = """
const [path, presses] = arguments;
const answers = await Promise.all(
  Array.from({ length: presses }, () => call("open_dir", { fullPath: path })));
return answers.map(([outcome, value]) =>
  outcome === "resolved" ? ["resolved", value.file_data.length] : ["rejected", value]);
"""


def reset_peak(pid):
    """Starts the process's peak resident memory (VmHWM) afresh from its current size."""
    Path(f"/proc/{pid}/clear_refs").write_text("5")


def mib(kib):
    return f"{kib / 1024:7.1f} MiB"


class ThreadSampler:
    """Keeps the highest thread count of a process, sampled every few milliseconds."""

    def __init__(self, pid):
        self.pid, self.most, self.running = pid, 0, True
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while self.running:
            self.most = max(self.most, status_kib(self.pid, "Threads"))
            time.sleep(0.005)

    def stop(self):
        self.running = False
        self.thread.join()
        return self.most


def measure(folder, presses):
    with tempfile.TemporaryDirectory(prefix="tarnwick-bench-") as scratch:
        home = Path(scratch)
        app = start_app(home, home / "out")
        try:
            driver = app.driver
            wait_until(lambda: driver.execute_script("return document.readyState") == "complete",
                       message="the page")
            wait_until(lambda: "user " in app.stdout(), message="the start listing")
            time.sleep(1)
            pid = app.process.pid
            json_bytes = run_in_page(driver, ONE_LISTING, str(folder), timeout=900)
            time.sleep(1)
            resting = status_kib(pid, "VmRSS")
            threads_at_rest = status_kib(pid, "Threads")
            reset_peak(pid)
            sampler = ThreadSampler(pid)
            started = time.monotonic()
            outcomes = run_in_page(driver, BURST, str(folder), presses, timeout=1800)
            elapsed = time.monotonic() - started
            most_threads = sampler.stop()
            peak = status_kib(pid, "VmHWM")
            time.sleep(2)
            after = status_kib(pid, "VmRSS")
            target = resting + 2 * json_bytes / 1024
            listed = [count for outcome, count in outcomes if outcome == "resolved"]
            refused = [value for outcome, value in outcomes if outcome == "rejected"]
            print(f"a burst of {presses} listings of {folder} ({listed[-1] if listed else '?'} "
                  f"entries, {json_bytes / 1048576:.1f} MiB of plain JSON each) through the window")
            print(f"  program at rest:  {mib(resting)}, {threads_at_rest} threads")
            print(f"  program peak:     {mib(peak)} against the target {mib(target)} "
                  f"(rest + 2 x one listing's JSON): {peak / target:.2f} of it")
            print(f"  threads at most:  {most_threads}; 2 s after: {mib(after)}")
            print(f"  answered:         {len(listed)} listed, {len(refused)} superseded "
                  f"({sorted(set(refused))}), all within {elapsed:.1f} s")
        finally:
            app.shutdown()


if __name__ == "__main__":
    measure(Path(sys.argv[1]), int(sys.argv[2]) if len(sys.argv) > 2 else 50)
