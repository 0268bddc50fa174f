"""Open With, Open in Terminal and Properties with real clicks and keys: a test application
registered for text/plain in a private data folder started with the file, a fake terminal
started in the folder (and the message where none is installed), a folder's exact total, and
a permission change that lands on disk."""

import os
import shutil
import stat
import pytest

from conftest import wait_until
from desktop_helpers import (
    SCREENSHOTS,
    capture_screen,
    click_element,
    click_page,
    needs_xdotool,
    press,
    settle_input,
)
from page_helpers import go_to, scroll_to_row, status_text

pytestmark = needs_xdotool

APPLICATION_ID = "tarnwick-test-viewer.desktop"

MENU_ITEMS = """
const menu = document.querySelector('.row-menu');
return menu && [...menu.querySelectorAll('button')].map((button) => button.textContent);
"""

FIELD = """
const value = document.querySelector(`[data-field="${arguments[0]}"]`);
return value && value.textContent;
"""


def menu_button(driver, label):
    return driver.execute_script(
        "return [...document.querySelectorAll('.row-menu button')]"
        ".find((button) => button.textContent === arguments[0]) || null",
        label,
    )


def open_row_menu(driver, name):
    click_element(driver, scroll_to_row(driver, name), button=3)
    return wait_until(lambda: driver.execute_script(MENU_ITEMS), message="the row menu")


def choose(driver, label):
    button = wait_until(lambda: menu_button(driver, label), message=f"the item {label}")
    click_element(driver, button)


def field(driver, name):
    return driver.execute_script(FIELD, name)


def executable(path, text):
    path.write_text(text)
    path.chmod(0o755)
    return path


def registered_viewer(workspace):
    """A data folder whose application, registered (and made the default) for text/plain,
    writes the path it is started with to a file; (environment, record file)."""
    record = workspace / "viewer-record.txt"
    script = executable(
        workspace / "viewer.sh", f'#!/bin/sh\nprintf "%s" "$1" > "{record}.part"\n'
        f'mv "{record}.part" "{record}"\n')
    data = workspace / "data"
    (data / "applications").mkdir(parents=True)
    (data / "applications" / APPLICATION_ID).write_text(
        "[Desktop Entry]\nType=Application\nName=Tarnwick Test Viewer\n"
        f"Exec={script} %f\nMimeType=text/plain;\nTerminal=false\n")
    config = workspace / "config"
    config.mkdir()
    (config / "mimeapps.list").write_text(f"[Default Applications]\ntext/plain={APPLICATION_ID}\n")
    return {"XDG_DATA_HOME": str(data), "XDG_CONFIG_HOME": str(config)}, record


def screenshot(name):
    SCREENSHOTS.mkdir(parents=True, exist_ok=True)
    capture_screen(SCREENSHOTS / name)


def test_open_with_lists_the_registered_application_and_launches_it(launch_app, workspace):
    environment, record = registered_viewer(workspace)
    app = launch_app(environment=environment)
    driver = app.driver
    go_to(driver, app.home)
    items = open_row_menu(driver, "notes.txt")
    assert items[:2] == ["Open", "Open With ▸"]
    assert items[-1] == "Properties"
    choose(driver, "Open With ▸")
    offered = wait_until(
        lambda: (lambda now: now if "Other Application…" in now and "Loading…" not in
                 driver.execute_script("return document.querySelector('.row-menu').textContent")
                 else None)(driver.execute_script(MENU_ITEMS)),
        message="the applications listed")
    assert "Tarnwick Test Viewer (default)" in offered, status_text(driver)
    assert offered.index("Tarnwick Test Viewer (default)") == offered.index("Open With ▸") + 1
    screenshot("open-with.png")
    choose(driver, "Tarnwick Test Viewer (default)")
    wait_until(record.exists, message="the application started")
    assert record.read_text() == str(app.home / "notes.txt")


def test_an_application_not_listed_for_the_type_is_refused(app):
    outcome = app.invoke("open_with", {"path": str(app.home / "notes.txt"),
                                       "application": "no-such-application.desktop"})
    assert list(outcome) == ["rejected", "invalid args `application` for command `open_with`: "
                       "no-such-application.desktop is not an application for text/plain"]


