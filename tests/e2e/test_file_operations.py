"""Changing files from the list with real keys and clicks: selecting with Ctrl and Shift, a
rename with F2, Delete then Undo, copy and paste through the desktop's clipboard with a
conflict answered Keep both, the clipboard in the formats other file managers use, a job's
progress in the status line, a row dragged onto a folder row, and files dragged in from another
program."""

import select
import shutil
import subprocess
from pathlib import Path

from conftest import wait_until
from desktop_helpers import (
    SCREENSHOTS,
    capture_screen,
    click_element,
    focus_files_window,
    geometry,
    needs_xdotool,
    press,
    settle_input,
    type_text,
    window_named,
)
from page_helpers import (
    drawn_rows,
    go_to,
    is_folder_summary,
    scroll_to_row,
    status_text,
    wait_for_folder,
)

pytestmark = needs_xdotool


SELECTED = """
return [...document.querySelectorAll('.file-wrapper > button[data-index][aria-selected="true"]')]
  .map((row) => row.getAttribute("aria-label"));
"""

DIALOG = """
const dialog = document.querySelector('[role="alertdialog"]');
return dialog && [dialog.querySelector('.dialog-title').textContent,
  [...dialog.querySelectorAll('button')].map((button) => button.textContent),
  document.activeElement.textContent];
"""


def screenshot(name):
    SCREENSHOTS.mkdir(parents=True, exist_ok=True)
    capture_screen(SCREENSHOTS / name)


def selected(driver):
    return driver.execute_script(SELECTED)


def dialog(driver):
    return driver.execute_script(DIALOG)


def click_with(driver, element, modifier):
    """Clicks `element` holding `modifier` ("ctrl", "shift") down, as a hand on the keyboard
    would."""
    focus_files_window()
    subprocess.run(["xdotool", "keydown", modifier], check=True)
    try:
        click_element(driver, element)
    finally:
        subprocess.run(["xdotool", "keyup", modifier], check=True)


def focus_row(driver, name):
    """Puts the focus on row `name` without opening it."""
    driver.execute_script("arguments[0].focus()", scroll_to_row(driver, name))


def clipboard(target):
    """The clipboard's `target` as the other program reads it, its bytes as UTF-8."""
    return subprocess.run(
        ["xclip", "-selection", "clipboard", "-t", target, "-o"],
        capture_output=True, timeout=10,
    ).stdout.decode()


def test_select_with_ctrl_and_shift_clicks(app):
    driver = app.driver
    go_to(driver, app.home)
    rows = drawn_rows(driver)["rows"]
    labels = [("folder " if name == "docs" else "file ") + name for name in rows]
    click_with(driver, scroll_to_row(driver, rows[-1]), "ctrl")
    wait_until(lambda: selected(driver) == labels[-1:], message="one row selected")
    click_with(driver, scroll_to_row(driver, rows[0]), "shift")
    wait_until(lambda: selected(driver) == labels, message="the range selected")
    assert status_text(driver).startswith("3 selected")
    click_with(driver, scroll_to_row(driver, rows[1]), "ctrl")
    wait_until(lambda: selected(driver) == [labels[0], labels[2]], message="a row toggled out")
    screenshot("selection.png")
    assert status_text(driver).startswith("2 selected")
    # Nothing was opened: the list still shows home.
    wait_for_folder(driver, app.home)
    press("Escape")
    wait_until(lambda: is_folder_summary(status_text(driver)), message="the selection cleared")
    # Ctrl+A on the list selects every row shown, not the search field's text.
    focus_row(driver, "docs")
    press("ctrl+a")
    wait_until(lambda: len(selected(driver)) == 3, message="every row selected")
    assert driver.execute_script("return document.activeElement.tagName") == "BUTTON"


