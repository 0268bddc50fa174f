"""Takes the screenshot that the AppStream data shows (docs/screenshot.png): the window, 800 by
600, on a lived-in folder sorted by date, newest first, with the places sidebar beside it.

  xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/python3 scripts/take-screenshot.py \
      [OUTPUT.png] [FOLDER]

FOLDER (default: a new temporary folder) is filled with the sample files first; it must not
exist yet, or hold an earlier run's sample files, which are replaced. Its path is what the path
bar shows, so "/home/ann" reads best where it may be made. Needs the built program (make),
xdotool and a display.
"""

import os
import shutil
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from conftest import start_app, wait_until  # noqa: E402
from desktop_helpers import capture_screen, click_element, geometry, window_named  # noqa: E402
from page_helpers import next_frames, wait_for_folder  # noqa: E402

DAY = 86_400
# The hidden file that marks a folder as this script's own.
MARK = ".sample-folder"
MB = 1_000_000

# Name, size in bytes, age in days (fractions for today), as a home folder might hold them.
FILES = [
    ("todo.md", 1_812, 0.02),
    ("build.sh", 912, 23),
    ("report.pdf", int(2.4 * MB), 24),
    ("notes.txt", 532, 27),
    ("budget.ods", 48_200, 42),
    ("backup.tar.gz", 734 * MB, 81),
    ("holiday.jpg", int(3.9 * MB), 221),
    ("talk.odp", int(1.3 * MB), 420),
    ("song.ogg", int(5.6 * MB), 721),
]
FOLDERS = [
    ("Downloads", 7, 0.05),
    ("Documents", 1, 24),
    ("Pictures", 7, 31),
    ("Projects", 4, 62),
    ("Music", 6, 321),
    ("Videos", 2, 5),
]


def set_age(path, days):
    when = time.time() - days * DAY
    os.utime(path, (when, when), follow_symlinks=False)


def make_folder(folder):
    """Fills `folder` with the sample files (sparse, so that they take no room) and folders."""
    if folder.exists():
        if not (folder / MARK).exists():
            sys.exit(f"{folder} exists and holds no sample files of an earlier run: not touched")
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    for name, count, days in FOLDERS:
        (folder / name).mkdir()
        for index in range(count):
            (folder / name / f"item-{index}").touch()
        set_age(folder / name, days)
    for name, size, days in FILES:
        with open(folder / name, "wb") as handle:
            handle.truncate(size)
        set_age(folder / name, days)
    (folder / "report link.pdf").symlink_to("report.pdf")
    (folder / MARK).touch()


def user_home(workspace, folder):
    """A home for the program whose user folders and bookmarks are the sample folder's."""
    home = workspace / "home"
    config = home / ".config"
    (config / "gtk-3.0").mkdir(parents=True)
    names = {"DOCUMENTS": "Documents", "DOWNLOAD": "Downloads", "MUSIC": "Music",
             "PICTURES": "Pictures", "VIDEOS": "Videos"}
    (config / "user-dirs.dirs").write_text(
        "".join(f'XDG_{key}_DIR="{folder / name}"\n' for key, name in names.items()))
    (config / "gtk-3.0" / "bookmarks").write_text(f"file://{folder / 'Projects'}\n")
    return home


def main(output, folder):
    workspace = Path(tempfile.mkdtemp(prefix="tarnwick-screenshot-"))
    try:
        folder = Path(folder) if folder else workspace / "ann"
        make_folder(folder)
        app = start_app(user_home(workspace, folder), workspace / "output",
                        arguments=("--automation", str(folder)))
        try:
            driver = app.driver
            driver.set_window_rect(width=800, height=600)
            wait_for_folder(driver, str(folder))
            # Newest first: the first click on a date column sorts that way.
            click_element(driver, driver.find_element(
                "css selector", ".column-header > .column-modified"))
            wait_until(lambda: driver.execute_script(
                "return localStorage.getItem('tarnwick.order')") == "modified-descending",
                message="the list newest first")
            wait_until(lambda: driver.execute_script(
                "return [...document.querySelectorAll('.cell-size')].every((c) => c.textContent)"),
                message="the folders counted")
            driver.execute_script("document.activeElement.blur()")
            next_frames(driver)
            x, y, width, height = geometry(window_named("files"))
            screen = capture_screen(workspace / "screen.png")
            screen.new_subpixbuf(x, y, width, height).savev(str(output), "png", [], [])
        finally:
            app.shutdown()
    finally:
        shutil.rmtree(workspace, ignore_errors=True)
    print(f"wrote {output}")


if __name__ == "__main__":
    if len(sys.argv) > 3:
        sys.exit(__doc__)
    main(Path(sys.argv[1] if len(sys.argv) > 1 else "docs/screenshot.png"),
         sys.argv[2] if len(sys.argv) > 2 else None)
