"""A window that outlives its page's web process: killed as a crash would end it, the page is
loaded again and lists as at start; ended again within ten seconds, the window shows a message
with a Reload button instead; searches of the lost page run to their end without harm."""

import os
import signal

from conftest import wait_until
from desktop_helpers import (
    SCREENSHOTS,
    capture_screen,
    count_pixels,
    geometry,
    needs_xdotool,
    press,
    window_named,
)
from hardening_helpers import web_process_pids
from page_calls import run_in_page
from page_helpers import login_home, wait_for_folder

RELOADING = "the page's web process ended (crashed); loading the page again"
STOPPED = (
    "the page's web process ended (crashed) again within ten seconds; "
    "showing a Reload button instead of the page"
)
PAGE_BACKGROUND = (0x2F, 0x2F, 0x2F)
# The page's search field is the one white area of the window; the message has none.
SEARCH_FIELD = (0xFF, 0xFF, 0xFF)


def kill_web_process(app, not_one_of=()):
    """Kills the page's web process (a new one, not among `not_one_of`) as a crash would end
    it; returns the pids killed."""
    pids = wait_until(
        lambda: [pid for pid in web_process_pids(app.process.pid) if pid not in not_one_of],
        message="a web process of the page",
    )
    for pid in pids:
        os.kill(pid, signal.SIGKILL)
    return pids


def error_lines(app):
    return app.stderr().splitlines()


def lists_again(app):
    """Attaches a new WebDriver session to the reloaded page and waits for the start listing;
    then a command is answered."""
    driver = app.reattach()
    wait_for_folder(driver, login_home(), timeout=30)
    assert app.invoke("open_dir", {"fullPath": str(app.home / "docs")})[0] == "resolved"


# Subscribes to search events, counting them, and starts a search without waiting for it.
START_SEARCH = """
window.__events = 0;
await succeeded(listen("incoming-data", () => { window.__events += 1; }));
call("search_files", { q: arguments[0], path: arguments[1] });
"""


def test_a_crashed_web_process_is_replaced_and_its_search_runs_to_the_end(app):
    wait_until(lambda: app.stdout().startswith("user "), message="the first listing")
    # A search that sends many events, still running when its page goes.
    run_in_page(app.driver, START_SEARCH, "doc", "/usr/share")
    wait_until(lambda: app.driver.execute_script("return window.__events") > 0,
               message="the search's first events")
    assert "Done searching" not in app.stdout()

    kill_web_process(app)
    wait_until(lambda: RELOADING in error_lines(app), message="the line on standard error")
    lists_again(app)
    # Its events and answer reach the new page, which has no use for them.
    wait_until(lambda: "Done searching" in app.stdout(), timeout=120, message="the search's end")
    assert app.process.poll() is None
    assert app.invoke("open_dir", {"fullPath": str(app.home)})[0] == "resolved"
    assert error_lines(app) == [RELOADING]


@needs_xdotool
def test_a_second_end_within_ten_seconds_shows_the_reload_message(app):
    killed = []
    # Each new web process is killed as soon as its page has asked for the start listing; a
    # machine slow enough to take ten seconds for that only costs another round.
    for round in range(1, 5):
        wait_until(lambda: app.stdout().count("user ") >= round, timeout=30,
                   message="the page's start listing")
        killed += kill_web_process(app, not_one_of=killed)
        wait_until(lambda: len(error_lines(app)) == round, message="the line on standard error")
        if error_lines(app)[-1] == STOPPED:
            break
    lines = error_lines(app)
    assert lines[-1] == STOPPED and set(lines[:-1]) == {RELOADING}

    # The message stands where the page was (no search field), on the window's background,
    # dark like the page's, and no new web process is started for it.
    window = window_named("files")
    x, y, width, height = geometry(window)
    screen = capture_screen(SCREENSHOTS / "page-stopped.png")
    page_area = (x, y + 40, width, height - 40)
    assert count_pixels(screen, page_area, SEARCH_FIELD) < 500
    assert count_pixels(screen, page_area, PAGE_BACKGROUND) > width * height // 2
    assert web_process_pids(app.process.pid) == []

    # The Reload button has the focus: Enter loads the page, which lists again.
    press("Return")
    lists_again(app)
    assert error_lines(app) == lines
    wait_until(
        lambda: count_pixels(capture_screen(SCREENSHOTS / "page-reloaded.png"), page_area,
                             SEARCH_FIELD) > 1500,
        message="the page drawn in the window again")