def test_rename_with_f2_and_undo(app):
    driver = app.driver
    go_to(driver, app.home)
    focus_row(driver, "notes.txt")
    press("F2")
    field = wait_until(
        lambda: driver.execute_script("return document.querySelector('input.name-field')"),
        message="the name field",
    )
    assert driver.execute_script(
        "return [arguments[0].value, arguments[0].selectionStart, arguments[0].selectionEnd]",
        field,
    ) == ["notes.txt", 0, 5]
    type_text("letter")
    screenshot("inline-rename.png")
    press("Return")
    wait_until(lambda: (app.home / "letter.txt").exists(), message="the file renamed")
    assert (app.home / "letter.txt").read_text() == "notes\n"
    assert not (app.home / "notes.txt").exists()
    wait_until(lambda: scroll_to_row(driver, "letter.txt"), message="the row renamed")
    # A taken name is refused in the status line and the field stays open.
    press("F2")
    wait_until(lambda: driver.execute_script("return document.querySelector('input.name-field')"),
               message="the name field again")
    press("ctrl+a")
    type_text("report.md")
    press("Return")
    wait_until(lambda: status_text(driver).startswith(f"Cannot rename {app.home / 'letter.txt'}: "),
               message="the refusal")
    assert driver.execute_script("return document.activeElement.className") == "name-field"
    press("Escape")
    wait_until(lambda: driver.execute_script("return document.querySelector('input.name-field')")
               is None, message="the field closed")
    assert (app.home / "report.md").read_text() == "# report\n"
    # Ctrl+Z on the list undoes the rename.
    focus_row(driver, "letter.txt")
    press("ctrl+z")
    wait_until(lambda: (app.home / "notes.txt").exists(), message="the rename undone")
    assert not (app.home / "letter.txt").exists()


def test_new_folder_with_ctrl_shift_n(app):
    driver = app.driver
    go_to(driver, app.home)
    (app.home / "New folder").mkdir()
    wait_until(lambda: "New folder" in drawn_rows(driver)["rows"], message="the folder made elsewhere")
    focus_row(driver, "docs")
    press("ctrl+shift+n")
    field = wait_until(
        lambda: driver.execute_script("return document.querySelector('input.name-field')"),
        message="the name field",
    )
    assert field.get_attribute("value") == "New folder 2"
    press("Return")
    wait_until(lambda: (app.home / "New folder 2").is_dir(), message="the folder made")


def test_delete_then_undo_restores_the_file_with_its_content(app):
    driver = app.driver
    go_to(driver, app.home)
    focus_row(driver, "report.md")
    press("Delete")
    wait_until(lambda: not (app.home / "report.md").exists(), message="the file trashed")
    wait_until(lambda: status_text(driver) == "Moved 1 item to the trashUndo",
               message="the notice with Undo")
    infos = list(app.home.glob(".local/share/Trash/info/report*.trashinfo")) or list(
        Path("/").glob(f"tmp/.Trash-0/info/report*.trashinfo"))
    assert infos, "the trash holds report.md's .trashinfo"
    lines = infos[-1].read_text().splitlines()
    assert lines[0] == "[Trash Info]"
    assert lines[1] == f"Path={app.home / 'report.md'}"
    assert lines[2].startswith("DeletionDate=")
    focus_row(driver, "docs")
    press("ctrl+z")
    wait_until(lambda: (app.home / "report.md").exists(), message="the file restored")
    assert (app.home / "report.md").read_text() == "# report\n"


def test_delete_permanently_asks_first_with_cancel_the_default(app):
    driver = app.driver
    go_to(driver, app.home)
    focus_row(driver, "notes.txt")
    press("shift+Delete")
    asked = wait_until(lambda: dialog(driver), message="the question")
    assert asked == ["Delete 1 item permanently?", ["Cancel", "Delete"], "Cancel"]
    press("Return")
    wait_until(lambda: dialog(driver) is None, message="the question answered")
    settle_input(driver)
    assert (app.home / "notes.txt").exists()
    focus_row(driver, "notes.txt")
    press("shift+Delete")
    wait_until(lambda: dialog(driver), message="the question again")
    press("Tab", "Return")
    wait_until(lambda: not (app.home / "notes.txt").exists(), message="the file deleted")


