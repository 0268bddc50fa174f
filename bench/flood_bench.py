"""The window under a flood of matches, measured in the real window (Xvfb in `make bench`).

  flood_bench.py TREE WALK_MS MATCHES FINAL_JSON_BYTES FLAT_DIRECTORY [SEARCHES]

TREE holds about 1,000,000 entries; WALK_MS, MATCHES and FINAL_JSON_BYTES are the backend's
own empty-query search of it (bench_search walk). The empty query is typed into the search box
of the real window, and the page's own clocks say how long its main thread stalled (the longest
gap of a 16 ms timer and of requestAnimationFrame), how quickly key presses in the search field
and scroll-wheel turns sent through XTEST during the flood reach the screen, and when the last
match is on screen. Then SEARCHES (20) empty-query searches of FLAT_DIRECTORY (100,000
entries) run one after the other, each through the search box, and the resident memory of the
program and of its web process is read after each.
"""

import os
import statistics
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from conftest import start_app, wait_until  # noqa: E402
from desktop_helpers import click_element, press, wheel  # noqa: E402
from hardening_helpers import status_kib, stdout_tail, web_process_pids  # noqa: E402
from page_calls import run_in_page  # noqa: E402
from page_helpers import drawn_rows, go_to, login_home, next_frames, wait_for_folder  # noqa: E402

# The pause after each search before its memory is read, for the page's collector to catch up.
SETTLE_SECONDS = 2
STALL_TARGET_MS, TIME_TARGET, PEAK_TARGET, WEB_TARGET_KIB, DRIFT_TARGET = 200, 1.5, 1.0, 1 << 20, 0.10

# The page's own view of the flood: the gaps of a 16 ms timer and of animation frames, the
# arrival of every update of the list with the frame after it, and for every key press and
# wheel turn the frame after its event; all as epoch milliseconds.
PROBES = """
const now = () => Date.now();
const probe = window.__probe = { timer: [], frames: [], updates: [], inputs: [] };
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
const afterFrame = (record) => requestAnimationFrame(() => setTimeout(() => record.push(now())));
for (const type of ["keydown", "wheel"]) {
  document.addEventListener(type, (event) => {
    const record = [type, now()];
    probe.inputs.push(record);
    afterFrame(record);
  }, { capture: true, passive: true });
}
return listen("incoming-data", (event) => {
  const record = [now(), event.payload.data.length, event.payload.done];
  probe.updates.push(record);
  afterFrame(record);
});
"""

STOP_PROBES = """
const probe = window.__probe;
probe.stopped = true;
clearInterval(probe.interval);
return { timer: probe.timer, frames: probe.frames, updates: probe.updates, inputs: probe.inputs,
         field: document.querySelector("main form > input").value, scrollY };
"""


def epoch_ms():
    return time.time() * 1000


def click_search_field(driver):
    """Puts the caret into the search field with a click, as a user would."""
    click_element(driver, driver.find_element("css selector", "main form > input"))


def reset_peak(pid):
    Path(f"/proc/{pid}/clear_refs").write_text("5")


def mib(kib):
    return f"{kib / 1024:.0f} MiB"


