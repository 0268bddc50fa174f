"""The window stays responsive while commands run, and the program ends cleanly: a listing is
answered and the window closes at once while the launcher waits for its program, a slow listing
overtaken by a fast one never replaces it, and an end signal in the middle of a search exits
with status 0 and whole lines on standard output."""

import os
import shutil
import signal
import stat
import time

import pytest

from conftest import BUILD, start_app, wait_until
from desktop_helpers import click_element, needs_xdotool, press
from hardening_helpers import scratch_folder, stdout_size, submit_search, walk_order
from page_helpers import (
    bar_items,
    components,
    drawn_rows,
    go_to,
    login_home,
    next_frames,
    path_bar,
    scroll_to_row,
    wait_for_bar,
    wait_for_folder,
)

SCREENSHOTS = BUILD / "screenshots"

# Stands in for a launcher that waits for the program it starts: it notes its process id, then
# sleeps far longer than any step of the tests below.
SLEEPING_LAUNCHER = """#!/bin/sh
echo $$ > '{pid_file}'
exec sleep 600
"""

# Every link the slow folder holds leads through a chain of 39 links, each target some 4,000
# bytes of "./" pieces, so classifying one costs the system about 2 ms, and a listing of the
# folder (which classifies every link) seconds. Nothing but the file system is involved.
CHAIN_LINKS = 39
PIECES = "./" * 2000


def make_slow_folder(folder, entries):
    """A folder of `entries` links ("entry-00000" on) whose listing takes seconds."""
    folder.mkdir(parents=True)
    for index in range(CHAIN_LINKS):
        following = f"chain-{index + 1:02}" if index + 1 < CHAIN_LINKS else "end"
        os.symlink(PIECES + following, folder / f"chain-{index:02}")
    (folder / "end").touch()
    for index in range(entries):
        os.symlink("chain-00", folder / f"entry-{index:05}")


