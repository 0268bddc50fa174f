"""The Trash as a place, with real clicks: a file thrown away by `gio trash` shows with where it
came from and goes back there with Restore, a Restore onto a taken path is refused and changes
nothing, and Empty Trash asks first, Cancel the default, then empties the trash."""

import hashlib
import os
import shutil
import subprocess
from pathlib import Path

import pytest

from conftest import make_home, wait_until
from desktop_helpers import (
    SCREENSHOTS,
    capture_screen,
    click_element,
    needs_xdotool,
    press,
    settle_input,
)
from page_helpers import drawn_rows, go_to, scroll_to_row, status_text, wait_for_folder

pytestmark = [
    needs_xdotool,
    pytest.mark.skipif(shutil.which("gio") is None, reason="gio (libglib2.0-bin) is not installed"),
]

ROW_CELLS = """
const row = arguments[0];
return [row.querySelector('.cell-type').textContent, row.querySelector('.cell-modified').textContent];
"""

DIALOG = """
const dialog = document.querySelector('[role="alertdialog"]');
return dialog && [dialog.querySelector('.dialog-title').textContent,
  [...dialog.querySelectorAll('button')].map((button) => button.textContent),
  document.activeElement.textContent];
"""

SIDEBAR_COUNT = """
return document.querySelector('.sidebar [data-place="trash"] .sidebar-count')?.textContent ?? null;
"""

MENU_ITEMS = """
return [...document.querySelectorAll('[role="menu"] [role="menuitem"]')].map((item) => item.textContent);
"""


def gio_trash(home, *paths):
    """Throws `paths` away as the desktop's own tool does, into the trash of `home`."""
    environment = {key: value for key, value in os.environ.items() if key != "XDG_DATA_HOME"}
    environment["HOME"] = str(home)
    subprocess.run(["gio", "trash", *map(str, paths)], check=True, env=environment, timeout=30)


def rows(driver):
    """The names of the list's rows drawn, and whether a ".." row is drawn too."""
    drawn = drawn_rows(driver)
    return drawn["rows"] if drawn["home"] is None else ["..", *drawn["rows"]]


def trash_items(home):
    files = home / ".local/share/Trash/files"
    return sorted(entry.name for entry in files.iterdir()) if files.is_dir() else []


def tree_hash(root, skipped=()):
    """One hash of every path and file content below `root` but those below `skipped`, links
    not followed."""
    digest = hashlib.sha256()
    for path in sorted(Path(root).rglob("*")):
        relative = path.relative_to(root)
        if any(relative.parts[: len(Path(skip).parts)] == Path(skip).parts for skip in skipped):
            continue
        digest.update(str(relative).encode())
        if path.is_file() and not path.is_symlink():
            digest.update(path.read_bytes())
    return digest.hexdigest()


def user_files_hash(home):
    """The hash of the user's files and of the trash, without the program's own caches and
    settings."""
    return tree_hash(home, (".cache", ".config", ".local")) + tree_hash(
        home / ".local/share/Trash")


def trash_shown(driver):
    return driver.execute_script(
        "return document.querySelector('.breadcrumb-item[aria-current]')?.textContent"
    ) == "Trash"


def open_trash(launch_app, home):
    app = launch_app(home=home, arguments=("--automation", "trash:///"))
    wait_until(lambda: trash_shown(app.driver), message="the Trash shown")
    return app


def choose_from_row_menu(driver, name, item):
    click_element(driver, scroll_to_row(driver, name), button=3)
    wait_until(lambda: item in driver.execute_script(MENU_ITEMS), message=f"the menu with {item}")
    menu_item = driver.execute_script(
        "return [...document.querySelectorAll('[role=\"menu\"] [role=\"menuitem\"]')]"
        ".find((each) => each.textContent === arguments[0])",
        item,
    )
    click_element(driver, menu_item)


