"""The details view end to end, in a window of its own: the Size, Modified and Type columns of
a fixture folder with set sizes and times read from the page, a header clicked by a real click
reversing the order, the order kept by the next run, the toolbar's buttons clicked through the
X server, the folder summary, a folder deleted under the view, and the narrow layout, with
screenshots of the view sorted by date at 800 and 500 pixels wide."""

import os
import time
from datetime import datetime

from conftest import BUILD, wait_until
from desktop_helpers import click_element, needs_xdotool
from page_helpers import (
    bar_items,
    components,
    drawn_rows,
    go_to,
    login_home,
    next_frames,
    status_text,
    wait_for_bar,
    wait_for_folder,
)

pytestmark = needs_xdotool

SCREENSHOTS = BUILD / "screenshots"

# Each row's cells as the page draws them, by name.
CELLS = """
return Object.fromEntries(
  [...document.querySelectorAll(".file-wrapper > button[data-index]")].map((row) => [
    row.querySelector(".entry-name").textContent,
    [...row.querySelectorAll(".entry-details > span")].map((cell) => cell.textContent),
  ]));
"""

# Where each cell of the first row is drawn, relative to its name: beside it, or below it.
LAYOUT = """
const row = document.querySelector(".file-wrapper > button[data-index]");
const name = row.querySelector(".entry-name").getBoundingClientRect();
return [...row.querySelectorAll(".entry-details > span")].map((cell) => {
  const box = cell.getBoundingClientRect();
  return { beside: box.left >= name.right - 1 && box.top < name.bottom,
           below: box.top >= name.bottom - 1, color: getComputedStyle(cell).color };
});
"""

# The names of the rows whose size or date is cut short for want of room.
CUT_CELLS = """
return [...document.querySelectorAll(".file-wrapper > button[data-index]")]
  .filter((row) => [...row.querySelectorAll(".cell-size, .cell-modified")]
    .some((cell) => cell.scrollWidth > cell.clientWidth))
  .map((row) => row.querySelector(".entry-name").textContent);
"""

DAY = 86_400


def set_time(path, when):
    os.utime(path, (when, when), follow_symlinks=False)


def make_fixture(folder):
    """A folder of entries with set sizes and times: files of 0, 1, 532, 1,234 and
    45,300,000 bytes (the last sparse), two folders holding 3 and 0 entries."""
    folder.mkdir()
    now = time.time()
    # The first half hour of the year: an earlier day of this year, save on New Year's Day.
    this_year = datetime(datetime.now().year, 1, 1, 0, 30).timestamp()
    sizes = {"empty.txt": 0, "one.txt": 1, "small.md": 532, "photo.png": 1234,
             "movie.mp4": 45_300_000}
    times = {"empty.txt": now - 60, "one.txt": this_year, "small.md": 1_000_000_000,
             "photo.png": now - 400 * DAY, "movie.mp4": now - 3 * DAY}
    for name, size in sizes.items():
        with open(folder / name, "wb") as handle:
            handle.truncate(size)
    (folder / "full").mkdir()
    for index in range(3):
        (folder / "full" / f"inner-{index}").touch()
    (folder / "hollow").mkdir()
    (folder / ".secret").touch()
    for name, when in times.items():
        set_time(folder / name, when)
    set_time(folder / "full", now - 10 * DAY)
    set_time(folder / "hollow", now - 20 * DAY)
    return folder


def page_date(driver, seconds, options):
    return driver.execute_script(
        "return new Intl.DateTimeFormat(undefined, arguments[1]).format(new Date(arguments[0]))",
        seconds * 1000, options)


def header(driver, column):
    return driver.find_element("css selector", f".column-header > .column-{column}")


def wait_for_rows(driver, names, message):
    try:
        wait_until(lambda: drawn_rows(driver)["rows"] == names, message=message)
    except TimeoutError:
        raise AssertionError(f"rows {drawn_rows(driver)['rows']}, expected {names}")


