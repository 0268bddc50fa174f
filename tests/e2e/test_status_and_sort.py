"""The status line and the order of the list end to end, each program in a window of its own: a
folder without permission, opened by a real click, says so in the status line for a few
seconds; a folder deleted under the view moves it up and says so; a first run sorts by name,
directory order is a choice that keeps search results in walk order, and the order chosen is
remembered across runs."""

import os
import shutil
import sqlite3
import tempfile
from contextlib import closing
from pathlib import Path

import pytest

from conftest import BUILD, wait_until
from hardening_helpers import SETPRIV, search, start_unprivileged_app
from page_helpers import (
    bar_items,
    is_folder_summary,
    components,
    console_lines,
    drawn_rows,
    go_to,
    login_home,
    next_frames,
    path_bar,
    record_console,
    scroll_to_row,
    shown_folder,
    status_text,
    wait_for_folder,
)
from desktop_helpers import click_element, needs_xdotool, press

pytestmark = needs_xdotool

SCREENSHOTS = BUILD / "screenshots"


def test_a_folder_without_permission_says_so_in_the_status_line():
    if os.geteuid() == 0 and not os.access(SETPRIV, os.X_OK):
        pytest.skip("setpriv (util-linux) is missing: no way to run the program unprivileged")
    workspace = Path(tempfile.mkdtemp(prefix="tarnwick-denied-"))
    try:
        os.chmod(workspace, 0o755)
        locked = workspace / "locked"
        locked.mkdir()
        (locked / "secret.txt").touch()
        os.chmod(locked, 0o700 if os.geteuid() == 0 else 0o000)
        if os.geteuid() == 0:
            os.chown(locked, 0, 0)
        (workspace / "open.txt").touch()
        app = start_unprivileged_app(workspace)
        try:
            driver = app.driver
            home = wait_until(lambda: status_text(driver) or shown_folder(driver),
                              message="the start listing or its failure")
            print(f"\nunprivileged start: {home!r}")
            go_to(driver, workspace)
            record_console(driver)
            row = scroll_to_row(driver, "locked")
            click_element(driver, row)
            expected = f"Cannot open folder {locked}: Permission denied (os error 13)"
            wait_until(lambda: status_text(driver) == expected, message="the failure shown")
            assert console_lines(driver) == [
                "Error reading directory Permission denied (os error 13)"]
            assert path_bar(driver) == bar_items(components(workspace))
            failure = driver.execute_script(
                "const line = document.querySelector('.status-line');"
                "const r = line.getBoundingClientRect();"
                "return [line.className, getComputedStyle(line).color, r.top >= 0, r.height]")
            assert failure[0] == "status-line failure" and failure[2] and failure[3] > 0
            SCREENSHOTS.mkdir(parents=True, exist_ok=True)
            next_frames(driver)
            driver.save_screenshot(str(SCREENSHOTS / "status-line-failure.png"))
            # Shown for a few seconds, then the folder's summary again.
            wait_until(lambda: is_folder_summary(status_text(driver)), timeout=15,
                       message="the line cleared")
        finally:
            app.shutdown()
    finally:
        os.chmod(workspace / "locked", 0o755)
        shutil.rmtree(workspace, ignore_errors=True)


def test_a_folder_deleted_after_it_was_shown_moves_the_view_up(launch_app, workspace):
    folder = workspace / "doomed" / "inner"
    folder.mkdir(parents=True)
    (folder / "inside.txt").touch()
    app = launch_app()
    driver = app.driver
    wait_for_folder(driver, login_home())
    go_to(driver, folder)
    shutil.rmtree(workspace / "doomed")
    # The folder's watch reads it again, finds it gone, and the view goes up to the nearest
    # folder that is there: its old rows do not stay.
    expected = f"{folder} no longer exists: showing {workspace}"
    wait_until(lambda: status_text(driver) == expected, message="the move up told")
    assert shown_folder(driver) == str(workspace)
    assert path_bar(driver) == bar_items(components(workspace))
    assert "doomed" not in drawn_rows(driver)["rows"]
    SCREENSHOTS.mkdir(parents=True, exist_ok=True)
    next_frames(driver)
    driver.save_screenshot(str(SCREENSHOTS / "folder-gone.png"))
    # F5 reads the folder shown, which is there.
    record_console(driver)
    press("F5")
    wait_until(lambda: is_folder_summary(status_text(driver)) or
               status_text(driver) == expected, message="the folder read again")
    next_frames(driver)
    assert shown_folder(driver) == str(workspace)
    assert console_lines(driver) == []