def test_copy_and_paste_in_another_folder_with_a_conflict_kept_both(app):
    driver = app.driver
    (app.home / "docs" / "notes.txt").write_text("older\n")
    go_to(driver, app.home)
    focus_row(driver, "notes.txt")
    press("ctrl+c")
    address = (app.home / "notes.txt").as_uri()
    wait_until(lambda: clipboard("x-special/gnome-copied-files") == f"copy\n{address}",
               message="the files on the clipboard")
    assert clipboard("text/uri-list") == f"{address}\r\n"
    assert clipboard("UTF8_STRING") == str(app.home / "notes.txt")

    focus_row(driver, "docs")
    press("Return")
    wait_for_folder(driver, app.home / "docs")
    focus_row(driver, "notes-2.txt")
    press("ctrl+v")
    asked = wait_until(lambda: dialog(driver), message="the conflict question")
    assert asked[0] == f"A file named \u201cnotes.txt\u201d already exists in {app.home / 'docs'}."
    assert asked[1:] == [["Replace", "Skip", "Keep both"], "Skip"]
    screenshot("conflict-question.png")
    keep = driver.execute_script(
        "return document.querySelector('[role=\"alertdialog\"] button[data-choice=\"keep_both\"]')")
    click_element(driver, keep)
    kept = app.home / "docs" / "notes (2).txt"
    wait_until(kept.exists, message="the copy kept beside the older file")
    wait_until(lambda: kept.read_text() == "notes\n", message="the copy's content")
    assert (app.home / "docs" / "notes.txt").read_text() == "older\n"
    assert (app.home / "notes.txt").read_text() == "notes\n"
    wait_until(lambda: status_text(driver).startswith("Copied 1 item"), message="the job's end")


def test_a_uri_list_set_by_another_program_is_pasted(app):
    driver = app.driver
    source = app.home / "report.md"
    feeder = subprocess.Popen(
        ["xclip", "-selection", "clipboard", "-t", "text/uri-list", "-i"],
        stdin=subprocess.PIPE,
    )
    feeder.communicate(f"# dropped\r\n{source.as_uri()}\r\n".encode(), timeout=10)
    go_to(driver, app.home / "docs")
    focus_row(driver, "notes-2.txt")
    press("ctrl+v")
    wait_until((app.home / "docs" / "report.md").exists, message="the pasted copy")
    wait_until(lambda: (app.home / "docs" / "report.md").read_text() == "# report\n",
               message="the pasted copy's content")
    assert source.exists()


def test_a_jobs_progress_shows_with_cancel(app, workspace):
    driver = app.driver
    big = app.home / "big"
    big.mkdir()
    for index in range(40):
        with open(big / f"part-{index:02}.bin", "wb") as part:
            part.truncate(64 * 1024 * 1024)
    subprocess.run(
        ["xclip", "-selection", "clipboard", "-t", "text/uri-list", "-i"],
        input=f"{big.as_uri()}\r\n".encode(), check=True, timeout=10,
    )
    go_to(driver, app.home / "docs")
    focus_row(driver, "notes-2.txt")
    press("ctrl+v")
    wait_until(lambda: status_text(driver).startswith("Copying"), interval=0.01,
               message="the job's progress")
    screenshot("job-progress.png")
    text = status_text(driver)
    assert " of 40 items" in text or " of 41 items" in text, text
    assert text.endswith("Cancel")
    cancel = driver.execute_script("return document.querySelector('.status-action')")
    click_element(driver, cancel)
    wait_until(lambda: "cancelled" in status_text(driver) or status_text(driver).startswith("Copied"),
               message="the job's end")
    assert all((big / f"part-{index:02}.bin").stat().st_size == 64 * 1024 * 1024
               for index in range(40))
    shutil.rmtree(big)


