"""Peak resident memory of the real program (and of its web content process) while it searches
a large tree: once for a query matching about 1% of the paths, once for the empty query, which
matches every entry and so carries the whole tree in its result list and events.

  memory_bench.py TREE
"""

import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from conftest import start_app, wait_until  # noqa: E402
from hardening_helpers import status_kib, web_process_pids  # noqa: E402
from page_calls import invoke  # noqa: E402


def reset_peak(pid):
    """Starts the process's peak resident memory (VmHWM) afresh from its current size."""
    Path(f"/proc/{pid}/clear_refs").write_text("5")


def mib(kib):
    return f"{kib / 1024:7.1f} MiB"


def measure(tree):
    with tempfile.TemporaryDirectory(prefix="tarnwick-bench-") as folder:
        home = Path(folder)
        app = start_app(home, home / "out")
        try:
            driver = app.driver
            wait_until(lambda: driver.execute_script("return document.readyState") == "complete",
                       message="the page")
            wait_until(lambda: "user " in app.stdout(), message="the start listing")
            time.sleep(1)
            pid = app.process.pid
            (web_pid,) = web_process_pids(pid)
            print("peak resident memory (VmHWM) of the real program searching "
                  f"{tree} through its window")
            print(f"  program at rest after start:      {mib(status_kib(pid, 'VmRSS'))}")
            for label, query in [("\"report\" (about 1% of paths)", "report"),
                                 ("\"\" (every entry)", "")]:
                for process in (pid, web_pid):
                    reset_peak(process)
                resting = status_kib(pid, "VmRSS")
                started = time.monotonic()
                # The page has no listener of its own yet, so the search's events are parsed
                # and dropped; its answer comes after its final event.
                outcome, value = invoke(driver, "search_files", {"q": query, "path": str(tree)},
                                        timeout=900)
                elapsed = time.monotonic() - started
                if outcome != "resolved":
                    raise RuntimeError(f"the search failed: {value}")
                peak = status_kib(pid, "VmHWM")
                print(f"  search {label}: program peak {mib(peak)} "
                      f"({mib(peak - resting)} above rest), web process peak "
                      f"{mib(status_kib(web_pid, 'VmHWM'))}, answered after {elapsed:.1f} s")
        finally:
            app.shutdown()


if __name__ == "__main__":
    measure(Path(sys.argv[1]))