def make_launcher(folder, pid_file):
    folder.mkdir()
    launcher = folder / "xdg-open"
    launcher.write_text(SLEEPING_LAUNCHER.format(pid_file=pid_file))
    launcher.chmod(launcher.stat().st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


def click_row(driver, name):
    """Clicks the row `name` with the mouse, through the X server."""
    click_element(driver, scroll_to_row(driver, name))


def screenshot(driver, name):
    SCREENSHOTS.mkdir(parents=True, exist_ok=True)
    next_frames(driver)  # the snapshot shows the last frame drawn
    driver.save_screenshot(str(SCREENSHOTS / name))


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except ProcessLookupError:
        return False


@pytest.fixture
def scratch():
    folder = scratch_folder("tarnwick-responsive-", inodes=10_000)
    yield folder
    shutil.rmtree(folder, ignore_errors=True)


@needs_xdotool
def test_a_listing_is_answered_and_the_window_closes_while_the_launcher_waits(scratch):
    tree, home, pid_file = scratch / "tree", scratch / "home", scratch / "launcher.pid"
    (tree / "folder").mkdir(parents=True)
    (tree / "folder" / "inside.txt").touch()
    (tree / "document.txt").touch()
    home.mkdir()
    make_launcher(scratch / "bin", pid_file)
    app = start_app(home, scratch / "output",
                    path=f"{scratch / 'bin'}:{os.environ.get('PATH', '/usr/bin:/bin')}")
    launcher = None
    try:
        driver = app.driver
        wait_for_folder(driver, login_home())
        go_to(driver, tree)

        click_row(driver, "document.txt")
        wait_until(lambda: pid_file.exists() and pid_file.read_text().strip(),
                   message="the launcher started")
        launcher = int(pid_file.read_text())
        clicked = time.monotonic()
        click_row(driver, "folder")
        wait_for_bar(driver, bar_items(components(tree / "folder")), timeout=60)
        answered = time.monotonic() - clicked
        assert drawn_rows(driver)["rows"] == ["inside.txt"]
        assert alive(launcher), "the listing waited for the launcher to end"
        screenshot(driver, "listing-while-the-launcher-waits.png")

        closing = time.monotonic()
        press("ctrl+q")
        status = app.wait_for_exit(timeout=60)
        closed = time.monotonic() - closing
        assert status == 0
        assert alive(launcher), "the window waited for the launcher to end"
        print(f"\nwhile the launcher sleeps: a listing shown {answered * 1000:.0f} ms after "
              f"the click, the window closed {closed * 1000:.0f} ms after Ctrl+Q")
    finally:
        app.shutdown()
        if launcher is not None and alive(launcher):
            os.kill(launcher, signal.SIGKILL)


# Records, for the page's answer callbacks, each listing answer as [epoch ms, current_path].
RECORD_LISTING_ANSWERS = """
window.__listings = [];
const define = Object.defineProperty;
Object.defineProperty = function (target, name, descriptor) {
  if (target === window && /^_\\d+$/.test(name) && typeof descriptor.value === "function") {
    const handler = descriptor.value;
    descriptor = { ...descriptor, value: (value) => {
      const at = performance.timeOrigin + performance.now();
      if (value && typeof value.current_path === "string") {
        window.__listings.push([at, value.current_path]);
      } else if (value === "Listing superseded by a newer one") {
        window.__listings.push([at, "superseded"]);
      }
      return handler(value);
    } };
  }
  return define(target, name, descriptor);
};
"""


@needs_xdotool
def test_a_slow_listing_overtaken_by_a_fast_one_never_replaces_it(launch_app, scratch):
    tree = scratch / "tree"
    make_slow_folder(tree / "slow", 3000)
    (tree / "fast").mkdir()
    (tree / "fast" / "quick.txt").touch()
    app = launch_app()
    driver = app.driver
    wait_for_folder(driver, login_home())
    go_to(driver, tree)
    driver.execute_script(RECORD_LISTING_ANSWERS)

    clicked = time.monotonic()
    click_row(driver, "slow")
    # The pointer leaves the row it clicked, so that its tooltip covers nothing.
    click_element(driver, driver.find_element("css selector", "main form > input"))
    next_frames(driver)
    click_row(driver, "fast")
    fast = bar_items(components(tree / "fast"))
    wait_for_bar(driver, fast, timeout=60)
    shown = time.monotonic() - clicked
    assert drawn_rows(driver)["rows"] == ["quick.txt"]

    # The slow listing is answered after the fast one (stopped and refused as superseded, or
    # with its rows), and changes nothing.
    slow_answered, slow_answer = wait_until(
        lambda: next(((at, path) for at, path in driver.execute_script("return window.__listings")
                      if path in (str(tree / "slow"), "superseded")), None),
        timeout=120, message="the slow listing's answer")
    fast_answered = next(at for at, path in driver.execute_script("return window.__listings")
                         if path == str(tree / "fast"))
    if slow_answer != "superseded":
        assert fast_answered < slow_answered, "the slow listing was not overtaken"
    next_frames(driver)
    assert path_bar(driver) == fast
    assert drawn_rows(driver)["rows"] == ["quick.txt"]
    screenshot(driver, "fast-listing-after-the-slow-answer.png")
    print(f"\nfast listing shown {shown * 1000:.0f} ms after the clicks, "
          f"{slow_answered - fast_answered:.0f} ms before the slow one was answered")


@pytest.mark.parametrize("signal_number", [signal.SIGTERM, signal.SIGINT, signal.SIGHUP],
                         ids=["SIGTERM", "SIGINT", "SIGHUP"])
def test_an_end_signal_mid_search_exits_with_status_0_and_whole_lines(launch_app, scratch,
                                                                     signal_number):
    # A search of the slow folder matches every entry, and classifying each costs milliseconds:
    # it writes its first block of paths after seconds, and goes on for seconds more.
    tree = scratch / "tree"
    make_slow_folder(tree, 4000)
    app = launch_app()
    driver = app.driver
    wait_for_folder(driver, login_home())
    go_to(driver, tree)
    before = stdout_size(app)
    submit_search(driver, "")
    wait_until(lambda: stdout_size(app) > before + 64 * 1024, timeout=120,
               message="the first block of walked paths")

    app.process.send_signal(signal_number)
    status = app.wait_for_exit(timeout=30)
    assert status == 0

    with open(app.output_folder / "stdout.txt", "rb") as output:
        output.seek(before)
        written = output.read().decode()
    assert written.endswith("\n"), written[-200:]
    lines = written.splitlines()
    assert "Done searching" not in lines, "the search ended before the signal"
    # Whole lines: the walked paths, in walk order, none cut short.
    walked = walk_order(tree)
    assert lines == walked[: len(lines)]