def test_a_row_dragged_onto_a_folder_row_moves_into_it(app):
    """Pressed on a row, moved in steps onto the folder row and released: the file moves."""
    driver = app.driver
    go_to(driver, app.home)
    window = focus_files_window()
    _, _, _, height = geometry(window)
    top = height - driver.execute_script("return innerHeight")

    def centre(name):
        box = driver.execute_script(
            "const r = arguments[0].getClientRects()[0];"
            "return [r.left + r.width / 2, r.top + r.height / 2]", scroll_to_row(driver, name))
        return round(box[0]), round(top + box[1])

    (fx, fy), (tx, ty) = centre("report.md"), centre("docs")
    steps = [["mousemove", "--window", window, str(fx), str(fy)], ["mousedown", "1"]]
    for step in range(1, 11):
        steps.append(["mousemove", "--window", window, str(fx + (tx - fx) * step // 10),
                      str(fy + (ty - fy) * step // 10)])
        steps.append(["sleep", "0.05"])
    steps.append(["mouseup", "1"])
    for command in steps:
        subprocess.run(["xdotool", *command], check=True)
    wait_until((app.home / "docs" / "report.md").exists, message="the row moved into docs")
    assert (app.home / "docs" / "report.md").read_text() == "# report\n"
    assert not (app.home / "report.md").exists()


def drag_from_another_program(driver, paths, onto):
    """Drags `paths` from another program's window and drops them on the page's point `onto`
    (CSS pixels), moving the pointer in steps as a hand would."""
    source = subprocess.Popen(
        ["/usr/bin/python3", str(Path(__file__).with_name("drag_source.py")), "1100", "600",
         *map(str, paths)],
        stdout=subprocess.PIPE, text=True,
    )
    def line():
        ready, _, _ = select.select([source.stdout], [], [], 15)
        return source.stdout.readline().strip() if ready else "(nothing within 15 s)"

    try:
        assert line() == "ready"
        sx, sy, sw, sh = geometry(window_named("drag source"))
        window = focus_files_window()
        wx, wy, _, height = geometry(window)
        top = height - driver.execute_script("return innerHeight")
        (fx, fy), (tx, ty) = (sx + sw // 2, sy + sh // 2), (wx + onto[0], wy + top + onto[1])
        steps = [["mousemove", str(fx), str(fy)], ["mousedown", "1"]]
        for step in range(1, 21):
            steps.append(["mousemove", str(fx + (tx - fx) * step // 20),
                          str(fy + (ty - fy) * step // 20)])
            steps.append(["sleep", "0.05"])
        steps.append(["mouseup", "1"])
        for command in steps:
            subprocess.run(["xdotool", *command], check=True)
        # The window asks for the files after the drop: the source must still be there.
        assert line() == "ended"
    finally:
        source.kill()
        source.wait()


def test_files_dropped_by_another_program_are_copied_where_they_fall(app, workspace):
    driver = app.driver
    outside = workspace / "outside"
    outside.mkdir()
    (outside / "photo.jpg").write_bytes(b"\xff\xd8 not really a photo")
    (outside / "draft.txt").write_text("draft\n")
    go_to(driver, app.home)

    def centre(element):
        return driver.execute_script(
            "const r = arguments[0].getClientRects()[0];"
            "return [r.left + r.width / 2, r.top + r.height / 2]", element)

    drag_from_another_program(driver, [outside / "photo.jpg", outside / "draft.txt"],
                              centre(scroll_to_row(driver, "docs")))
    wait_until(lambda: (app.home / "docs" / "draft.txt").exists(), message="the drop on docs")
    wait_until(lambda: (app.home / "docs" / "draft.txt").read_text() == "draft\n",
               message="the copy's content")
    assert (app.home / "docs" / "photo.jpg").read_bytes() == b"\xff\xd8 not really a photo"
    assert sorted(path.name for path in outside.iterdir()) == ["draft.txt", "photo.jpg"]

    # Below the last row, the files go into the folder shown.
    rows = driver.execute_script(
        "const r = document.querySelector('.file-wrapper').getBoundingClientRect();"
        "return [r.left + 40, Math.min(r.bottom - 5, innerHeight - 60)]")
    drag_from_another_program(driver, [outside / "draft.txt"], rows)
    wait_until(lambda: (app.home / "draft.txt").exists(), message="the drop on the folder shown")
    assert (outside / "draft.txt").read_text() == "draft\n"