def flood(app, tree, walk_ms, matches, final_json_bytes):
    driver = app.driver
    go_to(driver, tree)
    click_search_field(driver)
    run_in_page(driver, PROBES)
    pid = app.process.pid
    (web_pid,) = web_process_pids(pid)
    time.sleep(1)
    for process in (pid, web_pid):
        reset_peak(process)
    resting_kib = status_kib(pid, "VmRSS")

    submitted = epoch_ms()
    press("Return")
    sent = [("keydown", submitted)]
    # While the matches stream in: type into the search field and turn the wheel over the list.
    typed, turns = "", 0
    # The program writes "Done searching" once it has sent the last piece; the page is left
    # alone meanwhile, but for the input.
    while "Done searching" not in stdout_tail(app) and epoch_ms() - submitted < 600_000:
        if len(typed) < 12:
            letter = "abcdefghijkl"[len(typed)]
            sent.append(("keydown", epoch_ms()))
            press(letter)
            typed += letter
        if turns < 12:
            sent.append(("wheel", epoch_ms()))
            wheel(1)
            turns += 1
        time.sleep(0.1)
    wait_until(lambda: driver.execute_script(
        "const last = window.__probe.updates.at(-1); return last && last[2] && last.length > 3"),
        timeout=600, message="the search's end in the page")
    next_frames(driver)
    time.sleep(0.5)
    program_peak = status_kib(pid, "VmHWM")
    web_peak = status_kib(web_pid, "VmHWM")
    seen = driver.execute_script(STOP_PROBES)

    flood_end = seen["updates"][-1][0]
    during = lambda series: [gap for at, gap in series if submitted <= at <= flood_end + 100]
    longest_timer = max(during(seen["timer"]), default=float("nan"))
    longest_frame = max(during(seen["frames"]), default=float("nan"))
    full = [record for record in seen["updates"] if record[1] == matches and not record[2]]
    on_screen = full[0][3] if full and len(full[0]) > 3 else float("nan")
    latencies = {"keydown": [], "wheel": []}
    received = [record for record in seen["inputs"] if len(record) > 2]
    for kind in latencies:
        events = [record for record in received if record[0] == kind]
        times = [at for sent_kind, at in sent if sent_kind == kind]
        for (_, _, drawn), pressed in zip(events, times):
            latencies[kind].append(drawn - pressed)
    during_flood = sum(1 for _, at in sent if at < flood_end)

    print(f"empty query over {tree} ({matches:,} matches) through the window")
    print(f"  longest stall of the page's main thread: 16 ms timer {longest_timer:.0f} ms,"
          f" animation frames {longest_frame:.0f} ms (target at most {STALL_TARGET_MS} ms)")
    print(f"  input during the flood ({during_flood} of {len(sent)} sent before its end, Enter"
          f" included),"
          f" event to the frame after it:")
    for kind, label in (("keydown", "key presses in the search field"),
                        ("wheel", "wheel turns over the list")):
        values = latencies[kind]
        if values:
            print(f"    {label}: {len(values)} of {sum(1 for k, _ in sent if k == kind)} seen,"
                  f" median {statistics.median(values):.0f} ms, max {max(values):.0f} ms")
        else:
            print(f"    {label}: none seen")
    print(f"    the search field holds {seen['field']!r} (typed {typed!r}); the list scrolled to"
          f" {seen['scrollY']:.0f} px")
    print(f"  last match on screen {on_screen - submitted:.0f} ms after Enter; the backend's own"
          f" walk {walk_ms:.0f} ms; ratio {(on_screen - submitted) / walk_ms:.2f}"
          f" (target at most {TIME_TARGET})")
    allowed = resting_kib * 1024 + 2 * final_json_bytes
    print(f"  program peak {mib(program_peak)} (rest {mib(resting_kib)}, final list"
          f" {final_json_bytes / 2**20:.0f} MiB of JSON): peak / (rest + 2 x final list)"
          f" {program_peak * 1024 / allowed:.2f} (target at most {PEAK_TARGET})")
    print(f"  web process peak {mib(web_peak)} (target under {mib(WEB_TARGET_KIB)})")
    print(f"  {len(seen['updates'])} list updates in the page")
    if os.environ.get("FLOOD_DETAIL"):
        big = sorted(((gap, at - submitted) for at, gap in seen["timer"] if at >= submitted), reverse=True)[:6]
        print("  longest timer gaps (ms, ended at ms after Enter):", [(round(g), round(t)) for g, t in big])
        print("  updates (ms after Enter, matches):", [(round(r[0] - submitted), r[1]) for r in seen["updates"]])


def repeated(app, directory, searches):
    driver = app.driver
    go_to(driver, directory)
    click_search_field(driver)
    pid = app.process.pid
    (web_pid,) = web_process_pids(pid)
    run_in_page(driver, "window.__done = 0; return listen('incoming-data', (event) => {"
                        " if (event.payload.done) window.__done += 1; });")
    sizes = []
    for index in range(searches):
        press("Return")
        wait_until(lambda: driver.execute_script("return window.__done") > index, timeout=300,
                   message=f"search {index + 1}")
        next_frames(driver)
        time.sleep(SETTLE_SECONDS)
        sizes.append((status_kib(pid, "VmRSS"), status_kib(web_pid, "VmRSS")))
    if os.environ.get("FLOOD_DETAIL"):
        print("  sizes (KiB):", sizes)
    rows = drawn_rows(driver)["rows"]
    print(f"{searches} searches of {directory} in a row, each with every entry matching"
          f" ({len(rows)} rows drawn at the end)")
    for column, name in ((0, "program"), (1, "web process")):
        first = sizes[0][column]
        drift = max(abs(size[column] - first) / first for size in sizes[1:])
        print(f"  {name}: {mib(first)} after the first, {mib(sizes[-1][column])} after the"
              f" last, largest change {drift * 100:.1f}% (target at most {DRIFT_TARGET * 100:.0f}%)")
        # A collector's sawtooth moves single readings both ways; growth moves the later ones up.
        if len(sizes) >= 10:
            early = statistics.median(size[column] for size in sizes[:5])
            late = statistics.median(size[column] for size in sizes[-5:])
            print(f"    median of the last five readings / median of the first five:"
                  f" {late / early:.3f}")


def main(tree, walk_ms, matches, final_json_bytes, directory, searches):
    with tempfile.TemporaryDirectory(prefix="tarnwick-bench-flood-") as folder:
        home = Path(folder)
        if walk_ms > 0:
            app = start_app(home, home / "out")
            try:
                wait_for_folder(app.driver, login_home())
                flood(app, Path(tree), walk_ms, matches, final_json_bytes)
            finally:
                app.shutdown()
        if searches == 0:
            return
        app = start_app(home, home / "out-repeated")
        try:
            wait_for_folder(app.driver, login_home())
            repeated(app, Path(directory), searches)
        finally:
            app.shutdown()


if __name__ == "__main__":
    main(sys.argv[1], float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5],
         int(sys.argv[6]) if len(sys.argv) > 6 else 20)