def test_directory_order_is_a_choice_remembered_across_runs(launch_app, workspace):
    folder = workspace / "sortme"
    folder.mkdir()
    for name in ["Zebra.txt", "file10.txt", "apple.txt", "file2.txt", "Éclair.txt"]:
        (folder / name).touch()
    for name in ["src", "Docs"]:
        (folder / name).mkdir()
    home = workspace / "sort-home"
    home.mkdir()
    app = launch_app(home=home)
    driver = app.driver
    wait_for_folder(driver, login_home())
    go_to(driver, folder)
    listing = [entry["name"] for entry in app.invoke("open_dir",
                                                      {"fullPath": str(folder)})[1]["file_data"]]
    # A first run sorts by name, folders first.
    sorted_names = ["Docs", "src", "apple.txt", "Éclair.txt", "file2.txt", "file10.txt",
                    "Zebra.txt"]
    assert drawn_rows(driver)["rows"] == sorted_names
    toggle = driver.find_element("css selector", ".order-toggle")
    assert toggle.text == "directory order" and toggle.get_attribute("aria-pressed") == "false"
    click_element(driver, toggle)
    wait_until(lambda: drawn_rows(driver)["rows"] == listing, message="directory order")
    assert toggle.get_attribute("aria-pressed") == "true"
    assert not driver.find_elements("css selector", ".column-header svg")  # no arrow
    SCREENSHOTS.mkdir(parents=True, exist_ok=True)
    next_frames(driver)
    driver.save_screenshot(str(SCREENSHOTS / "directory-order.png"))

    # Search results keep the order the walk found them in.
    driver.find_element("css selector", "main form > input").send_keys("e")
    press("Return")
    wait_until(lambda: shown_folder(driver) is None and drawn_rows(driver)["rows"],
               message="the search results")
    walked = [entry["name"] for entry in run_search_order(app, folder, "e")]
    wait_until(lambda: status_text(driver) == f"{len(walked)} matches",
               message="the search's end in the status line")
    assert drawn_rows(driver)["rows"] == walked

    # The next run starts in directory order. The storage is written behind the page.
    wait_until(lambda: stored_order(home) == "directory", message="the order stored on disk")
    assert app.close_window() == 0
    again = launch_app(home=home)
    wait_for_folder(again.driver, login_home())
    assert again.driver.find_element(
        "css selector", ".order-toggle").get_attribute("aria-pressed") == "true"
    go_to(again.driver, folder)
    assert drawn_rows(again.driver)["rows"] == listing


def stored_order(home):
    """The order the page's storage holds on disk for a program run with `home`, or None."""
    database = (home / ".local" / "share" / "org.tarnwick.files" / "localstorage"
                / "tarnwick_localhost_0.localstorage")
    if not database.exists():
        return None
    try:
        with closing(sqlite3.connect(f"file:{database}?mode=ro", uri=True)) as connection:
            row = connection.execute(
                "SELECT value FROM ItemTable WHERE key = 'tarnwick.order'").fetchone()
    except sqlite3.Error:
        return None
    return None if row is None else bytes(row[0]).decode("utf-16-le")


def run_search_order(app, folder, query):
    """The matches of a search as the page asks for it (names, folded), in the order its final
    event lists them."""
    options = {"matchNames": True, "ignoreCase": True, "includeHidden": False}
    return search(app.driver, query, folder, options=options)["finalData"]
