"""Navigating like a file manager, end to end with real keys and clicks (XTEST): the focus ring,
Enter, type-ahead, Backspace up to "/", back and forward by keys and by the mouse's side
buttons, F5, the search field's own keys, a folder that follows the disk, a path bar with a
repeated name, a path too long for its bar, an unknown row, long names that wrap, double-clicks
that act once, fast wheel
scrolling and the roles and names a screen reader reads."""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import pytest

from conftest import BUILD, start_app, wait_until
from hardening_helpers import read_whole_list
from page_helpers import (
    ROOT_ITEM,
    bar_items,
    click_row,
    components,
    console_lines,
    drawn_rows,
    go_to,
    name_order,
    login_home,
    next_frames,
    path_bar,
    record_console,
    scroll_to_row,
    shown_folder,
    status_text,
    wait_for_bar,
    wait_for_folder,
)
from desktop_helpers import (
    click_element,
    click_page,
    needs_xdotool,
    press,
    settle_input,
    type_text,
    wheel,
)

pytestmark = needs_xdotool

SCREENSHOTS = BUILD / "screenshots"
MANY = 20_000
LONG_NAME = "a-name-without-any-spaces-" * 9 + "that-ends-here.txt"  # 252 characters
SPACED_NAME = "a long name with spaces " * 9 + "at its end.txt"
DEEP_FOLDERS = ("deep", "a folder whose name is rather long", "and another one below that",
                "with a third level under both", "and the folder at the very end")
FAKE_LAUNCHER = """#!/bin/sh
{{ echo "$#"; for argument in "$@"; do echo "$argument"; done; }} >> '{record}'
"""

# The accessible name of the element holding the focus, and whether it is a row of the list.
FOCUSED = """
const element = document.activeElement;
return element && element !== document.body
  ? [element.getAttribute("aria-label") || element.tagName.toLowerCase(),
     element.matches(".file-wrapper > button[data-index]")]
  : null;
"""

# Keeps the texts the page posts on the bridge's channel, beside posting them.
RECORD_POSTS = """
if (!window.__posted) {
  const channel = window.webkit.messageHandlers.ipc;
  const post = channel.postMessage.bind(channel);
  window.__posted = [];
  channel.postMessage = (text) => { window.__posted.push(JSON.parse(text)); return post(text); };
}
"""


def make_tree(tree):
    tree.mkdir(parents=True)
    for name in ["beta.txt", "docs-notes.txt", "Zebra.txt", "apple.txt", "file10.txt",
                 "file2.txt"]:
        (tree / name).write_text(name)
    (tree / "docs").mkdir()
    (tree / "docs" / "readme.txt").touch()
    (tree / "alpha").mkdir()
    for index in range(40):
        (tree / "alpha" / f"sub-{index:02}").mkdir()
    os.mkfifo(tree / "pipe")
    (tree / "link-to-docs").symlink_to(tree / "docs")
    (tree / "dangling").symlink_to(tree / "missing")
    (tree / "Projects" / "scripts" / "Projects" / "inner").mkdir(parents=True)
    tree.joinpath(*DEEP_FOLDERS).mkdir(parents=True)  # a path wider than the bar
    invalid = tree / "invalid"
    invalid.mkdir()
    open(os.fsencode(invalid) + b"/bad-\xff-name.txt", "wb").close()
    (invalid / "fine.txt").touch()
    long = tree / "long"
    long.mkdir()
    (long / LONG_NAME).touch()
    (long / SPACED_NAME).touch()
    for index in range(30):
        (long / f"short-{index:02}.txt").touch()
    live = tree / "live"
    live.mkdir()
    for index in range(80):
        (live / f"entry-{index:02}.txt").touch()
    many = tree / "many"
    many.mkdir()
    descriptor = os.open(many, os.O_RDONLY | os.O_DIRECTORY)
    try:
        for index in range(MANY):
            os.close(os.open(f"row-{index:05}.txt", os.O_WRONLY | os.O_CREAT, 0o644,
                             dir_fd=descriptor))
    finally:
        os.close(descriptor)


