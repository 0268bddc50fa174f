"""The page's draw times and script size, measured in the real window (Xvfb in `make bench`).

  page_bench.py DIRECTORY ROUNDS

DIRECTORY holds 100,000 entries. The page times its own big updates, kept as the performance
entries "listing-drawn" and "search-drawn": a listing from the moment the page's bridge
receives its answer (before the records are expanded) to the end of the first frame that
shows its first screen of rows, with the wait before it, from the request to the answer, kept
as "listing-waited"; a search event from its arrival to the end of the first frame drawn after
it. Each round starts the program afresh,
clicks its way from "/" down to DIRECTORY (then up to its parent and down again, twice), sorts
it by size and by date with clicks on the column headers, timed from the click to the end of
the next frame, and runs two searches in it from the search box.
"""

import os
import re
import statistics
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from selenium.webdriver.common.keys import Keys  # noqa: E402

from conftest import BUILD, start_app, wait_until  # noqa: E402
from page_calls import run_in_page  # noqa: E402
from page_helpers import (  # noqa: E402
    bar_items,
    click_row,
    components,
    console_lines,
    go_to,
    login_home,
    record_console,
    wait_for_bar,
    wait_for_folder,
)

ORIGINAL_SERVED, ORIGINAL_STORED = 178_569, 53_801
LISTING_TARGET_MS, SEARCH_TARGET_MS, SORT_TARGET_MS = 50, 100, 300

# Clicks a column header and resolves with the time from the click to the end of the frame
# that shows the list sorted.
SORT_CLICK = """
const [selector, done] = arguments;
const header = document.querySelector(selector);
const started = performance.now();
header.click();
requestAnimationFrame(() => setTimeout(() => done(performance.now() - started)));
"""

LATEST_MEASURE = """
const [name, after] = arguments;
const [measure] = performance.getEntriesByName(name);
return measure && measure.startTime > after ? measure.duration : null;
"""

# Notes the match count and arrival time of every search event, beside the page's own listener.
COUNT_EVENTS = """
window.__eventSizes = [];
return listen("incoming-data", (event) => window.__eventSizes.push(
  [event.payload.done, event.payload.data.length, performance.now()]));
"""


def now(driver):
    return driver.execute_script("return performance.now()")


def measure_after(driver, name, after, timeout=60):
    return wait_until(lambda: driver.execute_script(LATEST_MEASURE, name, after),
                      timeout=timeout, message=f"a new {name} measure")


def list_directory(driver, directory):
    """Clicks the directory's row in its parent's listing; returns the time from the answer
    to the first screen drawn and the time from the request to the answer, in ms."""
    started = now(driver)
    click_row(driver, directory.name)
    wait_for_bar(driver, bar_items(components(directory)), timeout=60)
    drawn = measure_after(driver, "listing-drawn", started)
    return drawn, driver.execute_script(LATEST_MEASURE, "listing-waited", started)


def search(driver, query, timeout=120):
    """Types `query` into the search box and presses Enter, and waits for the search to end.
    Returns the draw time of its latest list event in ms, that event's match count, and the
    time from that event's arrival to the arrival of the final event."""
    driver.execute_script("window.__eventSizes = []")
    searched = console_lines(driver).count("Done searching")
    field = driver.find_element("css selector", "main form > input")
    field.clear()
    started = now(driver)
    field.send_keys(query + Keys.ENTER)
    wait_until(lambda: console_lines(driver).count("Done searching") > searched,
               timeout=timeout, message="the end of the search")
    drawn = measure_after(driver, "search-drawn", started)
    arrived = driver.execute_script("return performance.getEntriesByName('search')[0].startTime")
    events = driver.execute_script("return window.__eventSizes")
    matches = [count for finished, count, _ in events if not finished]
    final = next(at for finished, _, at in events if finished)
    return drawn, matches[-1] if matches else 0, final - arrived


def open_parent(driver, directory):
    """Clicks the path item of DIRECTORY's parent."""
    parent = components(directory.parent)
    item = next(button for button in driver.find_elements("css selector", ".breadcrumb-item")
                if button.text == parent[-1])
    item.click()
    wait_for_bar(driver, bar_items(parent), timeout=60)


def sort_by(driver, column):
    """Clicks the header of `column`; returns the time from the click to the next frame in ms."""
    return driver.execute_async_script(SORT_CLICK, f".column-header > .column-{column}")


