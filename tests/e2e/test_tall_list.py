"""A list longer than the page may be tall: a search of 170,000 matches, far past the height the
painter can place rows at, keeps the document below that height and still shows each part of
the list where the scroll position says, with the keyboard reaching its first and last rows."""

import pytest

from conftest import wait_until
from desktop_helpers import press
from hardening_helpers import (
    app_at_home,
    fill_folders,
    list_length,
    scratch_folder,
    stdout_tail,
    submit_search,
)
from page_helpers import go_to, next_frames, status_text

FOLDERS, FILES_PER_FOLDER = 170, 1000
# The page's cap on the list's height, with room for what stands above and below the list.
MAX_DOCUMENT_HEIGHT = 4_000_000 + 1000

# The scroll position, the document's height, and the rows wholly inside the band between the
# toolbar and the path bar: their indexes and tops, and the focused row's index.
VIEW = """
const band = [document.querySelector('.toolbar').getBoundingClientRect().bottom,
              document.querySelector('.breadcrumb-wrapper').getBoundingClientRect().top];
const rows = [...document.querySelectorAll('.file-wrapper > button[data-index]')]
  .map((row) => [Number(row.dataset.index), row.getBoundingClientRect()])
  .filter(([, rect]) => rect.top >= band[0] && rect.bottom <= band[1]);
const focused = document.activeElement.dataset.index;
return {
  top: document.scrollingElement.scrollTop,
  height: document.scrollingElement.scrollHeight,
  view: window.innerHeight,
  shown: rows.map(([index]) => index),
  tops: rows.map(([, rect]) => rect.top),
  focused: focused === undefined ? null : Number(focused),
};
"""


@pytest.fixture(scope="module")
def tall():
    workspace = scratch_folder("tarnwick-tall-")
    tree = workspace / "tree"
    fill_folders(tree, FOLDERS, FILES_PER_FOLDER, lambda i: f"folder-{i:03}",
                 lambda j: f"file-{j:04}.txt")
    with app_at_home(workspace) as app:
        driver = app.driver
        go_to(driver, tree)
        submit_search(driver, "")
        wait_until(lambda: "Done searching" in stdout_tail(app), timeout=300,
                   message="the search of the tall tree to end")
        wait_until(lambda: list_length(driver) >= FOLDERS * (FILES_PER_FOLDER + 1), timeout=120,
                   message="every match to be listed")
        # A list this long takes its order a slice at a time after the search's end.
        wait_until(lambda: status_text(driver) == f"{FOLDERS * (FILES_PER_FOLDER + 1):,} matches",
                   timeout=120, message="the matches to be sorted")
        yield app


def view_after(driver, settle=lambda view: True, timeout=30):
    """The view once it satisfies `settle` and is the same after the next frames were drawn."""
    last = [None]

    def steady():
        next_frames(driver)
        view = driver.execute_script(VIEW)
        same = view == last[0]
        last[0] = view
        return same and settle(view)

    wait_until(steady, timeout=timeout, message="the list to settle")
    return last[0]


def test_scroll_positions_show_the_rows_at_the_same_fraction_of_the_list(tall):
    driver = tall.driver
    count = list_length(driver)
    height = driver.execute_script("return document.scrollingElement.scrollHeight")
    assert height <= MAX_DOCUMENT_HEIGHT
    for fraction in (0.25, 0.5, 0.9):
        driver.execute_script(
            "const s = document.scrollingElement;"
            f"s.scrollTop = (s.scrollHeight - window.innerHeight) * {fraction};")
        view = view_after(driver, lambda view: len(view["shown"]) > 5)
        # The rows in view follow one another without gaps, from the scroll fraction's part.
        assert view["shown"] == list(range(view["shown"][0], view["shown"][-1] + 1))
        pitches = {round(b - a) for a, b in zip(view["tops"], view["tops"][1:])}
        assert len(pitches) == 1, view
        assert count * pitches.pop() > 4_000_000  # the whole list would not fit
        assert abs(view["shown"][0] / count - fraction) < 0.01, (fraction, view)
    assert driver.execute_script("return document.scrollingElement.scrollHeight") == height


def test_the_keyboard_reaches_the_last_and_first_rows_and_pages_through_the_middle(tall):
    driver = tall.driver
    count = list_length(driver)
    driver.execute_script(
        "const s = document.scrollingElement; s.scrollTop = (s.scrollHeight - innerHeight) / 2;")
    middle = view_after(driver, lambda view: len(view["shown"]) > 5)
    focus = middle["shown"][3]
    # A click would open the row; the keys that follow are real key presses.
    driver.execute_script(
        f"document.querySelector('.file-wrapper > button[data-index=\"{focus}\"]').focus()")
    view_after(driver, lambda view: view["focused"] == focus)

    press("Next")
    paged = view_after(driver, lambda view: view["focused"] not in (None, focus))
    assert paged["focused"] > focus and paged["focused"] in paged["shown"], paged

    press("End")
    end = view_after(driver, lambda view: view["focused"] == count - 1)
    assert count - 1 in end["shown"], end
    assert end["top"] >= end["height"] - 2 * end["view"], end

    press("Prior")
    back = view_after(driver, lambda view: view["focused"] not in (None, count - 1))
    assert back["focused"] < count - 1 and back["focused"] in back["shown"], back

    press("Home")
    start = view_after(driver, lambda view: view["focused"] == 0)
    assert 0 in start["shown"] and start["top"] < 100, start