class Journey:
    def __init__(self, app, tree, record):
        self.app, self.driver, self.tree, self.record = app, app.driver, tree, record

    def launches(self):
        if not self.record.exists():
            return []
        lines, calls = self.record.read_text().splitlines(), []
        while lines:
            count = int(lines.pop(0))
            calls.append(lines[:count])
            del lines[:count]
        return calls

    def listing(self, path):
        outcome, value = self.app.invoke("open_dir", {"fullPath": str(path)})
        assert outcome == "resolved", value
        return value

    def focused(self):
        return self.driver.execute_script(FOCUSED)

    def wait_for_focus(self, name, timeout=10):
        try:
            return wait_until(lambda: self.focused() == [name, True], timeout=timeout,
                              message=f"the focus on {name!r}")
        except TimeoutError:
            raise AssertionError(f"the focus is on {self.focused()}, expected {name!r}")

    def posted(self):
        return self.driver.execute_script("return window.__posted.slice()")

    def screenshot(self, name):
        SCREENSHOTS.mkdir(parents=True, exist_ok=True)
        next_frames(self.driver)
        self.driver.save_screenshot(str(SCREENSHOTS / name))


@pytest.fixture(scope="module")
def journey():
    workspace = Path(tempfile.mkdtemp(prefix="tarnwick-navigation-"))
    tree, home, launcher = workspace / "tree", workspace / "home", workspace / "bin"
    make_tree(tree)
    home.mkdir()
    launcher.mkdir()
    record = workspace / "launches.txt"
    fake = launcher / "xdg-open"
    fake.write_text(FAKE_LAUNCHER.format(record=record))
    fake.chmod(fake.stat().st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
    app = start_app(home, workspace / "output",
                    path=f"{launcher}:{os.environ.get('PATH', '/usr/bin:/bin')}")
    try:
        wait_for_folder(app.driver, login_home())
        record_console(app.driver)
        app.driver.execute_script(RECORD_POSTS)
        yield Journey(app, tree, record)
    finally:
        app.shutdown()
        shutil.rmtree(workspace, ignore_errors=True)


def shown_names(listing):
    """The names a listing shows in the list's first order, dot files hidden."""
    return name_order(listing["file_data"])


def row_label(entry):
    kinds = {"dir": "folder", "file": "file"}
    label = f"{kinds.get(entry['file_type'], 'unknown')} {entry['name']}"
    return f"{label} (link)" if entry.get("link") else label


def test_keys_move_the_focus_ring_open_rows_and_climb_to_the_root(journey):
    driver, tree = journey.driver, journey.tree
    go_to(driver, tree)
    rows = journey.listing(tree)["file_data"]
    names = shown_names(journey.listing(tree))
    labels = {entry["name"]: row_label(entry) for entry in rows}
    # A folder opens with the focus on its first row.
    journey.wait_for_focus(labels[names[0]])

    press("Down", "Down")
    journey.wait_for_focus(labels[names[2]])
    ring = driver.execute_script(
        "const style = getComputedStyle(document.activeElement);"
        "return [style.outlineStyle, style.outlineWidth,"
        "        document.activeElement.getAttribute('aria-selected')]")
    assert ring == ["solid", "2px", "true"]
    journey.screenshot("focus-ring.png")
    press("End")
    journey.wait_for_focus(labels[names[-1]])
    press("Home")
    journey.wait_for_focus(labels[names[0]])
    press("Next")  # Page Down
    journey.wait_for_focus(labels[names[-1]])  # the folder is shorter than a page
    press("Prior")
    journey.wait_for_focus(labels[names[0]])

    # Type-ahead: the next row after the focused one whose name starts with the letters typed.
    first_d = next(name for name in names[1:] + names[:1] if name.lower().startswith("do"))
    type_text("do")
    journey.wait_for_focus(labels[first_d])
    type_text("c")
    time.sleep(1.2)  # letters typed later start a new text
    type_text("z")
    journey.wait_for_focus(labels["Zebra.txt"])

    # Enter opens the focused row as a click does.
    press("Home")
    journey.wait_for_focus(labels[names[0]])
    while journey.focused()[0] != "folder docs":
        press("Down")
        next_frames(driver)
    press("Return")
    wait_for_bar(driver, bar_items(components(tree / "docs")))
    journey.wait_for_focus("file readme.txt")

    # Backspace climbs one folder at a time up to "/", and no further.
    pieces = components(tree / "docs")
    while pieces:
        press("BackSpace")
        pieces.pop()
        wait_for_bar(driver, bar_items(pieces))
    assert shown_folder(driver) == "/"
    press("BackSpace")
    next_frames(driver)
    assert path_bar(driver) == ROOT_ITEM

    # Alt+Left and Alt+Right go back and forward through the visited folders.
    press("alt+Left")
    wait_for_bar(driver, bar_items(components(tree)[:1]))
    press("alt+Left")
    wait_for_bar(driver, bar_items(components(tree)[:2]))
    press("alt+Right", "alt+Right")
    wait_for_bar(driver, ROOT_ITEM)
    press("alt+Up")  # nothing above "/"
    press("alt+Left")
    wait_for_bar(driver, bar_items(components(tree)[:1]))


def test_f5_and_ctrl_r_read_the_folder_again_without_reloading_the_page(journey):
    driver, tree = journey.driver, journey.tree
    go_to(driver, tree)
    driver.execute_script("window.__notReloaded = true")
    for key in ["F5", "ctrl+r"]:
        before = len(journey.posted())
        press(key)
        wait_until(lambda: any(message["cmd"] == "open_dir"
                               and message["fullPath"] == str(tree)
                               for message in journey.posted()[before:]),
                   message=f"the folder read again by {key}")
        next_frames(driver)
        assert driver.execute_script("return window.__notReloaded") is True
    # A re-read is no navigation: going back leads to the folder before the tree.
    assert path_bar(driver) == bar_items(components(tree))
    press("alt+Left")
    wait_for_bar(driver, bar_items(components(tree)[:-1]))


def test_the_search_field_takes_the_focus_and_keeps_its_keys_as_text(journey):
    driver, tree = journey.driver, journey.tree
    go_to(driver, tree)
    field = driver.find_element("css selector", "main form > input")
    first = journey.focused()
    assert first and first[1]
    for key in ["ctrl+l", "ctrl+f", "slash"]:
        press(key)
        wait_until(lambda: driver.execute_script("return document.activeElement")
                   == field, message=f"the search field focused by {key}")
        assert field.get_attribute("value") == ""
        press("Escape")  # back to the list
        journey.wait_for_focus(first[0])
    press("ctrl+l")
    before = len(journey.posted())
    type_text("docs/b")
    press("BackSpace", "Home", "Delete", "End", "Left", "Down")
    assert field.get_attribute("value") == "ocs/"
    next_frames(driver)
    assert path_bar(driver) == bar_items(components(tree))
    assert [message["cmd"] for message in journey.posted()[before:]] == []
    press("ctrl+a", "BackSpace")
    assert field.get_attribute("value") == ""
    press("Escape")
    journey.wait_for_focus(first[0])


def test_the_mouse_side_buttons_go_back_and_forward(journey):
    driver, tree = journey.driver, journey.tree
    go_to(driver, tree)
    click_row(driver, "docs")
    wait_for_bar(driver, bar_items(components(tree / "docs")))
    row = scroll_to_row(driver, "readme.txt")
    click_element(driver, row, button=8)
    wait_for_bar(driver, bar_items(components(tree)))
    click_element(driver, scroll_to_row(driver, "beta.txt"), button=9)
    wait_for_bar(driver, bar_items(components(tree / "docs")))


def test_the_shown_folder_follows_the_disk_keeping_scroll_and_focus(journey):
    driver, tree = journey.driver, journey.tree
    live = tree / "live"
    go_to(driver, live)
    names = shown_names(journey.listing(live))
    journey.wait_for_focus(f"file {names[0]}")
    for _ in range(30):
        press("Down")
    journey.wait_for_focus(f"file {names[30]}")
    next_frames(driver)
    scrolled = driver.execute_script("return scrollY")
    assert scrolled > 0

    # Another program changes the folder: two files created, one renamed, one deleted.
    renamed, deleted = names[-1], names[-2]
    count = lambda: driver.execute_script(  # noqa: E731
        "return Number(document.querySelector('.file-wrapper > button')"
        ".getAttribute('aria-setsize')) - 1")
    assert count() == len(names)
    started = time.monotonic()
    subprocess.run([sys.executable, "-c", (
        "import os, sys; folder, renamed, deleted = sys.argv[1:];"
        "open(os.path.join(folder, 'created-by-another.txt'), 'w').close();"
        "open(os.path.join(folder, 'created-too.txt'), 'w').close();"
        "os.rename(os.path.join(folder, renamed), os.path.join(folder, 'renamed.txt'));"
        "os.remove(os.path.join(folder, deleted))"), str(live), renamed, deleted], check=True)
    wait_until(lambda: count() == len(names) + 1, timeout=2.0, interval=0.02,
               message="the rows following the disk")
    followed = time.monotonic() - started
    print(f"\nrows followed the disk after {followed * 1000:.0f} ms")
    next_frames(driver)
    assert journey.focused() == [f"file {names[30]}", True]
    assert driver.execute_script("return scrollY") == scrolled
    expected = shown_names(journey.listing(live))
    assert {"created-by-another.txt", "created-too.txt", "renamed.txt"} <= set(expected)
    assert renamed not in expected and deleted not in expected
    assert [name for name, _ in read_whole_list(driver)] == expected

    # Leaving the folder stops watching it: changes there cause no reading any more.
    press("BackSpace")
    wait_for_bar(driver, bar_items(components(tree)))
    before = len(journey.posted())
    (live / "after-leaving.txt").touch()
    # A change in the folder shown, made after it, is read again: had the folder left still
    # been watched, its change would have been read by then too.
    (tree / "after-leaving-too.txt").touch()
    wait_until(lambda: any(message["cmd"] == "open_dir" and message["fullPath"] == str(tree)
                           for message in journey.posted()[before:]),
               message="the shown folder read again")
    reads = [message for message in journey.posted()[before:]
             if message["cmd"] == "open_dir" and message["fullPath"] == str(live)]
    assert reads == []
    (tree / "after-leaving-too.txt").unlink()
    watched = [message["path"] for message in journey.posted() if message["cmd"] == "watch_dir"]
    assert watched[-1] == str(tree)


def test_each_path_item_of_a_repeated_name_opens_its_own_folder(journey):
    driver, tree = journey.driver, journey.tree
    inner = tree / "Projects" / "scripts" / "Projects" / "inner"
    go_to(driver, inner)
    pieces = components(inner)
    items = driver.find_elements("css selector", ".breadcrumb-item")
    assert [item.text for item in items] == ["/"] + pieces
    assert items[-1].get_attribute("aria-current") == "location"
    second = len(pieces) - 1  # the second "Projects", just before "inner"
    assert items[second].text == "Projects" and pieces.count("Projects") == 2
    click_element(driver, items[second])
    wait_for_bar(driver, bar_items(pieces[:-1]))
    assert shown_folder(driver) == str(tree / "Projects" / "scripts" / "Projects") + "/"
    assert drawn_rows(driver)["rows"] == ["inner"]


def test_an_unknown_row_is_refused_and_an_error_record_keeps_its_kind(journey):
    driver, tree = journey.driver, journey.tree
    # "ERROR" names nothing, but the record carries its real path (test_real_paths.py opens it).
    kinds = {entry["name"]: (entry["full_path"], entry["file_type"], "full_path_bytes" in entry)
             for entry in journey.listing(tree / "invalid")["file_data"]}
    assert kinds["ERROR"] == ("ERROR", "file", True)
    assert kinds["fine.txt"] == (str(tree / "invalid" / "fine.txt"), "file", False)
    go_to(driver, tree)
    launches, logged = journey.launches(), len(console_lines(driver))
    row = scroll_to_row(driver, "pipe")
    assert row.get_attribute("aria-label") == "unknown pipe"
    click_element(driver, row)
    wait_until(lambda: status_text(driver), message="the status line")
    assert status_text(driver) == "Cannot open pipe: it is neither a file nor a folder"
    assert console_lines(driver)[logged:] == ["Unknown file, cannot open"]
    assert journey.launches() == launches
    assert path_bar(driver) == bar_items(components(tree))


def test_roles_and_names_for_screen_readers(journey):
    driver, tree = journey.driver, journey.tree
    go_to(driver, tree)
    read = driver.execute_script("""
      const list = document.querySelector(".file-wrapper");
      const options = [...list.querySelectorAll(":scope > button")];
      const bar = document.querySelector(".breadcrumb-wrapper");
      const field = document.querySelector("main form > input");
      const line = document.querySelector(".status-line");
      return {
        list: [list.getAttribute("role"), list.getAttribute("aria-label")],
        options: options.map((option) => [option.getAttribute("role"),
                                          option.getAttribute("aria-label")]),
        spacers: [...list.querySelectorAll(":scope > div")]
          .map((spacer) => spacer.getAttribute("aria-hidden")),
        field: [field.getAttribute("aria-label"), field.closest("form").getAttribute("role")],
        bar: [bar.getAttribute("role"), bar.getAttribute("aria-label")],
        current: [...bar.querySelectorAll("[aria-current]")]
          .map((item) => [item.textContent, item.getAttribute("aria-current")]),
        status: [line.getAttribute("role"), line.getAttribute("aria-live")],
      };
    """)
    assert read["list"] == ["listbox", f"Folder {tree}"]
    records = {entry["name"]: entry for entry in journey.listing(tree)["file_data"]}
    expected = [["option", "parent folder"]] + [
        ["option", row_label(records[name])] for name in name_order(records.values())]
    assert read["options"] == expected
    names = dict(read["options"][1:])
    labels = {label for _, label in read["options"]}
    # A link is named by what it leads to, and as a link; a dangling one, like a pipe, is
    # "unknown".
    assert {"folder link-to-docs (link)", "unknown dangling (link)", "unknown pipe",
            "folder docs", "file beta.txt"} <= labels, names
    assert set(read["spacers"]) <= {"true"}
    assert read["field"] == ["Search below this folder", "search"]
    assert read["bar"] == ["navigation", "Path"]
    assert read["current"] == [[tree.name, "location"]]
    assert read["status"] == ["status", "polite"]


def test_long_names_wrap_inside_the_window_and_the_path_bar_stays_clickable(journey):
    driver, tree = journey.driver, journey.tree
    folder = tree / "long"
    go_to(driver, folder)
    geometry = driver.execute_script("""
      const rows = [...document.querySelectorAll(".file-wrapper > button[data-index]")];
      const name = (row) => row.querySelector(".entry-name").textContent;
      const height = (wanted) => rows.find((row) => name(row) === wanted)
        .getBoundingClientRect().height;
      return {
        scrollWidth: document.documentElement.scrollWidth,
        width: document.documentElement.clientWidth,
        long: height(arguments[0]),
        spaced: height(arguments[1]),
        short: height(name(rows.find((row) => name(row).startsWith("short-")))),
        rights: Math.max(...rows.map((row) => row.getBoundingClientRect().right)),
      };
    """, LONG_NAME, SPACED_NAME)
    assert geometry["scrollWidth"] <= geometry["width"], geometry  # no sideways scrollbar
    assert geometry["rights"] <= geometry["width"]
    assert geometry["long"] >= 2 * geometry["short"] and geometry["spaced"] >= 2 * geometry["short"]
    scroll_to_row(driver, LONG_NAME)
    journey.screenshot("wrapped-long-name.png")

    # Every row is reachable by scrolling, each drawn once, in name order.
    names = shown_names(journey.listing(folder))
    seen = []
    driver.execute_script("window.scrollTo(0, 0)")
    for _ in range(200):
        next_frames(driver)
        for name in drawn_rows(driver)["rows"]:
            if name not in seen:
                seen.append(name)
        if driver.execute_script(
                "return scrollY + innerHeight >= document.documentElement.scrollHeight - 1"):
            break
        driver.execute_script("window.scrollBy(0, 150)")
    assert seen == names

    # The path bar is on top, and a real click on an item works.
    item = driver.find_elements("css selector", ".breadcrumb-item")[-2]
    assert driver.execute_script(
        "const r = arguments[0].getBoundingClientRect();"
        "return document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)"
        " === arguments[0]", item)
    click_element(driver, item)
    wait_for_bar(driver, bar_items(components(tree)))


# The path bar's box, how far it can scroll sideways, and the boxes of its items.
PATH_BAR_GEOMETRY = """
const bar = document.querySelector(".breadcrumb-wrapper");
const box = (element) => {
  const r = element.getBoundingClientRect();
  return { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
};
return { bar: box(bar), hidden: bar.scrollWidth - bar.clientWidth,
         items: [...bar.querySelectorAll(".breadcrumb-item")].map(box) };
"""


def test_a_long_path_keeps_to_one_line_at_its_end_and_a_wheel_reaches_its_start(journey):
    driver, tree = journey.driver, journey.tree
    deep = tree.joinpath(*DEEP_FOLDERS)
    go_to(driver, deep)
    expected = bar_items(components(deep))
    try:
        # At the width it was opened in, and after the window was made narrower: one line, the
        # current folder in view and the start scrolled out of it.
        for width in (800, 500):
            driver.set_window_rect(width=width, height=600)
            wait_until(lambda: driver.execute_script("return innerWidth") == width,
                       message=f"{width} wide")
            next_frames(driver)
            shape = driver.execute_script(PATH_BAR_GEOMETRY)
            bar, first, last = shape["bar"], shape["items"][0], shape["items"][-1]
            assert shape["hidden"] > 0, shape
            assert len({round(item["top"]) for item in shape["items"]}) == 1, shape
            assert bar["bottom"] - bar["top"] < 2 * (last["bottom"] - last["top"]), shape
            assert bar["left"] <= last["left"] and last["right"] <= bar["right"] + 1, shape
            assert first["right"] <= bar["left"], shape
            journey.screenshot(f"long-path-{width}.png")

        # Wheel turns up over the bar bring its start into view, and "/" takes a real click.
        click_page(driver, bar["right"] - 40, (bar["top"] + bar["bottom"]) / 2, button=4,
                   count=12, delay_ms=20)
        wait_until(lambda: (shape := driver.execute_script(PATH_BAR_GEOMETRY))["items"][0][
            "left"] >= shape["bar"]["left"], message="the path's start in view")
        assert path_bar(driver) == expected
        root = driver.find_elements("css selector", ".breadcrumb-item")[0]
        click_element(driver, root)
        wait_for_bar(driver, ROOT_ITEM)
    finally:
        driver.set_window_rect(width=800, height=600)
        wait_until(lambda: driver.execute_script("return innerWidth") == 800,
                   message="800 wide again")


def test_a_double_click_acts_once(journey):
    driver, tree = journey.driver, journey.tree
    go_to(driver, tree)
    # A double-click on a folder enters it; its second click does not open the row that is
    # under the pointer in the new list (every row of "alpha" is a folder).
    before = len(journey.posted())
    click_element(driver, scroll_to_row(driver, "alpha"), count=2, delay_ms=250)
    wait_for_bar(driver, bar_items(components(tree / "alpha")))
    settle_input(driver)
    assert path_bar(driver) == bar_items(components(tree / "alpha"))
    assert [message["fullPath"] for message in journey.posted()[before:]
            if message["cmd"] == "open_dir"] == [str(tree / "alpha")]

    # A double-click on a file launches it once.
    press("BackSpace")
    wait_for_bar(driver, bar_items(components(tree)))
    launches = len(journey.launches())
    before = len(journey.posted())
    click_element(driver, scroll_to_row(driver, "beta.txt"), count=2, delay_ms=250)
    wait_until(lambda: len(journey.launches()) > launches, message="the launcher's call")
    settle_input(driver)
    assert [message["cmd"] for message in journey.posted()[before:]].count("open_file") == 1
    assert journey.launches()[launches:] == [[str(tree / "beta.txt")]]


# Checks, in every animation frame (after the frame's scroll events, before it is painted),
# that rows cover the band of the window between the toolbar and the path bar: a point there
# that finds a spacer is a blank row on screen.
SAMPLE_FRAMES = """
window.__frames = { total: 0, blank: [] };
const band = () => [document.querySelector(".toolbar").getBoundingClientRect().bottom,
                    document.querySelector(".breadcrumb-wrapper").getBoundingClientRect().top];
const sample = () => {
  const [top, bottom] = band();
  window.__frames.total += 1;
  for (let y = top + 2; y < bottom - 2; y += 6) {
    const hit = document.elementFromPoint(40, y);
    if (hit && hit.getAttribute("role") === "presentation") {
      window.__frames.blank.push([scrollY, y]);
      break;
    }
  }
  if (!window.__stopFrames) requestAnimationFrame(sample);
};
window.__stopFrames = false;
requestAnimationFrame(sample);
"""


def test_fast_wheel_scrolling_shows_no_blank_rows(journey):
    driver, tree = journey.driver, journey.tree
    go_to(driver, tree / "many")
    driver.execute_script(SAMPLE_FRAMES)
    wheel(300, delay_ms=4)
    wheel(150, down=False, delay_ms=4)
    next_frames(driver)
    frames = driver.execute_script("window.__stopFrames = true; return window.__frames")
    travelled = driver.execute_script("return scrollY")
    print(f"\nwheel scrolling: {frames['total']} frames sampled, {len(frames['blank'])} with a"
          f" blank row; ended {travelled} px down")
    assert travelled > 1000
    assert frames["total"] > 10
    assert frames["blank"] == []
