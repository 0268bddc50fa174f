"""Paths the page cannot spell and paths longer than the system takes in one call, end to end.
A file named "clash\\xff.txt" lies beside one whose real name is "clash\\ufffd.txt", the text a
search shows for the first: each, opened by a real click on its search match or its listing row,
reaches the launcher as its own bytes. A folder 10,000 levels down (a path of over 20,000 bytes)
is listed and watched, and a folder that cannot be watched says so on standard error."""

import base64
import os
import stat
import subprocess
import tempfile
from pathlib import Path

import pytest

from conftest import BUILD, start_app, wait_until
from desktop_helpers import click_element, needs_xdotool, wait_out_double_click
from hardening_helpers import submit_search
from page_calls import run_in_page
from page_helpers import ROW_NAME, go_to, login_home, next_frames, wait_for_folder

pytestmark = needs_xdotool

# Records each argument it gets, NUL-terminated, so that any bytes come through.
FAKE_LAUNCHER = """#!/bin/sh
for argument in "$@"; do printf '%s\\0' "$argument"; done >> '{record}'
"""

ROWS_NAMED = ROW_NAME + """
const [wanted] = arguments;
return [...document.querySelectorAll(".file-wrapper > button[data-index]")]
  .filter((row) => name(row) === wanted);
"""

# Subscribes to "folder-changed" beside the page's own listener, keeping every path reported,
# and then watches `arguments[0]`; gives the watch's answer.
WATCH = """
if (!window.__changedPaths) {
  window.__changedPaths = [];
  await succeeded(listen("folder-changed", (event) => window.__changedPaths.push(event.payload.path)));
}
return call("watch_dir", { path: arguments[0] });
"""

REPAIRED = "clash\ufffd.txt"
LEVELS = 10_000


class Paths:
    def __init__(self, app, clash, deep, bottom, record):
        self.app, self.driver = app, app.driver
        self.clash, self.deep, self.bottom, self.record = clash, deep, bottom, record

    def launches(self):
        """Every argument the launcher got so far, as bytes."""
        if not self.record.exists():
            return []
        return self.record.read_bytes().split(b"\0")[:-1]

    def click_and_launch(self, row):
        before = len(self.launches())
        # The row may lie where the click that opened its folder was.
        wait_out_double_click()
        click_element(self.driver, row)
        wait_until(lambda: len(self.launches()) > before, message="the launcher")
        launched = self.launches()
        assert len(launched) == before + 1
        return launched[-1]


@pytest.fixture(scope="module")
def paths():
    workspace = Path(tempfile.mkdtemp(prefix="tarnwick-real-paths-"))
    home, bin_folder, record = workspace / "home", workspace / "bin", workspace / "launches"
    home.mkdir()
    bin_folder.mkdir()
    launcher = bin_folder / "xdg-open"
    launcher.write_text(FAKE_LAUNCHER.format(record=record))
    launcher.chmod(launcher.stat().st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
    clash = workspace / "clash"
    clash.mkdir()
    for name in [b"clash\xff.txt", REPAIRED.encode()]:
        open(os.fsencode(clash) + b"/" + name, "wb").close()
    descriptor = os.open(workspace, os.O_RDONLY | os.O_DIRECTORY)
    for _ in range(LEVELS):
        os.mkdir("d", dir_fd=descriptor)
        inner = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=descriptor)
        os.close(descriptor)
        descriptor = inner
    os.close(os.open("end.txt", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=descriptor))
    deep = str(workspace) + "/d" * LEVELS
    app = start_app(home, workspace / "output",
                    path=f"{bin_folder}:{os.environ.get('PATH', '/usr/bin:/bin')}")
    try:
        wait_for_folder(app.driver, login_home())
        yield Paths(app, clash, deep, descriptor, record)
    finally:
        app.shutdown()
        os.close(descriptor)
        # Too deep for shutil.rmtree's recursion.
        subprocess.run(["rm", "-rf", "--", str(workspace)], check=False)