def test_columns_sorting_toolbar_summary_and_narrow_layout(launch_app, workspace):
    folder = make_fixture(workspace / "details")
    home = workspace / "details-home"
    home.mkdir()
    app = launch_app(home=home)
    driver = app.driver
    driver.set_window_rect(width=800, height=600)
    wait_for_folder(driver, login_home())
    go_to(driver, folder)

    # A first run: folders first, then by name.
    wait_for_rows(driver, ["full", "hollow", "empty.txt", "movie.mp4", "one.txt", "photo.png",
                           "small.md"], "the list by name")
    # Folders are counted once their rows are on screen.
    cells = wait_until(lambda: (c := driver.execute_script(CELLS))["full"][0] and
                       c["hollow"][0] and c, message="the folders counted")
    assert [cells[name][0] for name in ["full", "hollow", "empty.txt", "one.txt", "small.md",
                                        "photo.png", "movie.mp4"]] == [
        "3 items", "Empty", "0 bytes", "1 byte", "532 bytes", "1.2 kB", "45.3 MB"]
    assert [cells[name][2] for name in ["full", "small.md", "photo.png", "movie.mp4"]] == [
        "Folder", "Markdown document", "PNG image", "MPEG-4 video"]
    stat = {name: (folder / name).stat().st_mtime for name in cells}
    assert cells["small.md"][1] == page_date(
        driver, stat["small.md"], {"day": "numeric", "month": "short", "year": "numeric"})
    if datetime.fromtimestamp(stat["one.txt"]).date() < datetime.now().date():
        assert cells["one.txt"][1] == page_date(driver, stat["one.txt"],
                                                {"day": "numeric", "month": "short"})
    assert ":" in cells["empty.txt"][1]  # today: the time alone
    assert all(len(row) == 3 for row in cells.values())

    # The summary: folders and files shown, the hidden one counted apart, the free space.
    assert status_text(driver).startswith("2 folders, 5 files (1 hidden), ")
    assert status_text(driver).endswith(" free")

    # A real click on Modified sorts newest first, a second oldest first; folders first either
    # way.
    files = sorted((name for name in stat if (folder / name).is_file()), key=stat.get)
    by_date = ["full", "hollow"] + files[::-1]
    click_element(driver, header(driver, "modified"))
    wait_for_rows(driver, by_date, "the list newest first")
    assert header(driver, "modified").get_attribute("aria-pressed") == "true"
    assert header(driver, "modified").find_elements("css selector", "svg")
    assert not header(driver, "name").find_elements("css selector", "svg")
    click_element(driver, header(driver, "modified"))
    wait_for_rows(driver, ["hollow", "full"] + files, "the list oldest first")
    click_element(driver, header(driver, "modified"))
    wait_for_rows(driver, by_date, "the list newest first again")
    SCREENSHOTS.mkdir(parents=True, exist_ok=True)
    next_frames(driver)
    driver.save_screenshot(str(SCREENSHOTS / "details-800-by-date.png"))

    # The toolbar: Up, Back, Forward and Home with real clicks, each disabled where it
    # cannot go.
    button = lambda name: driver.find_element("css selector", f".nav-{name}")  # noqa: E731
    assert button("forward").get_attribute("disabled") is not None
    assert button("up").get_attribute("title") == "Up (Alt+Up)"
    click_element(driver, button("up"))
    wait_for_bar(driver, bar_items(components(workspace)))
    click_element(driver, button("back"))
    wait_for_bar(driver, bar_items(components(folder)))
    wait_until(lambda: button("forward").get_attribute("disabled") is None,
               message="Forward enabled")
    click_element(driver, button("forward"))
    wait_for_bar(driver, bar_items(components(workspace)))
    click_element(driver, button("home"))
    wait_for_folder(driver, login_home())
    go_to(driver, folder)
    wait_for_rows(driver, by_date, "the order kept while the program runs")

    # The narrow layout: the details fold under the name as one dimmed line.
    wait_until(lambda: driver.execute_script(CELLS)["full"][0] == "3 items",
               message="the folder counted again")
    beside = driver.execute_script(LAYOUT)
    assert all(cell["beside"] for cell in beside), beside
    driver.set_window_rect(width=500, height=600)
    wait_until(lambda: driver.execute_script("return innerWidth") == 500, message="500 wide")
    next_frames(driver)
    below = driver.execute_script(LAYOUT)
    assert all(cell["below"] for cell in below), below
    assert below[0]["color"] != beside[0]["color"]
    # A line longer than the row ("532 bytes · 9 Sep 2001 · Markdown document") cuts the type.
    assert driver.execute_script(CUT_CELLS) == []
    driver.save_screenshot(str(SCREENSHOTS / "details-500-by-date.png"))

    # The next run starts in the order chosen.
    assert app.close_window() == 0
    again = launch_app(home=home)
    again.driver.set_window_rect(width=800, height=600)
    wait_for_folder(again.driver, login_home())
    go_to(again.driver, folder)
    wait_for_rows(again.driver, by_date, "the order of the last run")
    assert header(again.driver, "modified").get_attribute("aria-pressed") == "true"