def test_open_in_terminal_starts_the_terminal_in_the_folder(launch_app, workspace):
    tools = workspace / "bin"
    tools.mkdir()
    record = workspace / "terminal-record.txt"
    executable(tools / "x-terminal-emulator",
               f'#!/bin/sh\npwd > "{record}.part"\necho "$#" >> "{record}.part"\n'
               f'mv "{record}.part" "{record}"\n')
    app = launch_app(path=f"{tools}:/usr/bin:/bin")
    driver = app.driver
    go_to(driver, app.home)
    open_row_menu(driver, "docs")
    choose(driver, "Open in Terminal")
    wait_until(record.exists, message="the terminal started")
    assert record.read_text().splitlines() == [str(app.home / "docs"), "0"]
    record.unlink()
    # The list's own menu opens the shown folder's.
    below_rows = driver.execute_script(
        "const rows = document.querySelectorAll('.file-wrapper > button');"
        "return rows[rows.length - 1].getBoundingClientRect().bottom + 30")
    click_page(driver, 200, below_rows, button=3)
    wait_until(lambda: driver.execute_script(MENU_ITEMS), message="the list's menu")
    choose(driver, "Open in Terminal")
    wait_until(record.exists, message="the terminal started in the shown folder")
    assert record.read_text().splitlines()[0] == str(app.home)


def test_open_in_terminal_says_so_when_none_is_installed(launch_app, workspace):
    if shutil.which("x-terminal-emulator", path="/usr/bin:/bin"):
        pytest.skip("this computer has a terminal installed")
    app = launch_app(path="/usr/bin:/bin")
    driver = app.driver
    go_to(driver, app.home)
    open_row_menu(driver, "docs")
    choose(driver, "Open in Terminal")
    wait_until(lambda: "No terminal program is installed" in status_text(driver),
               message="the message")
    assert status_text(driver) == (
        f"Cannot open a terminal in {app.home / 'docs'}: "
        "No terminal program is installed: x-terminal-emulator was not found")


def make_measured_folder(home):
    """measured/: 3 folders and 12 files of 1,000 + i bytes each, 12,066 bytes in all,
    and a link to a big file outside, which counts as an item (16 in all) and is never
    measured."""
    folder = home / "measured"
    for index in range(12):
        sub = folder / f"part{index % 3}"
        sub.mkdir(parents=True, exist_ok=True)
        (sub / f"file{index}.bin").write_bytes(b"x" * (1000 + index))
    (home / "big.bin").write_bytes(b"y" * 500000)
    (folder / "link").symlink_to(home / "big.bin")
    return folder


def test_properties_of_a_folder_counts_the_fixture_exactly(app):
    make_measured_folder(app.home)
    driver = app.driver
    go_to(driver, app.home)
    open_row_menu(driver, "measured")
    choose(driver, "Properties")
    wait_until(lambda: field(driver, "size") == "12,066 bytes (12.1 kB) in 16 items",
               message="the folder's total")
    assert field(driver, "name") == "measured"
    assert field(driver, "location") == str(app.home)
    assert field(driver, "type").endswith("(inode/directory)")
    press("Escape")
    wait_until(lambda: field(driver, "name") is None, message="the dialog closed")


def test_alt_enter_shows_a_files_properties_and_a_click_changes_a_permission(app):
    target = app.home / "notes.txt"
    target.chmod(0o644)
    driver = app.driver
    go_to(driver, app.home)
    driver.execute_script("arguments[0].focus()", scroll_to_row(driver, "notes.txt"))
    press("alt+Return")
    wait_until(lambda: field(driver, "name") == "notes.txt", message="the file's properties")
    assert field(driver, "size") == "6 bytes"
    assert field(driver, "type").endswith("(text/plain)")
    assert field(driver, "owner") == "root"
    assert ":" in field(driver, "modified")
    screenshot("properties.png")
    box = driver.execute_script(
        "return document.querySelector('[data-permission=\"group-write\"]')")
    assert not box.is_selected()
    click_element(driver, box)
    wait_until(lambda: stat.S_IMODE(os.lstat(target).st_mode) == 0o664,
               message="the mode on disk")
    wait_until(lambda: driver.execute_script(
        "return document.querySelector('[data-permission=\"group-write\"]').checked"),
        message="the dialog showing the disk's mode")
    settle_input(driver)
    choose_close = driver.execute_script(
        "return [...document.querySelectorAll('.dialog button')]"
        ".find((button) => button.textContent === 'Close')")
    click_element(driver, choose_close)
    wait_until(lambda: field(driver, "name") is None, message="the dialog closed")