def in_reading_order(folder):
    """The paths of `folder`'s entries, as bytes, in the order the system reads them, which is
    the order a search walks them."""
    return [os.fsencode(folder) + b"/" + name for name in os.listdir(os.fsencode(folder))]


def test_each_search_match_opens_its_own_file_not_the_one_that_shows_alike(paths):
    driver = paths.driver
    go_to(driver, paths.clash)
    submit_search(driver, "clash")
    rows = wait_until(lambda: (found := driver.execute_script(ROWS_NAMED, REPAIRED))
                      and len(found) == 2 and found, message="both matches")
    expected = in_reading_order(paths.clash)
    assert sorted(expected) == sorted([os.fsencode(paths.clash) + b"/clash\xff.txt",
                                       os.fsencode(paths.clash) + b"/" + REPAIRED.encode()])
    next_frames(driver)
    (BUILD / "screenshots").mkdir(parents=True, exist_ok=True)
    driver.save_screenshot(str(BUILD / "screenshots" / "real-paths-search.png"))
    for index, path in enumerate(expected):
        next_frames(driver)
        row = driver.execute_script(ROWS_NAMED, REPAIRED)[index]
        assert paths.click_and_launch(row) == path


def test_the_error_row_of_a_listing_opens_its_real_file(paths):
    driver = paths.driver
    real = os.fsencode(paths.clash) + b"/clash\xff.txt"
    outcome, listing = paths.app.invoke("open_dir", {"fullPath": str(paths.clash)})
    assert outcome == "resolved", listing
    records = {entry["name"]: entry for entry in listing["file_data"]}
    # The real path goes along with the four members every record has, and the row's details.
    error_row = records["ERROR"]
    assert set(error_row) == {"name", "full_path", "file_type", "is_dot_file", "full_path_bytes",
                              "size", "modified", "type"}
    four_and_path = ("name", "full_path", "file_type", "is_dot_file", "full_path_bytes")
    assert {key: error_row[key] for key in four_and_path} == {
        "name": "ERROR", "full_path": "ERROR", "file_type": "file", "is_dot_file": False,
        "full_path_bytes": base64.b64encode(real).decode()}
    # Examined by its real path: the file's own size and type, not a failed lookup's nulls.
    assert error_row["size"] == os.lstat(real).st_size
    assert error_row["type"]["mime"] == "text/plain"
    assert "full_path_bytes" not in records[REPAIRED]
    go_to(driver, paths.clash)
    [row] = driver.execute_script(ROWS_NAMED, "ERROR")
    next_frames(driver)
    driver.save_screenshot(str(BUILD / "screenshots" / "real-paths-listing.png"))
    assert row.get_attribute("aria-label") == "file ERROR"
    assert paths.click_and_launch(row) == real
    [alike] = driver.execute_script(ROWS_NAMED, REPAIRED)
    assert paths.click_and_launch(alike) == os.fsencode(paths.clash) + b"/" + REPAIRED.encode()


def test_a_folder_ten_thousand_levels_down_is_listed_and_watched(paths):
    app, deep = paths.app, paths.deep
    assert len(deep.encode()) > 20_000
    outcome, listing = app.invoke("open_dir", {"fullPath": deep})
    assert outcome == "resolved", listing
    assert listing["current_path"] == deep
    assert [(entry["name"], entry["full_path"], entry["file_type"])
            for entry in listing["file_data"]] == [("end.txt", deep + "/end.txt", "file")]

    # The watch is set on the window's thread before the answer, which is queued after it.
    assert run_in_page(app.driver, WATCH, deep) == ["resolved", None]
    os.close(os.open("new.txt", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=paths.bottom))
    wait_until(lambda: deep in app.driver.execute_script("return window.__changedPaths.slice()"),
               message="the change ten thousand levels down reported")
    assert "Cannot watch folder" not in app.stderr()

    gone = deep + "/gone"
    assert run_in_page(app.driver, WATCH, gone) == ["resolved", None]
    line = f"Cannot watch folder {gone}: No such file or directory (os error 2)"
    wait_until(lambda: line in app.stderr().splitlines(), message="the watch failure line")

