"""The explorer page end to end: one program, driven through its window like a user would,
over a fixture tree: the start listing, descending, the path bar, "..", opening files,
tooltips, the dot-file toggle, entries that cannot be opened and a 100,000-entry folder."""

import os
import re
import shutil
import stat
import tempfile
from pathlib import Path

import pytest
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

from conftest import BUILD, REPOSITORY, start_app, wait_until
from page_helpers import (
    bar_items,
    click_home,
    click_parent,
    name_order,
    login_home,
    wait_for_folder,
    click_row,
    components,
    console_lines,
    drawn_rows,
    go_to,
    hover,
    next_frames,
    status_text,
    path_bar,
    record_console,
    rectangle,
    scroll_to_row,
    wait_for_bar,
    wait_for_console,
)

MANY = 100_000
SCREENSHOTS = BUILD / "screenshots"
GLYPHS = REPOSITORY / "ui" / "node_modules" / "@iconify-icons" / "ic"

# Stands in for the desktop's launcher: appends its argument count and arguments, one a line.
FAKE_LAUNCHER = """#!/bin/sh
{{ echo "$#"; for argument in "$@"; do echo "$argument"; done; }} >> '{record}'
"""


def make_tree(tree):
    """Files, a folder, dot entries, a fifo, a dangling link, a link to a folder and a folder
    of 100,000 files."""
    (tree / "docs").mkdir(parents=True)
    (tree / "docs" / "readme.txt").write_text("read me\n")
    (tree / "notes.txt").write_text("notes\n")
    (tree / "my notes; $HOME.txt").write_text("spaces and shell characters\n")
    (tree / ".hidden").write_text("")
    (tree / ".config").mkdir()
    os.mkfifo(tree / "pipe")
    (tree / "dangling").symlink_to(tree / "missing")
    (tree / "link-to-docs").symlink_to(tree / "docs")
    many = tree / "many"
    many.mkdir()
    for index in range(MANY):
        (many / f"entry-{index:06}.txt").touch()


class Page:
    """The running program over the fixture tree, with helpers bound to its driver."""

    def __init__(self, app, tree, record):
        self.app, self.driver, self.tree, self.record = app, app.driver, tree, record

    def launches(self):
        """The launcher's calls so far, each as its list of arguments."""
        if not self.record.exists():
            return []
        lines, calls = self.record.read_text().splitlines(), []
        while lines:
            count = int(lines.pop(0))
            calls.append(lines[:count])
            del lines[:count]
        return calls

    def listing(self, path):
        """The backend's own listing of `path`, asked through the bridge beside the view."""
        outcome, value = self.app.invoke("open_dir", {"fullPath": str(path)})
        assert outcome == "resolved", value
        return value

    def row(self, name):
        return scroll_to_row(self.driver, name)

    def screenshot(self, name):
        SCREENSHOTS.mkdir(parents=True, exist_ok=True)
        # The window's snapshot shows the last frame drawn, which may predate the DOM.
        next_frames(self.driver)
        self.driver.save_screenshot(str(SCREENSHOTS / name))


@pytest.fixture(scope="module")
def page():
    workspace = Path(tempfile.mkdtemp(prefix="tarnwick-page-"))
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
        yield Page(app, tree, record)
    finally:
        app.shutdown()
        shutil.rmtree(workspace, ignore_errors=True)


def shown(entries):
    """The names the list shows for `entries` while dot files are hidden, in order: folders
    first, then by name."""
    return name_order(entries)


def glyph_path(name):
    """The outline of icon `name` as the icon package ships it."""
    source = (GLYPHS / f"{name}.js").read_text()
    return re.search(r'd=\\"([^"\\]+)\\"', source).group(1)


def test_start_view_lists_the_home_folder_under_the_dark_page(page):
    driver = page.driver
    home = login_home()
    root = page.listing(home)
    drawn = drawn_rows(driver)
    assert drawn["home"] == ".."
    expected = shown(root["file_data"])
    # Only the rows near the viewport are drawn; those are the first ones, in order.
    assert drawn["rows"] == expected[: len(drawn["rows"])]
    assert len(drawn["rows"]) >= min(len(expected), 15)
    # The program reads its home from the user database, not from HOME, which the harness
    # points elsewhere.
    assert str(page.app.home) != home
    assert path_bar(driver) == bar_items(components(home))
    assert re.search(r"^user \S* on os linux$", page.app.stdout(), re.MULTILINE)
    page.screenshot("start-view.png")

    # The home folder may hold dot files alone; the fixture tree shows rows with icons.
    go_to(driver, page.tree)
    looks = driver.execute_script("""
      const style = (element) => getComputedStyle(element);
      const bar = document.querySelector(".breadcrumb-wrapper").getBoundingClientRect();
      return {
        page: [style(document.documentElement).backgroundColor,
               style(document.documentElement).color],
        iconHeights: [...document.querySelectorAll(".file-wrapper > button svg:not(.link-emblem)")]
          .map((icon) => icon.getBoundingClientRect().height),
        bar: [bar.left, bar.bottom, bar.width, innerWidth, innerHeight],
        toggle: document.querySelector(".dotfile-toggle").textContent,
        search: [...document.querySelectorAll("main form > input")]
          .map((i) => [i.type, i.getAttribute("class")]),
      };
    """)
    assert looks["page"] == ["rgb(47, 47, 47)", "rgb(246, 246, 246)"]
    assert looks["iconHeights"] and set(looks["iconHeights"]) == {15}
    left, bottom, width, window_width, window_height = looks["bar"]
    # Pinned to the bottom edge across the whole width (its padding makes it 8px wider).
    assert (left, bottom) == (0, window_height) and width >= window_width
    assert looks["toggle"] == "show dotfiles"
    assert looks["search"] == [["text", ""]]


