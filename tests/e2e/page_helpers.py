"""Reading and driving the explorer page in the real window, the way a user would: by clicking
rows, path items and buttons, and by scrolling the windowed list until a row is drawn."""

import os
import pwd
import re
import time
import unicodedata

from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.common.action_chains import ActionChains

from conftest import wait_until

# The entry list keeps only the rows near the viewport in the document; these read what is
# drawn. A row's name is the text of its name cell, not that of its details or tooltip; the
# ".." row (the parent folder, absent at "/") is the one marked `data-parent`.
ROW_NAME = """
const name = (row) => row.querySelector(".entry-name").textContent;
const entryRows = () => [...document.querySelectorAll(".file-wrapper > button[data-index]")];
"""

DRAWN_ROWS = ROW_NAME + """
const home = document.querySelector(".file-wrapper > button[data-parent]");
return { home: home ? home.textContent : null, rows: entryRows().map(name) };
"""

# The folder the list shows, from its accessible label ("Folder PATH"); null before the first
# listing has arrived and while search results are shown.
SHOWN_FOLDER = """
const list = document.querySelector(".file-wrapper");  // none while the page loads
const label = (list && list.getAttribute("aria-label")) || "";
return label.startsWith("Folder ") && label !== "Folder " ? label.slice(7) : null;
"""

FIND_ROW = ROW_NAME + """
const [wanted] = arguments;
return entryRows().find((row) => name(row) === wanted) || null;
"""

PATH_BAR = """
const bar = document.querySelector(".breadcrumb-wrapper");
return [...bar.children].map((piece) => ({
  tag: piece.tagName.toLowerCase(),
  parts: [...piece.children].map((part) => [
    part.tagName.toLowerCase(), part.className, part.textContent,
  ]),
}));
"""

# Resolves once the frame after the current one has been drawn, so that updates queued by a
# scroll or a state change are on screen.
NEXT_FRAMES = """
const done = arguments[arguments.length - 1];
requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done)));
"""

# Keeps every console.log line of the page, beside logging it as before.
RECORD_CONSOLE = """
if (!window.__logged) {
  window.__logged = [];
  const log = console.log.bind(console);
  console.log = (...values) => {
    window.__logged.push(values.map((value) => String(value)).join(" "));
    log(...values);
  };
}
"""


def natural_key(name):
    """The text `name` sorts by in the list's name order: folded for case and accents, every
    run of digits written as its length in three digits and the number without leading
    zeros, so that "file2" comes before "file10"."""
    folded = "".join(c for c in unicodedata.normalize("NFKD", name)
                     if not unicodedata.combining(c)) if not name.isascii() else name
    folded = folded.lower()

    def number(match):
        digits = match.group(0).lstrip("0") or "0"
        return f"{len(digits):03d}{digits}"

    return re.sub(r"[0-9]+", number, folded)


def name_order(entries, dot_files=False):
    """The names of listing records `entries` (dot files hidden unless `dot_files`) in the
    list's first order: folders first, then by name as people read names."""
    shown = [entry for entry in entries if dot_files or not entry["is_dot_file"]]
    shown.sort(key=lambda entry: (entry["file_type"] != "dir", natural_key(entry["name"]),
                                  entry["name"]))
    return [entry["name"] for entry in shown]


FOLDER_SUMMARY = re.compile(
    r"[0-9,]+ folders?, [0-9,]+ files?( \([0-9,]+ hidden\))?(, [0-9.]+ (bytes?|[kMGTPE]B) free)?")


def is_folder_summary(text):
    """Whether the status line's `text` is a shown folder's summary ("2 folders, 5 files
    (1 hidden), 12.3 GB free"): what it says while nothing else takes it over."""
    return FOLDER_SUMMARY.fullmatch(text) is not None


def drawn_rows(driver):
    """The ".." button's text (None where there is none) and the names of the entry rows now
    in the document, in order."""
    return driver.execute_script(DRAWN_ROWS)


def path_bar(driver):
    """The path bar as (item text, separator text or None) pairs, the root item "/" first;
    fails on any other shape."""
    pieces = []
    for piece in driver.execute_script(PATH_BAR):
        parts = piece["parts"]
        assert piece["tag"] == "div", piece
        assert parts[0][:2] == ["button", "breadcrumb-item"], piece
        if len(parts) == 1:
            pieces.append((parts[0][2], None))
        else:
            assert len(parts) == 2 and parts[1][:2] == ["span", ""], piece
            pieces.append((parts[0][2], parts[1][2]))
    return pieces


ROOT_ITEM = [("/", None)]


