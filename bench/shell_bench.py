"""The bridge's round trip of a whole listing in the real program under a display (Xvfb in
`make bench`), beside the backend's own listing and JSON of the same directory.

  shell_bench.py DIRECTORY ROUNDS
"""

import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from conftest import BUILD, start_app, wait_until  # noqa: E402
from page_calls import run_in_page  # noqa: E402


# Lists a directory through the bridge and returns the time from the call to its callback; the
# page keeps only the number of entries.
ROUND_TRIP = """
const [fullPath] = arguments;
const started = performance.now();
const [outcome, value] = await call("open_dir", { fullPath });
const elapsed = performance.now() - started;
return [outcome, elapsed, outcome === "resolved" ? value.file_data.length : value];
"""


def backend_listing_ms(directory):
    """The core benchmark's own time to list with every row's size, time and type and to write
    the form the page gets, in milliseconds: what the program does for the page's open_dir."""
    output = subprocess.run(
        [str(BUILD / "bench" / "bench_listing"), directory, "5"],
        capture_output=True, text=True, check=True,
    ).stdout
    for line in output.splitlines():
        if "open_dir with size, time and type" in line:
            return float(line.split("):")[1].split("ms")[0])
    raise RuntimeError("bench_listing printed no time:\n" + output)


def bridge(directory, rounds):
    with tempfile.TemporaryDirectory(prefix="tarnwick-bench-") as folder:
        home = Path(folder)
        app = start_app(home, home / "out")
        try:
            wait_until(lambda: app.driver.execute_script("return document.readyState")
                       == "complete", message="the page")
            times = []
            for _ in range(rounds):
                outcome, elapsed, count = run_in_page(app.driver, ROUND_TRIP, directory,
                                                      timeout=120)
                if outcome != "resolved":
                    raise RuntimeError(f"open_dir failed: {count}")
                times.append(elapsed)
        finally:
            app.shutdown()
    backend = backend_listing_ms(directory)
    round_trip = statistics.median(times)
    print(f"bridge round trip of a {count}-entry listing, median of {rounds} runs")
    print(f"  page call to callback: {round_trip:.1f} ms")
    print(f"  backend's own open_dir with details, in the form the page gets: {backend:.1f} ms")
    print(f"  ratio: {round_trip / backend:.2f} (target at most 2)")


if __name__ == "__main__":
    bridge(sys.argv[1], int(sys.argv[2]))