def test_a_file_trashed_by_gio_shows_its_origin_and_restores_with_a_click(launch_app, workspace):
    home = make_home(workspace / "home")
    gio_trash(home, home / "notes.txt")
    app = launch_app(home=home)
    driver = app.driver
    go_to(driver, home)
    # The sidebar's Trash item opens the Trash and is marked while it is shown.
    trash_item = wait_until(
        lambda: driver.execute_script("return document.querySelector('.sidebar [data-place=\"trash\"]')"),
        message="the sidebar's Trash item",
    )
    click_element(driver, trash_item)
    wait_until(lambda: trash_shown(driver), message="the Trash shown")
    wait_until(
        lambda: driver.execute_script(
            "return document.querySelector('.sidebar [data-place=\"trash\"]')"
            ".getAttribute('aria-current')"
        ) not in (None, "false"),
        message="the Trash item marked",
    )
    wait_until(lambda: rows(driver) == ["notes.txt"], message="the trashed file listed")
    origin, deleted = driver.execute_script(ROW_CELLS, scroll_to_row(driver, "notes.txt"))
    assert origin == str(home / "notes.txt")
    assert deleted not in ("", "—")
    assert status_text(driver) == "1 item in the trash"
    headers = driver.execute_script(
        "return [...document.querySelectorAll('.column-header button')].map((b) => b.textContent)"
    )
    assert headers == ["Name", "Size", "Deleted", "Original location"]
    # A file trashed while the Trash is shown appears by itself.
    gio_trash(home, home / "report.md")
    wait_until(lambda: sorted(rows(driver)) == ["notes.txt", "report.md"],
               message="the second trashed file listed")
    settle_input(driver)
    SCREENSHOTS.mkdir(parents=True, exist_ok=True)
    capture_screen(SCREENSHOTS / "trash-place.png")

    choose_from_row_menu(driver, "notes.txt", "Restore")
    wait_until(lambda: (home / "notes.txt").exists(), message="the file restored")
    assert (home / "notes.txt").read_text() == "notes\n"
    assert not list((home / ".local/share/Trash/info").glob("notes.txt*.trashinfo"))
    wait_until(lambda: rows(driver) == ["report.md"], message="the Trash read again")
    # Back leaves the Trash as it leaves a folder.
    click_element(driver, driver.execute_script("return document.querySelector('.nav-back')"))
    wait_for_folder(driver, str(home))


def test_restore_onto_a_taken_path_is_refused_and_changes_nothing(launch_app, workspace):
    home = make_home(workspace / "home")
    gio_trash(home, home / "report.md")
    (home / "report.md").write_text("a new report\n")
    before = user_files_hash(home)
    app = open_trash(launch_app, home)
    driver = app.driver
    wait_until(lambda: rows(driver) == ["report.md"], message="the trashed file listed")
    choose_from_row_menu(driver, "report.md", "Restore")
    expected = f"Cannot restore {home / 'report.md'}: File exists (os error 17)"
    wait_until(lambda: status_text(driver) == expected, message="the refusal in the status line")
    assert (home / "report.md").read_text() == "a new report\n"
    assert trash_items(home) == ["report.md"]
    assert user_files_hash(home) == before


def test_empty_trash_asks_first_and_empties(launch_app, workspace):
    home = make_home(workspace / "home")
    gio_trash(home, home / "notes.txt", home / "docs")
    app = open_trash(launch_app, home)
    driver = app.driver
    wait_until(lambda: {"docs", "notes.txt"} <= set(rows(driver)), message="the trashed items listed")
    if sorted(rows(driver)) != ["docs", "notes.txt"]:
        # Empty Trash empties every trash of the user, those of other volumes too.
        pytest.skip("other trashes of this machine hold items, which Empty Trash would remove")
    wait_until(lambda: driver.execute_script(SIDEBAR_COUNT) == "2", message="the sidebar's count")
    button = driver.execute_script("return document.querySelector('button.empty-trash')")
    click_element(driver, button)
    asked = wait_until(lambda: driver.execute_script(DIALOG), message="the question")
    assert asked == ["Delete 2 items permanently?", ["Cancel", "Delete"], "Cancel"]
    press("Return")
    wait_until(lambda: driver.execute_script(DIALOG) is None, message="the question answered")
    settle_input(driver)
    assert trash_items(home) == ["docs", "notes.txt"]
    click_element(driver, button)
    wait_until(lambda: driver.execute_script(DIALOG), message="the question again")
    press("Tab", "Return")
    wait_until(lambda: trash_items(home) == [], message="the trash emptied")
    assert list((home / ".local/share/Trash/info").iterdir()) == []
    wait_until(lambda: status_text(driver) == "The trash is empty", message="the empty trash said")
    assert rows(driver) == []
    wait_until(lambda: driver.execute_script(SIDEBAR_COUNT) in (None, "0"),
               message="the sidebar's Trash count followed")
