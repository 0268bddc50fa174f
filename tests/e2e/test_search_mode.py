"""Search as a mode, end to end with real keys and clicks (XTEST): the list follows the newest
search only and only until the user goes to a folder, a search the page left stops walking, the
status line tells the search's progress and outcome, and each match shows the folder it is in."""

import os
import re
import shutil
import threading
import time

import pytest

from conftest import wait_until
from desktop_helpers import SCREENSHOTS, capture_screen, click_element, needs_xdotool, press, type_text
from hardening_helpers import (
    LIST_LENGTH,
    app_at_home,
    list_length,
    make_report_folders,
    scratch_folder,
    stdout_size,
)
from page_calls import run_in_page
from page_helpers import (
    FIND_ROW,
    drawn_rows,
    is_folder_summary,
    go_to,
    next_frames,
    shown_folder,
    status_text,
    wait_for_folder,
)

pytestmark = needs_xdotool

GROUPS, FOLDERS_PER_GROUP, REPORT_EVERY = 150, 1000, 10
MANY_MATCHES = 1234
FIELD = "main form > input"

# The rows drawn now, each as [name, folder shown beside it or null].
ROWS_WITH_FOLDERS = """
return [...document.querySelectorAll(".file-wrapper > button[data-index]")].map((row) => [
  row.querySelector(".entry-name").textContent,
  row.querySelector(".result-folder")?.textContent ?? null,
]);
"""

# How the dimmed folder of the first row with one is drawn: its colour, the row's text colour,
# whether it is cut short, and how its box sits beside the name.
FOLDER_LOOK = """
const folder = document.querySelector(".file-wrapper .result-folder");
if (!folder) return null;
const row = folder.parentElement;
const style = getComputedStyle(folder);
return {
  colour: style.color, rowColour: getComputedStyle(row).color,
  overflow: style.textOverflow, whiteSpace: style.whiteSpace,
  clipped: folder.scrollWidth > folder.clientWidth,
  right: folder.getBoundingClientRect().right, rowRight: row.getBoundingClientRect().right,
  height: row.getBoundingClientRect().height,
  lineHeight: document.querySelector(".file-wrapper > button").getBoundingClientRect().height,
};
"""


def make_tree(root):
    """big/: GROUPS folders of FOLDERS_PER_GROUP empty folders, every REPORT_EVERY-th a report
    holding one file, about 165,000 entries that take the walk seconds; small/: MANY_MATCHES
    files named match-N.txt in many/, and nested/deeper/single-one.txt."""
    big = root / "big"
    big.mkdir(parents=True)
    for group_index in range(GROUPS):
        reports = make_report_folders(big / f"group-{group_index:03}",
                                      group_index * FOLDERS_PER_GROUP, FOLDERS_PER_GROUP,
                                      REPORT_EVERY)
        for report in reports:
            open(report / "inside.txt", "w").close()
    small = root / "small"
    (small / "many").mkdir(parents=True)
    for index in range(MANY_MATCHES):
        open(small / "many" / f"match-{index:04}.txt", "w").close()
    (small / "nested" / "deeper").mkdir(parents=True)
    (small / "nested" / "deeper" / "single-one.txt").write_text("one\n")
    (small / "top-single-two.txt").write_text("two\n")
    return big, small


class Journey:
    def __init__(self, app, big, small):
        self.app, self.driver, self.big, self.small = app, app.driver, big, small

    def field(self):
        return self.driver.find_element("css selector", FIELD)

    def search(self, text):
        """Puts the caret into the search field (its text selected), types `text` over it and
        presses Enter, all as key presses."""
        press("ctrl+l")
        wait_until(lambda: self.driver.execute_script("return document.activeElement")
                   == self.field(), message="the search field focused")
        type_text(text)
        press("Return")

    def status(self):
        return status_text(self.driver)

    def wait_for_status(self, pattern, timeout=120):
        regex = re.compile(pattern)
        return wait_until(lambda: regex.fullmatch(self.status()), timeout=timeout,
                          message=f"a status matching {pattern!r}; it shows {self.status()!r}")

    def rows(self):
        return self.driver.execute_script(ROWS_WITH_FOLDERS)

    def done_lines(self):
        return self.app.stdout().count("Done searching\n")

    def record_stops(self):
        """From now on, keeps the time (epoch milliseconds) at which the page posts each
        stop_search message, and counts the searches whose last event reached the page."""
        self.driver.execute_script(RECORD_STOPS)
        run_in_page(self.driver, COUNT_SEARCH_ENDS)

    def searches_ended(self):
        return self.driver.execute_script("return window.__searchEnds")

    def stops_posted(self):
        return self.driver.execute_script("return window.__stops.slice()")

    def inputs_received(self):
        return self.driver.execute_script("return window.__inputs.slice()")

    def lines_after(self, offset):
        """The walked paths written to standard output after byte `offset`, and whether the
        search's "Done searching" came with them."""
        with open(self.app.output_folder / "stdout.txt", "rb") as output:
            output.seek(offset)
            text = output.read().decode(errors="replace")
        lines = text.splitlines()
        return [line for line in lines if line != "Done searching"], "Done searching" in lines


