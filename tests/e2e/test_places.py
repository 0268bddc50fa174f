"""The places sidebar with real clicks and keys: the places and the shown folder's mark, a
bookmark another program adds, Ctrl+D writing the shared bookmarks file, a bookmark renamed and
removed through its menu, F9 remembered across a restart, F6 and the arrows, and a mounted
volume shown as a device and unmounted from its menu."""

import os
import shutil
import subprocess
import uuid
from pathlib import Path

import pytest

from conftest import wait_until
from desktop_helpers import (
    SCREENSHOTS,
    capture_screen,
    click_element,
    needs_xdotool,
    press,
    settle_input,
    type_text,
)
from page_helpers import status_text, wait_for_folder

pytestmark = needs_xdotool

ITEMS = """
return [...document.querySelectorAll('.sidebar [data-place]')].map((item) => [
  item.dataset.place, item.querySelector('.sidebar-name')?.textContent ?? null,
  item.getAttribute('aria-current') !== null]);
"""

FOCUSED = """
const active = document.activeElement;
if (active && active.closest('.sidebar')) return ['sidebar', active.dataset.place,
  active.querySelector('.sidebar-name').textContent];
if (active && active.closest('.file-wrapper')) return ['list', active.getAttribute('aria-label')];
return ['elsewhere', active && active.tagName];
"""


def items(driver):
    """The sidebar's items: (data-place, name, marked) each; empty while it is hidden."""
    return [tuple(item) for item in driver.execute_script(ITEMS)]


FIND_ITEM = """
return [...document.querySelectorAll('.sidebar [data-place]')].find((item) =>
  item.querySelector('.sidebar-name')?.textContent === arguments[0]) ?? null;
"""


def item_named(driver, name, timeout=15):
    """The sidebar's item showing `name`, once there is one."""
    return wait_until(lambda: driver.execute_script(FIND_ITEM, name), timeout=timeout,
                      message=f"the sidebar item {name!r}")


def marked(driver):
    return [name for _, name, current in items(driver) if current]


def menu_item(driver, label):
    return wait_until(
        lambda: next(
            (button for button in driver.find_elements("css selector", ".place-menu button")
             if button.text == label),
            None,
        ),
        message=f"the menu item {label!r}",
    )


def focused(driver):
    return tuple(driver.execute_script(FOCUSED))


def bookmarks_file(home):
    return Path(home) / ".config" / "gtk-3.0" / "bookmarks"


def home_with_bookmarks(workspace, text):
    """A home folder with folders to bookmark, the user folders Documents and Music (Music
    missing, so not shown), and the bookmarks file holding `text`."""
    home = workspace / "home-places"
    (home / "docs").mkdir(parents=True)
    (home / "Documents").mkdir()
    (home / "work place").mkdir()
    (home / ".config" / "gtk-3.0").mkdir(parents=True)
    (home / ".config" / "user-dirs.dirs").write_text(
        'XDG_DOCUMENTS_DIR="$HOME/Documents"\nXDG_MUSIC_DIR="$HOME/Music"\n'
        'XDG_DESKTOP_DIR="$HOME"\n'
    )
    bookmarks_file(home).write_text(text)
    return home


def started(launch_app, home):
    app = launch_app(home=home)
    wait_until(lambda: app.driver.find_elements("css selector", '.sidebar [data-place="home"]'),
               message="the sidebar's places")
    return app


def test_places_a_bookmark_from_another_program_and_clicks(launch_app, workspace):
    home = home_with_bookmarks(workspace, "sftp://server/srv Server\n")
    app = started(launch_app, home)
    driver = app.driver
    places = items(driver)
    assert [place for place, _, _ in places] == ["home", "documents", "root", "trash"]
    assert [name for _, name, _ in places][1:] == ["Documents", "File System", "Trash"]

    # Another program appends a bookmark, as GTK's file chooser would.
    with open(bookmarks_file(home), "a") as bookmarks:
        bookmarks.write(f"file://{home}/work%20place Work Place\n")
    work = item_named(driver, "Work Place")
    click_element(driver, work)
    wait_for_folder(driver, home / "work place")
    wait_until(lambda: marked(driver) == ["Work Place"], message="the bookmark marked")

    click_element(driver, item_named(driver, "File System"))
    wait_for_folder(driver, "/")
    wait_until(lambda: marked(driver) == ["File System"], message="File System marked")
    click_element(driver, item_named(driver, "Documents"))
    wait_for_folder(driver, home / "Documents")
    wait_until(lambda: marked(driver) == ["Documents"], message="Documents marked")
    SCREENSHOTS.mkdir(parents=True, exist_ok=True)
    capture_screen(SCREENSHOTS / "sidebar.png")


def test_ctrl_d_bookmarks_the_shown_folder(launch_app, workspace):
    home = home_with_bookmarks(workspace, "sftp://server/srv Server\n")
    app = started(launch_app, home)
    driver = app.driver
    click_element(driver, item_named(driver, "Documents"))
    wait_for_folder(driver, home / "Documents")
    press("ctrl+d")
    wait_until(
        lambda: bookmarks_file(home).read_text()
        == f"sftp://server/srv Server\nfile://{home}/Documents\n",
        message="the bookmark written",
    )
    assert status_text(driver) == f"Bookmarked {home}/Documents"
    item_named(driver, "Documents")
    assert [place for place, _, _ in items(driver)].count("bookmark") == 1
    # Once more does nothing to the file.
    press("ctrl+d")
    wait_until(lambda: status_text(driver) == f"{home}/Documents is bookmarked already",
               message="the second Ctrl+D's status")
    assert bookmarks_file(home).read_text().count("Documents") == 1


