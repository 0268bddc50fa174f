"""What a search typed into the field finds, end to end with real keys (XTEST): names in any
case and with any accents, never the folder searched from; results that Back and Forward return
to without searching again; hidden folders walked once dot files are shown."""

import re

import pytest

from conftest import start_app, wait_until
from desktop_helpers import SCREENSHOTS, capture_screen, click_element, needs_xdotool, press, type_text
from page_helpers import (
    go_to,
    is_folder_summary,
    login_home,
    scroll_to_row,
    status_text,
    wait_for_folder,
)

pytestmark = needs_xdotool

FIELD = "main form > input"

# The rows drawn now, each as [name, folder shown beside it or null].
ROWS = """
return [...document.querySelectorAll(".file-wrapper > button[data-index]")].map((row) => [
  row.querySelector(".entry-name").textContent,
  row.querySelector(".result-folder")?.textContent ?? null,
]);
"""

# The name of the row holding the keyboard focus, or null.
FOCUSED_ROW = """
const row = document.activeElement;
if (!row || !row.matches(".file-wrapper > button[data-index]")) return null;
return row.querySelector(".entry-name").textContent;
"""

# Keeps every text the status line shows from now on.
RECORD_STATUS = """
window.__statuses = [];
const line = document.querySelector(".status-line");
new MutationObserver(() => window.__statuses.push(line.textContent))
  .observe(line, { childList: true, characterData: true, subtree: true });
"""


def make_home(root):
    """A home whose own name holds "report": the search below it must not match everything."""
    home = root / "report-home"
    (home / "docs" / "reports").mkdir(parents=True)
    (home / "docs" / "report_1.txt").write_text("one\n")
    (home / "docs" / "reports" / "summary.txt").write_text("sum\n")
    (home / "notes").mkdir()
    (home / "notes" / "\u00c9clair.md").write_text("recipe\n")
    (home / "notes" / "plain.txt").write_text("plain\n")
    (home / ".archive" / "old").mkdir(parents=True)
    (home / ".archive" / "old" / "report_2.txt").write_text("two\n")
    (home / "node_modules").mkdir()
    (home / "node_modules" / "report_3.txt").write_text("three\n")
    return home


@pytest.fixture
def journey(workspace):
    home = make_home(workspace)
    app = start_app(home, workspace / "output")
    try:
        wait_for_folder(app.driver, login_home())
        go_to(app.driver, home)
        wait_for_folder(app.driver, home)
        yield app, home
    finally:
        app.shutdown()


def search(driver, text):
    """Puts the caret into the search field, types `text` over what it holds and presses
    Enter, all as key presses."""
    field = driver.find_element("css selector", FIELD)
    press("ctrl+l")
    wait_until(lambda: driver.execute_script("return document.activeElement") == field,
               message="the search field focused")
    type_text(text)
    press("Return")


def wait_for_status(driver, text, timeout=30):
    return wait_until(lambda: status_text(driver) == text, timeout=timeout,
                      message=f"the status {text!r}; it shows {status_text(driver)!r}")


def rows(driver):
    return sorted(driver.execute_script(ROWS))


def focused_row(driver):
    return driver.execute_script(FOCUSED_ROW)


def done_lines(app):
    return app.stdout().count("Done searching\n")


def test_names_in_any_case_then_back_and_forward_to_the_results(journey):
    app, home = journey
    driver = app.driver

    # "REPORT" finds the names holding it in any case, not everything below "report-home".
    search(driver, "REPORT")
    wait_for_status(driver, "2 matches")
    assert rows(driver) == [["report_1.txt", "docs"], ["reports", "docs"]]
    searches = done_lines(app)

    # Open the folder among the results with a click.
    row = driver.execute_script(
        "return [...document.querySelectorAll('.file-wrapper > button[data-index]')]"
        ".find((row) => row.querySelector('.entry-name').textContent === 'reports')")
    click_element(driver, row)
    wait_for_folder(driver, home / "docs" / "reports")
    assert rows(driver) == [["summary.txt", None]]
    assert is_folder_summary(status_text(driver))

    # Alt+Left: the results again, focus on the row opened, and no search run.
    walked = len(app.stdout())
    press("alt+Left")
    wait_for_status(driver, "2 matches")
    assert rows(driver) == [["report_1.txt", "docs"], ["reports", "docs"]]
    wait_until(lambda: focused_row(driver) == "reports", message="the focus back on reports")
    assert driver.execute_script(
        "return document.querySelector('.file-wrapper').getAttribute('aria-label')"
    ) == "Search results"
    capture_screen(SCREENSHOTS / "search-results-from-history.png")

    # Alt+Right: the folder; Alt+Left: the results, still without searching.
    press("alt+Right")
    wait_for_folder(driver, home / "docs" / "reports")
    press("alt+Left")
    wait_for_status(driver, "2 matches")
    assert done_lines(app) == searches
    assert len(app.stdout()) == walked, "going back walked nothing"

    # Accents: "eclair" finds "Éclair.md".
    search(driver, "eclair")
    wait_for_status(driver, "1 match")
    assert rows(driver) == [["\u00c9clair.md", "notes"]]


def test_hidden_folders_are_searched_once_dot_files_are_shown(journey):
    app, home = journey
    driver = app.driver
    search(driver, "report_")
    wait_for_status(driver, "1 match")
    assert rows(driver) == [["report_1.txt", "docs"]]

    press("Escape")  # in the field: the results left for the folder
    wait_for_folder(driver, home)
    click_element(driver, driver.find_element("css selector", ".dotfile-toggle"))
    wait_until(lambda: [".archive", None] in rows(driver), message="dot files shown")
    driver.execute_script(RECORD_STATUS)
    search(driver, "report_")
    wait_for_status(driver, "2 matches")
    # The hidden folder is walked; node_modules stays out.
    assert rows(driver) == [["report_1.txt", "docs"], ["report_2.txt", ".archive/old"]]
    statuses = driver.execute_script("return window.__statuses.slice()")
    running = [text for text in statuses if text.startswith("Searching below")]
    assert running and all(
        re.fullmatch(re.escape(f"Searching below {home}, hidden folders included\u2026 ")
                     + r"(\d+ matches|1 match)", text) for text in running), statuses
    capture_screen(SCREENSHOTS / "search-hidden-folders.png")


def test_back_to_long_results_keeps_their_scroll_position(journey):
    app, home = journey
    driver = app.driver
    bulk = home / "bulk"
    bulk.mkdir()
    for index in range(400):
        (bulk / f"report-{index:03}.txt").write_text("")
    (bulk / "report-folder").mkdir()
    # In directory order the results keep walk order, the folder last, below the first screen.
    driver.find_element("css selector", ".order-toggle").click()
    search(driver, "report-")
    wait_for_status(driver, "401 matches")
    row = scroll_to_row(driver, "report-folder")
    before = driver.execute_script(
        "return [window.scrollY, arguments[0].getBoundingClientRect().top]", row)
    assert before[0] > 0, "the folder's row is below the first screen"
    click_element(driver, row)
    wait_for_folder(driver, bulk / "report-folder")
    assert driver.execute_script("return window.scrollY") == 0

    press("alt+Left")
    wait_for_status(driver, "401 matches")
    wait_until(lambda: focused_row(driver) == "report-folder", message="the focus on the folder")
    after = driver.execute_script(
        "const row = document.activeElement;"
        "return [window.scrollY, row.getBoundingClientRect().top]")
    # The row opened is where it was on screen; rows above it are measured again as drawn.
    assert abs(after[1] - before[1]) <= 2, (before, after)
    assert abs(after[0] - before[0]) <= 60, (before, after)