@pytest.fixture(scope="module")
def journey():
    workspace = scratch_folder("tarnwick-search-mode-", inodes=400_000)
    big, small = make_tree(workspace / "tree")
    with app_at_home(workspace) as app:
        app.driver.execute_script(LIST_LENGTH)
        yield Journey(app, big, small)


# Keeps the moment each stop_search message is posted, beside posting it, and the moment the
# page receives each mouse button press and key press.
RECORD_STOPS = """
window.__stops = [];
window.__inputs = [];
if (!window.__stopsRecorded) {
  window.__stopsRecorded = true;
  for (const type of ["mousedown", "keydown"]) {
    window.addEventListener(type, () => window.__inputs.push(performance.timeOrigin + performance.now()),
                            { capture: true });
  }
  const channel = window.webkit.messageHandlers.ipc;
  const post = channel.postMessage.bind(channel);
  channel.postMessage = (text) => {
    if (text.includes('"cmd":"stop_search"')) {
      window.__stops.push(performance.timeOrigin + performance.now());
    }
    return post(text);
  };
}
"""

# Counts the "incoming-data" events that end a search, through a listener of its own beside the
# page's: every listener receives every event, in the same script as the page's own.
COUNT_SEARCH_ENDS = """
if (window.__searchEnds === undefined) {
  window.__searchEnds = 0;
  await succeeded(listen("incoming-data", (event) => {
    if (event.payload.done) window.__searchEnds += 1;
  }));
}
"""


class OutputSampler:
    """Samples the size of the program's standard output every few milliseconds, with the
    time, until stopped; tells how much was written after a moment."""

    def __init__(self, app):
        self.path = app.output_folder / "stdout.txt"
        self.samples = []
        self.running = True
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while self.running:
            self.samples.append((time.time() * 1000, os.path.getsize(self.path)))
            time.sleep(0.002)

    def stop(self):
        self.running = False
        self.thread.join()

    def wait_for_size(self, size):
        """Waits until a sample has seen the output reach `size` bytes."""
        wait_until(lambda: self.samples and self.samples[-1][1] >= size,
                   message=f"a sample of {size} bytes of output")

    def size_at(self, moment):
        """The size last sampled at or before `moment` (epoch milliseconds)."""
        return max((size for at, size in self.samples if at <= moment), default=0)


def walk_stop_figures(journey, sampler, moment):
    """Walked paths written after `moment` and the milliseconds from it to "Done searching"."""
    lines, _ = journey.lines_after(sampler.size_at(moment))
    text = journey.app.stdout()
    done_at = next(at for at, size in sampler.samples if size >= len(text.encode()))
    return len(lines), done_at - moment


def searching_below(folder):
    return re.escape(f"Searching below {folder}\u2026 ") + r"([\d,]+ matches|1 match)"