def test_renames_and_removes_a_bookmark_through_its_menu(launch_app, workspace):
    home = home_with_bookmarks(workspace, f"file://{home_path(workspace)}/docs\nsmb://nas/x\n")
    app = started(launch_app, home)
    driver = app.driver
    click_element(driver, item_named(driver, "docs"), button=3)
    click_element(driver, menu_item(driver, "Rename"))
    field = wait_until(lambda: driver.find_elements("css selector", ".sidebar input.name-field"),
                       message="the name field")[0]
    wait_until(lambda: driver.execute_script("return document.activeElement") == field,
               message="the caret in the name field")
    type_text("Papers and more")
    press("Return")
    wait_until(
        lambda: bookmarks_file(home).read_text()
        == f"file://{home}/docs Papers and more\nsmb://nas/x\n",
        message="the renamed bookmark written",
    )
    click_element(driver, item_named(driver, "Papers and more"), button=3)
    click_element(driver, menu_item(driver, "Remove"))
    wait_until(lambda: bookmarks_file(home).read_text() == "smb://nas/x\n",
               message="the bookmark removed, the other line kept")
    wait_until(lambda: "bookmark" not in [place for place, _, _ in items(driver)],
               message="the bookmark gone from the sidebar")


def home_path(workspace):
    return workspace / "home-places"


def test_f9_hides_the_sidebar_and_a_restart_keeps_it_hidden(launch_app, workspace):
    home = home_with_bookmarks(workspace, "")
    app = started(launch_app, home)
    driver = app.driver
    press("F9")
    wait_until(lambda: items(driver) == [], message="the sidebar hidden")
    settle_input(driver)
    assert app.close_window() == 0

    again = launch_app(home=home)
    wait_until(lambda: again.driver.find_elements("css selector", ".file-wrapper"),
               message="the list")
    wait_for_folder(again.driver, again.driver.execute_script(
        "return document.querySelector('.file-wrapper').getAttribute('aria-label').slice(7)"))
    assert items(again.driver) == []
    press("F9")
    wait_until(lambda: items(again.driver) != [], message="the sidebar shown again")


def test_f6_and_the_arrows_walk_the_sidebar(launch_app, workspace):
    home = home_with_bookmarks(workspace, f"file://{home_path(workspace)}/docs Docs\n")
    app = started(launch_app, home)
    driver = app.driver
    item_named(driver, "Docs")
    wait_until(lambda: marked(driver) == ["Home"], message="Home marked")
    press("F6")
    wait_until(lambda: focused(driver) == ("sidebar", "home", "Home"), message="F6 to Home")
    press("Down")
    wait_until(lambda: focused(driver)[2] == "Documents", message="Down to Documents")
    press("End")
    wait_until(lambda: focused(driver)[2] == "Docs", message="End to the last item")
    # Up walks the items that can be opened (the Trash only where it can be shown).
    walked = driver.execute_script(
        "return [...document.querySelectorAll('.sidebar button[data-place]:not(:disabled)')]"
        ".map((item) => item.querySelector('.sidebar-name').textContent)")
    press("Up", "Up")
    wait_until(lambda: focused(driver)[2] == walked[-3], message="Up twice")
    press("Home")
    wait_until(lambda: focused(driver)[2] == "Home", message="Home to the first item")
    press("Down", "Down", "Return")
    wait_for_folder(driver, "/")
    # The folder opened takes the focus; F6 goes to the marked place and back.
    wait_until(lambda: focused(driver)[0] == "list", message="the list focused")
    press("F6")
    wait_until(lambda: focused(driver) == ("sidebar", "root", "File System"),
               message="F6 to the marked place")
    press("F6")
    wait_until(lambda: focused(driver)[0] == "list", message="F6 back to the list")


def test_a_mounted_volume_is_a_device_and_unmounts_from_its_menu(launch_app, workspace):
    if os.geteuid() != 0 or shutil.which("mount") is None:
        pytest.skip("mounting needs root")
    mount_point = Path("/media") / f"tarnwick-{uuid.uuid4().hex[:8]}"
    mount_point.mkdir(parents=True)
    # A RAM file system: GIO leaves tmpfs out as a system file system, but shows ramfs.
    mounted = subprocess.run(
        ["mount", "-t", "ramfs", "tarnwick-test", str(mount_point)],
        capture_output=True, text=True)
    if mounted.returncode != 0:
        mount_point.rmdir()
        pytest.skip(f"mounting was refused: {mounted.stderr.strip()}")
    try:
        home = home_with_bookmarks(workspace, "")
        app = started(launch_app, home)
        driver = app.driver
        device = item_named(driver, mount_point.name)
        assert device.get_attribute("data-place") == "volume"
        click_element(driver, device)
        wait_for_folder(driver, mount_point)
        click_element(driver, item_named(driver, mount_point.name), button=3)
        unmount = menu_item(driver, "Unmount")
        capture_screen(SCREENSHOTS / "sidebar-device-menu.png")
        click_element(driver, unmount)
        wait_until(lambda: mount_point.name not in [name for _, name, _ in items(driver)],
                   timeout=30, message="the device gone from the sidebar")
        assert not os.path.ismount(mount_point)
    finally:
        if os.path.ismount(mount_point):
            subprocess.run(["umount", str(mount_point)], check=False)
        mount_point.rmdir()