def test_exactly_one_open_root_goes_out_at_start(launch_app):
    app = launch_app()
    wait_for_folder(app.driver, login_home())
    # The backend writes one line for each open_root. One sent now is handled after every call
    # the page made before it, so the lines then written are the page's and this one's.
    assert app.invoke("open_root")[0] == "resolved"
    lines = lambda: re.findall(r"^user \S* on os linux$", app.stdout(), re.MULTILINE)  # noqa: E731
    wait_until(lambda: len(lines()) >= 2, message="the line of the open_root sent here")
    assert len(lines()) == 2


def test_descending_climbing_back_and_returning_home(page):
    driver = page.driver
    pieces = components(page.tree)

    go_to(driver, page.tree)
    # The tree's own listing, folders first, then by name, dot files hidden.
    listing = page.listing(page.tree)
    rows = wait_until(lambda: (rows := drawn_rows(driver)["rows"]) and rows, message="rows")
    assert rows == shown(listing["file_data"])
    assert path_bar(driver) == bar_items(pieces)  # "-" between items, none after the last

    # A path item lists its directory by a path ending in "/": the bar ends at its name.
    parent = pieces[-2]
    item = next(button for button in driver.find_elements("css selector", ".breadcrumb-item")
                if button.text == parent)
    item.click()
    wait_for_bar(driver, bar_items(pieces[:-1]))
    assert drawn_rows(driver)["rows"] == shown(page.listing(page.tree.parent)["file_data"])

    # Descending from there goes on below the path with its trailing "/".
    click_row(driver, pieces[-1])
    wait_for_bar(driver, bar_items(pieces))
    click_row(driver, "docs")
    wait_for_bar(driver, bar_items(pieces + ["docs"]))
    assert drawn_rows(driver)["rows"] == ["readme.txt"]

    # ".." opens the folder holding the one shown; Home goes back to the start listing.
    click_parent(driver)
    wait_for_bar(driver, bar_items(pieces))
    click_home(driver)
    wait_for_bar(driver, bar_items(components(login_home())))
    start = shown(page.listing(login_home())["file_data"])
    drawn = drawn_rows(driver)["rows"]
    assert drawn == start[: len(drawn)] and len(drawn) >= min(len(start), 15)


def test_clicking_a_file_has_the_launcher_open_its_path(page):
    driver = page.driver
    go_to(driver, page.tree)
    before = len(console_lines(driver))
    click_row(driver, "my notes; $HOME.txt")
    wait_until(lambda: page.launches(), message="the launcher's call")
    assert page.launches() == [[str(page.tree / "my notes; $HOME.txt")]]
    wait_for_console(driver, "Successfully opened file")
    assert console_lines(driver)[before:] == ["Successfully opened file"]
    # Opening a file leaves the view as it was.
    assert path_bar(driver) == bar_items(components(page.tree))


@pytest.mark.parametrize(
    "name, file_type, glyph",
    [
        ("notes.txt", "file", "outline-description"),
        ("docs", "dir", "outline-folder"),
        ("link-to-docs", "dir", "outline-folder"),
        ("pipe", "unknown", "baseline-question-mark"),
        ("dangling", "unknown", "outline-link"),
    ],
)
def test_hovering_shows_the_tooltip_and_the_icon_follows_the_kind(page, name, file_type, glyph):
    driver = page.driver
    if path_bar(driver) != bar_items(components(page.tree)):
        go_to(driver, page.tree)
    row = page.row(name)
    assert row.find_element("css selector", "svg > path").get_attribute("d") == glyph_path(glyph)
    assert row.find_elements("css selector", ".tooltip") == []

    # Notes when the pointer arrived and when the tooltip appeared, on the page's clock.
    driver.execute_script("""
      const row = arguments[0];
      window.__tooltipTimes = {};
      row.addEventListener("mouseenter", () => { window.__tooltipTimes.entered = performance.now(); },
                           { once: true });
      new MutationObserver((changes, observer) => {
        if (row.querySelector(".tooltip")) {
          window.__tooltipTimes.shown = performance.now();
          observer.disconnect();
        }
      }).observe(row, { childList: true });
    """, row)
    hover(driver, row)
    tooltip = wait_until(lambda: row.find_elements("css selector", ".tooltip"),
                         message="the tooltip")[0]
    first_line, modified = driver.execute_script(
        "const label = arguments[0], line = label.querySelector('.tooltip-modified');"
        "return [label.firstChild.data, line && line.textContent]", tooltip)
    assert first_line == f"{page.tree / name}, type: {file_type}"
    # Then, on a line of its own, when it was modified, to the second; a dangling link's
    # target has no time to give.
    if name == "dangling":
        assert modified is None
    else:
        assert modified is not None and modified.startswith("Modified ")
    times = driver.execute_script("return window.__tooltipTimes")
    assert times["shown"] - times["entered"] >= 450  # after a short rest, as native tooltips
    # The label hangs below its row, clear of the row's name, from where its content starts.
    label, line = rectangle(driver, tooltip), rectangle(driver, row)
    assert label["top"] >= line["bottom"] and label["left"] >= line["left"]
    if name == "notes.txt":
        page.screenshot("listing-with-tooltip.png")

    hover(driver, driver.find_element("css selector", ".dotfile-toggle"))
    wait_until(lambda: not row.find_elements("css selector", ".tooltip"),
               message="the tooltip hidden")