def test_navigating_mid_search_shows_the_folder_and_stops_the_walk(journey):
    driver, big = journey.driver, journey.big
    go_to(driver, big)
    before = journey.done_lines()
    searched_at = stdout_size(journey.app)
    journey.search("report")
    journey.wait_for_status(searching_below(big))
    wait_until(lambda: list_length(driver) > 50, message="the first matches")
    assert journey.done_lines() == before, "the walk must still run when the row is clicked"
    name, group = journey.rows()[0]
    assert re.fullmatch(r"report-\d{6}", name) and group == f"group-{int(name[7:]) // 1000:03}"
    row = driver.execute_script(FIND_ROW, name)

    journey.record_stops()
    ended = journey.searches_ended()
    sampler = OutputSampler(journey.app)
    clicked = time.time() * 1000
    click_element(driver, row)
    clicked_at = sampler.size_at(clicked)
    try:
        wait_until(lambda: journey.lines_after(clicked_at)[1], timeout=30,
                   message='"Done searching" after the click')
        sampler.wait_for_size(stdout_size(journey.app))
    finally:
        sampler.stop()
    folder = big / group / name
    wait_for_folder(driver, folder)
    walked_after, _ = journey.lines_after(clicked_at)
    [posted] = journey.stops_posted()
    received = journey.inputs_received()[0]
    after_post, post_to_done = walk_stop_figures(journey, sampler, posted)
    after_input, input_to_done = walk_stop_figures(journey, sampler, received)
    _, click_to_done = walk_stop_figures(journey, sampler, clicked)

    # Up to the stopped search's last event in the page and the frames after it, the list
    # stays the folder's: one file, no matches, its summary in the status line.
    seen = set()

    def stopped_search_ended():
        seen.add((shown_folder(driver), list_length(driver), journey.status()))
        return journey.searches_ended() > ended

    wait_until(stopped_search_ended, timeout=30, message="the stopped search's last event")
    next_frames(driver)
    seen.add((shown_folder(driver), list_length(driver), journey.status()))
    assert {(shown, count) for shown, count, _ in seen} == {(str(folder), 1)}, seen
    assert all(is_folder_summary(status) for *_, status in seen), seen
    assert [name for name, _ in journey.rows()] == ["inside.txt"]

    # The walk stopped long before its end, a block of buffered paths at most after the click.
    total = GROUPS * FOLDERS_PER_GROUP * 11 // 10 + GROUPS + 1
    walked = len(journey.lines_after(searched_at)[0])
    assert walked < total // 2, f"{walked} of {total} paths walked"
    # Paths written after the click: those walked while the click reached the page and the
    # page's message the backend, and a block of paths buffered before.
    assert len(walked_after) <= 30_000, len(walked_after)
    assert journey.lines_after(clicked_at)[0] == walked_after, "nothing walked after its end"
    print(f"\nstopped by a click: {len(walked_after)} walked paths written after the click, "
          f'"Done searching" {click_to_done:.0f} ms after it; after the page got the click: '
          f'{after_input} paths, "Done searching" {input_to_done:.0f} ms later, the stop posted '
          f"{posted - received:.0f} ms after it; after the page posted the stop: "
          f'{after_post} paths, "Done searching" {post_to_done:.0f} ms later; '
          f"{walked} of {total} paths walked")


def test_a_newer_search_without_matches_shows_no_rows_and_says_so(journey):
    driver, big = journey.driver, journey.big
    go_to(driver, big)
    before = journey.done_lines()
    journey.search("report")
    wait_until(lambda: list_length(driver) > 50, message="the first matches")
    journey.search("zzzqqq")
    wait_until(lambda: journey.done_lines() >= before + 1, timeout=30,
               message="the first search stopped")
    seen = set()

    def newer_search_done():
        seen.add((list_length(driver), journey.status()[:16]))
        return journey.done_lines() >= before + 2

    wait_until(newer_search_done, timeout=60, message="the newer search done")
    journey.wait_for_status("No matches", timeout=10)
    assert list_length(driver) == 0
    assert drawn_rows(driver) == {"home": "..", "rows": []}
    assert seen <= {(0, "Searching below "), (0, "No matches")}, seen
    assert journey.field().get_attribute("value") == "zzzqqq"
    capture_screen(SCREENSHOTS / "search-no-matches.png")