def round_of(directory, workspace, single_match):
    """One program run: three listings of DIRECTORY, a search matching every entry, one more
    listing and a search matching `single_match` alone."""
    app = start_app(workspace, workspace / "output")
    try:
        driver = app.driver
        wait_for_folder(driver, login_home())
        record_console(driver)
        run_in_page(driver, COUNT_EVENTS)
        go_to(driver, directory.parent)
        listings = [list_directory(driver, directory)]
        for _ in range(2):
            open_parent(driver, directory)
            listings.append(list_directory(driver, directory))
        # Largest first, then smallest first; newest first; then back to names.
        sorts = [sort_by(driver, "size"), sort_by(driver, "size"), sort_by(driver, "modified")]
        sort_by(driver, "name")
        # The empty text matches every entry: the last list event carries all of them and
        # replaces the shorter list of the event before it.
        everything = search(driver, "")
        # One match replaces the whole listing shown before.
        open_parent(driver, directory)
        listings.append(list_directory(driver, directory))
        single = search(driver, single_match)
        return listings, sorts, everything, single
    finally:
        app.shutdown()


def first_entry(directory):
    with os.scandir(directory) as entries:
        for entry in entries:
            if not entry.name.startswith("."):
                return entry.name
    raise RuntimeError(f"{directory} is empty")


def stored_sizes():
    """(key, served, stored) of every page file, as the build packed them."""
    packed = []
    for source in (BUILD / "app" / "generated").glob("*.cpp"):
        text = source.read_text(errors="replace")
        packed += re.findall(r"^// (/\S+): (\d+) bytes served, (\d+) stored$", text, re.MULTILINE)
    return [(key, int(served), int(stored)) for key, served, stored in packed]


def sizes(workspace):
    """The script's size as the window serves it and as the executable stores it."""
    app = start_app(workspace, workspace / "size-output")
    try:
        script = wait_until(lambda: app.driver.execute_script(
            "const s = document.querySelector('script[type=module]');"
            "return s && new URL(s.src).pathname"), message="the page's script")
        status, _, body = app.fetch(script)
        assert status == 200, (status, body)
        served = len(body)
    finally:
        app.shutdown()
    table = stored_sizes()
    stored = {key: size for key, _, size in table}
    return script, served, stored.get(script), sum(stored.values())


def main(directory, rounds):
    directory = Path(directory).absolute()
    listings, sorts, everything, single = [], [], [], []
    with tempfile.TemporaryDirectory(prefix="tarnwick-bench-page-") as folder:
        workspace = Path(folder)
        for index in range(rounds):
            home = workspace / f"round-{index}"
            home.mkdir()
            timed, sorted_times, all_matches, one_match = round_of(directory, home,
                                                                   first_entry(directory))
            listings += timed
            sorts += sorted_times
            everything.append(all_matches)
            single.append(one_match)
        script, served, stored, table = sizes(workspace)

    def summary(times):
        return (f"median {statistics.median(times):.1f} ms, "
                f"max {max(times):.1f} ms over {len(times)}")

    print("page draw times in the window, from the data's arrival to the next frame drawn")
    print(f"  first screen of a 100,000-entry folder after its answer: "
          f"{summary([drawn for drawn, _ in listings])} (target {LISTING_TARGET_MS} ms)")
    print(f"    before it, from the request to the answer: "
          f"{summary([waited for _, waited in listings])}")
    print(f"  100,000 rows sorted by size or date, from the header's click: {summary(sorts)}"
          f" (target {SORT_TARGET_MS} ms)")
    print(f"  search event with all {everything[0][1]:,} matches replacing the list: "
          f"{summary([time for time, _, _ in everything])} (target {SEARCH_TARGET_MS} ms)")
    print(f"    the final event (\"done\", the same list) arrives after it: "
          f"{summary([final for _, _, final in everything])}")
    print(f"  search event with {single[0][1]} match replacing the 100,000-entry listing: "
          f"{summary([time for time, _, _ in single])} (target {SEARCH_TARGET_MS} ms)")
    print("page script")
    print(f"  {script}: {served:,} bytes served, "
          f"{stored:,} stored (Brotli)" if stored else f"  {script}: {served:,} bytes served")
    print(f"  the original page's script: {ORIGINAL_SERVED:,} bytes served, "
          f"{ORIGINAL_STORED:,} stored")
    print(f"  every page file stored: {table:,} bytes (target at most 25,000)")


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
