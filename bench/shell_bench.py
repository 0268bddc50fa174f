"""Start-up and bridge figures of the real program under a display (Xvfb in `make bench`).

  shell_bench.py startup ROUNDS            process start to the first open_root answer
  shell_bench.py bridge DIRECTORY ROUNDS   a whole listing's round trip from page call to callback
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from conftest import (  # noqa: E402
    BUILD, App, attach_driver, free_ports, launch_program, start_app, wait_until,
)
from page_calls import run_in_page  # noqa: E402


def release_start_to_backend_answer(home):
    """Milliseconds from starting the release program to its open_root line on stdout."""
    started = time.monotonic()
    process = subprocess.Popen(
        [str(BUILD / "tarnwick")],
        env=dict(os.environ, HOME=str(home)),
        cwd=str(home),
        stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL,
    )
    try:
        process.stdout.readline()
        return (time.monotonic() - started) * 1000
    finally:
        process.terminate()
        process.wait()


def automation_start_to_page_answer(home, output):
    """Milliseconds from starting the program to the page receiving open_root's answer, read
    from the page's own "listing" mark. WebDriver attaches only once the backend has answered,
    so that it takes nothing from the start-up it measures."""
    inspector_port, driver_port = free_ports(2)
    started_epoch_ms = time.time() * 1000
    process = launch_program(home, output, inspector_port=inspector_port)
    wait_until(lambda: (output / "stdout.txt").read_text().startswith("user "),
               message="the backend's open_root")
    driver, driver_process = attach_driver(process, inspector_port, driver_port, output)
    app = App(process, driver, driver_process, output, home, 0)
    try:
        mark = wait_until(
            lambda: app.driver.execute_script(
                "const [mark] = performance.getEntriesByName('listing');"
                "return mark ? performance.timeOrigin + mark.startTime : null"
            ),
            message="the first listing in the page",
        )
        return mark - started_epoch_ms
    finally:
        app.shutdown()


def startup(rounds):
    with tempfile.TemporaryDirectory(prefix="tarnwick-bench-") as folder:
        home = Path(folder)
        page = [automation_start_to_page_answer(home, home / f"out-{i}") for i in range(rounds)]
        backend = [release_start_to_backend_answer(home) for _ in range(rounds)]
    print(f"start-up, median of {rounds} runs")
    print(f"  process start to first open_root answer in the page: {statistics.median(page):.0f} ms"
          " (target under 300 ms)")
    print(f"  process start to open_root run in the backend (release): "
          f"{statistics.median(backend):.0f} ms")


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
    """The core benchmark's own time to list and write the JSON, in milliseconds."""
    output = subprocess.run(
        [str(BUILD / "bench" / "bench_listing"), directory, "5"],
        capture_output=True, text=True, check=True,
    ).stdout
    for line in output.splitlines():
        if "open_dir + JSON:" in line:
            return float(line.split(":")[1].split("ms")[0])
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
    print(f"  backend's own open_dir + JSON: {backend:.1f} ms")
    print(f"  ratio: {round_trip / backend:.2f} (target at most 2)")


if __name__ == "__main__":
    if sys.argv[1] == "startup":
        startup(int(sys.argv[2]))
    else:
        bridge(sys.argv[2], int(sys.argv[3]))