def test_escape_shows_the_folder_again_and_stops_the_walk(journey):
    driver, big = journey.driver, journey.big
    go_to(driver, big)
    before = journey.done_lines()
    journey.search("report")
    journey.wait_for_status(searching_below(big))
    wait_until(lambda: list_length(driver) > 50, message="the first matches")
    capture_screen(SCREENSHOTS / "search-running.png")
    assert journey.done_lines() == before
    journey.record_stops()
    sampler = OutputSampler(journey.app)
    pressed = time.time() * 1000
    press("Escape")
    pressed_at = sampler.size_at(pressed)
    try:
        wait_until(lambda: journey.lines_after(pressed_at)[1], timeout=30,
                   message='"Done searching" after Escape')
        sampler.wait_for_size(stdout_size(journey.app))
    finally:
        sampler.stop()
    wait_for_folder(driver, big)
    wait_until(lambda: list_length(driver) == GROUPS, message="the folder's rows")
    assert is_folder_summary(journey.status())
    assert journey.field().get_attribute("value") == "report"
    walked_after, _ = journey.lines_after(pressed_at)
    assert len(walked_after) <= 30_000, len(walked_after)
    [posted] = journey.stops_posted()
    received = journey.inputs_received()[0]
    after_input, input_to_done = walk_stop_figures(journey, sampler, received)
    after_post, post_to_done = walk_stop_figures(journey, sampler, posted)
    print(f"\nstopped by Escape: {len(walked_after)} walked paths written after the key; after "
          f'the page got it: {after_input} paths, "Done searching" {input_to_done:.0f} ms later, '
          f"the stop posted {posted - received:.0f} ms after it; after the page posted the stop: "
          f'{after_post} paths, "Done searching" {post_to_done:.0f} ms later')
    # A listing of the home folder writes one line; nothing of the walk may come before it.
    size = stdout_size(journey.app)
    assert journey.app.invoke("open_root")[0] == "resolved"
    wait_until(lambda: stdout_size(journey.app) > size, message="the open_root line")
    with open(journey.app.output_folder / "stdout.txt", "rb") as output:
        output.seek(size)
        written = output.read().decode(errors="replace")
    assert written.startswith("user ") and written.count("\n") == 1, "the walk goes on writing"


def test_the_status_line_counts_and_each_match_shows_its_folder(journey):
    driver, small = journey.driver, journey.small
    go_to(driver, small)
    journey.search("match-")
    journey.wait_for_status(f"{MANY_MATCHES:,} matches")
    assert list_length(driver) == MANY_MATCHES
    name, folder = journey.rows()[0]
    assert re.fullmatch(r"match-\d{4}\.txt", name) and folder == "many"

    journey.search("single-")
    journey.wait_for_status("2 matches")
    assert sorted(journey.rows()) == [["single-one.txt", "nested/deeper"],
                                      ["top-single-two.txt", None]]
    look = driver.execute_script(FOLDER_LOOK)
    assert look["colour"] != look["rowColour"], look
    next_frames(driver)
    capture_screen(SCREENSHOTS / "search-finished.png")

    journey.search("single-one")
    journey.wait_for_status("1 match")
    status = driver.find_element("css selector", ".status-line")
    assert status.get_attribute("aria-live") == "polite"
    assert status.get_attribute("role") == "status"

    # Clicking a match works as before: a folder opens, and the search's rows are gone. Only
    # the folder's own name matches, not the paths below it.
    journey.search("deeper")
    journey.wait_for_status("1 match")
    click_element(driver, driver.execute_script(FIND_ROW, "deeper"))
    wait_for_folder(driver, small / "nested" / "deeper")
    assert journey.rows() == [["single-one.txt", None]]
    assert is_folder_summary(journey.status())


def test_a_long_folder_is_cut_short_with_an_ellipsis(journey, tmp_path):
    driver, small = journey.driver, journey.small
    deep = small / "long"
    for index in range(8):
        deep = deep / f"a-rather-long-folder-name-number-{index}"
    deep.mkdir(parents=True)
    (deep / "far-away.txt").write_text("far\n")
    try:
        go_to(driver, small)
        journey.search("far-away")
        journey.wait_for_status("1 match")
        look = driver.execute_script(FOLDER_LOOK)
        assert look["overflow"] == "ellipsis" and look["whiteSpace"] == "nowrap", look
        assert look["clipped"], look
        assert look["right"] <= look["rowRight"] + 0.5, look
        assert look["height"] <= look["lineHeight"] + 1, f"the row stays one line high: {look}"
        capture_screen(SCREENSHOTS / "search-long-folder.png")
    finally:
        shutil.rmtree(small / "long")
