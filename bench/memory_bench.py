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

# Sends one search and resolves with its answer once the backend has sent it, which is after
# its final event. The page has no listener, so the events are parsed and dropped.
SEARCH = """
const [q, path, done] = arguments;
const id = () => window.crypto.getRandomValues(new Uint32Array(1))[0];
const ok = id(), failed = id();
const finish = (outcome) => (value) => {
  delete window["_" + ok];
  delete window["_" + failed];
  done([outcome, value]);
};
Object.defineProperty(window, "_" + ok, { value: finish("resolved"), configurable: true });
Object.defineProperty(window, "_" + failed, { value: finish("rejected"), configurable: true });
window.__TARNWICK_IPC__({ cmd: "search_files", callback: ok, error: failed, q, path });
"""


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
            driver.set_script_timeout(900)
            for label, query in [("\"report\" (about 1% of paths)", "report"),
                                 ("\"\" (every entry)", "")]:
                for process in (pid, web_pid):
                    reset_peak(process)
                resting = status_kib(pid, "VmRSS")
                started = time.monotonic()
                outcome, value = driver.execute_async_script(SEARCH, query, str(tree))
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