def test_an_unknown_entry_only_logs_that_it_cannot_be_opened(page):
    driver = page.driver
    if path_bar(driver) != bar_items(components(page.tree)):
        go_to(driver, page.tree)
    launches, logged = page.launches(), len(console_lines(driver))
    click_row(driver, "pipe")
    wait_until(lambda: console_lines(driver)[logged:], message="a console line")
    next_frames(driver)
    assert console_lines(driver)[logged:] == ["Unknown file, cannot open"]
    assert page.launches() == launches
    assert path_bar(driver) == bar_items(components(page.tree))


def test_a_link_to_nothing_names_its_missing_target_and_launches_nothing(page):
    driver = page.driver
    if path_bar(driver) != bar_items(components(page.tree)):
        go_to(driver, page.tree)
    launches = page.launches()
    click_row(driver, "dangling")
    expected = f"dangling is a link to {page.tree / 'missing'}, which does not exist"
    wait_until(lambda: status_text(driver) == expected, message=f'"{expected}"')
    assert page.launches() == launches
    assert path_bar(driver) == bar_items(components(page.tree))


def test_the_toggle_hides_and_shows_dot_files(page):
    driver = page.driver
    go_to(driver, page.tree)
    toggle = driver.find_element("css selector", ".dotfile-toggle")
    records = page.listing(page.tree)["file_data"]
    everything = name_order(records, dot_files=True)
    without_dots = name_order(records)
    assert {".hidden", ".config"} <= set(everything)

    assert toggle.text == "show dotfiles"
    assert drawn_rows(driver)["rows"] == without_dots
    toggle.click()
    wait_until(lambda: toggle.text == "hide dotfiles", message="the label hide dotfiles")
    assert drawn_rows(driver)["rows"] == everything
    toggle.click()
    wait_until(lambda: toggle.text == "show dotfiles", message="the label show dotfiles")
    assert drawn_rows(driver)["rows"] == without_dots


def test_a_100000_entry_folder_scrolls_to_its_last_entry(page):
    driver = page.driver
    go_to(driver, page.tree)
    records = page.listing(page.tree / "many")["file_data"]
    assert len(records) == MANY
    entries = [{"name": name} for name in name_order(records)]
    first, last = entries[0]["name"], entries[-1]["name"]

    click_row(driver, "many")
    wait_for_bar(driver, bar_items(components(page.tree / "many")))
    rows = wait_until(lambda: (rows := drawn_rows(driver)["rows"]) and rows[0] == first and rows,
                      message="the first rows")
    assert rows == [entry["name"] for entry in entries[: len(rows)]]
    assert len(rows) < 200  # only the rows near the viewport are in the document

    # The End key takes the page to the bottom, however long it is.
    ActionChains(driver).send_keys(Keys.END).perform()
    row = wait_until(lambda: driver.execute_script(
        "const rows = document.querySelectorAll('.file-wrapper > button');"
        "const row = rows[rows.length - 1];"
        "return row.querySelector('.entry-name').textContent === arguments[0] && scrollY > 0"
        " ? row : null", last),
        message="the last row drawn")
    next_frames(driver)
    drawn = drawn_rows(driver)["rows"]
    assert drawn == [entry["name"] for entry in entries[MANY - len(drawn):]]
    assert len(drawn) < 200
    # The last row is on screen, above the path bar rather than behind it.
    box = rectangle(driver, row)
    assert 0 <= box["top"] and box["bottom"] <= driver.execute_script("return innerHeight")
    assert driver.execute_script(
        "const [row, box] = arguments;"
        "return row.contains(document.elementFromPoint(box.left + 20, (box.top + box.bottom) / 2))",
        row, box)
    bar = rectangle(driver, driver.find_element("css selector", ".breadcrumb-wrapper"))
    assert bar["bottom"] == driver.execute_script("return innerHeight")
    assert box["bottom"] <= bar["top"] + 1
    page.screenshot("last-of-100000-entries.png")