def bar_items(pieces):
    """The path bar expected for the non-empty `pieces`: the root item, then the pieces with
    "-" between them (none after the last one, also for a path ending in "/")."""
    return ROOT_ITEM + [(piece, "-" if index < len(pieces) - 1 else None)
                        for index, piece in enumerate(pieces)]


def login_home():
    """The home directory the program starts in: its user's, from the user database."""
    home = pwd.getpwuid(os.geteuid()).pw_dir
    return home if home.startswith("/") else "/"


def shown_folder(driver):
    """The folder the list shows, or None before the first listing and for search results."""
    return driver.execute_script(SHOWN_FOLDER)


def wait_for_folder(driver, path, timeout=15):
    """Waits until the list shows the folder `path` (as its listing names it)."""
    return wait_until(lambda: shown_folder(driver) == str(path), timeout=timeout,
                      message=f"the folder {path}")


def status_text(driver):
    return driver.execute_script("return document.querySelector('.status-line').textContent")


def next_frames(driver):
    driver.set_script_timeout(10)
    driver.execute_async_script(NEXT_FRAMES)


def record_console(driver):
    driver.execute_script(RECORD_CONSOLE)


def console_lines(driver):
    return driver.execute_script("return window.__logged.slice()")


def wait_for_console(driver, line, count=1, timeout=15):
    return wait_until(
        lambda: console_lines(driver).count(line) >= count,
        timeout=timeout,
        message=f"{count} console line(s) {line!r}",
    )


def scroll_to_row(driver, name, timeout=30):
    """Scrolls the list from its top until the row `name` is drawn, brings it to the middle of
    the window and returns it; fails once the end of the list has been passed."""
    driver.execute_script("window.scrollTo(0, 0)")
    next_frames(driver)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        row = driver.execute_script(FIND_ROW, name)
        if row is not None:
            driver.execute_script("arguments[0].scrollIntoView({ block: 'center' })", row)
            next_frames(driver)
            return driver.execute_script(FIND_ROW, name)
        at_end = driver.execute_script(
            "return scrollY + innerHeight >= document.documentElement.scrollHeight - 1"
        )
        if at_end:
            raise AssertionError(f"no row {name!r} in the list; drawn: {drawn_rows(driver)}")
        driver.execute_script("window.scrollBy(0, innerHeight / 2)")
        next_frames(driver)
    raise TimeoutError(f"row {name!r} not reached after {timeout} s")


def click_row(driver, name):
    """Clicks the row `name`, scrolling the list to it first."""
    for _ in range(3):
        try:
            scroll_to_row(driver, name).click()
            return
        except StaleElementReferenceException:  # the list was drawn again meanwhile
            continue
    raise AssertionError(f"row {name!r} kept being replaced")


def click_home(driver):
    """Clicks the toolbar's Home button."""
    driver.find_element("css selector", ".nav-home").click()


def click_parent(driver):
    """Clicks the ".." row, which opens the folder holding the one shown."""
    driver.execute_script("window.scrollTo(0, 0)")
    driver.find_element("css selector", ".file-wrapper > button[data-parent]").click()


def wait_for_bar(driver, expected, timeout=15):
    """Waits until the path bar shows exactly `expected` (see `bar_items`)."""
    try:
        return wait_until(lambda: path_bar(driver) == expected, timeout=timeout,
                          message=f"path bar {expected}")
    except TimeoutError:
        raise AssertionError(f"path bar shows {path_bar(driver)}, expected {expected}")


def components(path):
    """The names on the way from "/" down to absolute `path`."""
    return [piece for piece in str(path).split("/") if piece]


def click_root(driver):
    """Clicks the path bar's root item, once the first listing has drawn it, and waits for the
    listing of "/"."""
    items = wait_until(lambda: driver.find_elements("css selector", ".breadcrumb-item"),
                       message="the path bar")
    items[0].click()
    wait_for_bar(driver, ROOT_ITEM)


def go_to(driver, path):
    """Opens "/" through the path bar's root item, then clicks down to `path`, waiting after
    each click until the path bar shows the directory opened."""
    click_root(driver)
    walked = []
    for name in components(path):
        click_row(driver, name)
        walked.append(name)
        wait_for_bar(driver, bar_items(walked))


def hover(driver, element):
    ActionChains(driver).move_to_element(element).perform()


def rectangle(driver, element):
    return driver.execute_script(
        "const r = arguments[0].getBoundingClientRect();"
        "return { top: r.top, bottom: r.bottom, left: r.left, right: r.right,"
        "         width: r.width, height: r.height }",
        element,
    )
