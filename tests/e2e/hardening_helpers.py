"""Probes for the search and hardening journeys: the page's console with times, the whole
windowed list read row by row, raw texts posted on the bridge's channel, searches followed
through their events, and the program's resident memory."""

import os
import shutil
import tempfile
import time
from contextlib import contextmanager
from pathlib import Path

from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.common.keys import Keys

from conftest import BUILD, start_app, wait_until
from page_calls import run_in_page
from page_helpers import (
    ROOT_ITEM,
    ROW_NAME,
    bar_items,
    components,
    login_home,
    next_frames,
    scroll_to_row,
    wait_for_bar,
    wait_for_folder,
)

# Names the search leaves out, with everything below them; and names beginning with ".".
PRUNED = ("node_modules", "OneDrive-Varnholtem")

# Keeps every console.log, console.warn and console.error of the page as [level, epoch
# milliseconds, text], beside logging it as before. A reload starts a page without it.
CAPTURE_CONSOLE = """
if (!window.__console) {
  window.__console = [];
  for (const level of ["log", "warn", "error"]) {
    const original = console[level].bind(console);
    console[level] = (...values) => {
      window.__console.push([level, performance.timeOrigin + performance.now(),
                             values.map((value) => String(value)).join(" ")]);
      original(...values);
    };
  }
}
"""

# The rows of the list now in the document, each with its index in the whole list, its name
# as drawn and the tags of its name cell's elements: the icon, the name (with one element for
# each control character written out) and, for a search match, its folder.
INDEXED_ROWS = ROW_NAME + """
return entryRows().map((row) => [
  Number(row.dataset.index),
  name(row),
  [...row.querySelector(".entry-title").querySelectorAll("*:not(svg *)")]
    .map((child) => child.tagName.toLowerCase()),
]);
"""

# The number of entries the list holds, drawn or not: the size of the listbox less "..".
LIST_LENGTH = """
window.__listLength = () => {
  const home = document.querySelector(".file-wrapper > button");
  return home ? Number(home.getAttribute("aria-setsize")) - 1 : 0;
};
return window.__listLength();
"""

# Posts one raw text on the script-message channel (the text, or what a page expression makes
# of it), then an ordinary call. Messages are handled in posting order, and what the bridge
# answers itself (console lines, refusals, event subscriptions) is queued before the ordinary
# call is even started; commands run on workers and may be answered in any order, so the
# result is taken once the ordinary call is answered and `expected` answers have come.
POST_RAW = CAPTURE_CONSOLE + """
const [text, expression, identifiers, settlePath, expected, done] = arguments;
const answers = [];
const from = window.__console.length;
let settled = null;
const finish = () => {
  if (settled === null || answers.length < expected) return;
  for (const identifier of identifiers) delete window["_" + identifier];
  delete window._4000000001;
  delete window._4000000002;
  done({ answers, console: window.__console.slice(from), settled });
};
for (const identifier of identifiers) {
  Object.defineProperty(window, "_" + identifier, {
    value: (value) => { answers.push([identifier, value]); finish(); }, configurable: true,
  });
}
const channel = window.webkit.messageHandlers.ipc;
channel.postMessage(expression ? new Function(expression)() : text);
const settle = (outcome) => (value) => { settled = [outcome, value]; finish(); };
Object.defineProperty(window, "_4000000001", { value: settle("resolved"), configurable: true });
Object.defineProperty(window, "_4000000002", { value: settle("rejected"), configurable: true });
// A listing would replace a raw listing still running in the page's lane: without a path the
// page settles with a call that is no listing.
channel.postMessage(JSON.stringify(settlePath === null
  ? { cmd: "stop_search", callback: 4000000001, error: 4000000002, searchId: "settle" }
  : { cmd: "open_dir", callback: 4000000001, error: 4000000002, fullPath: settlePath }));
"""

# Subscribes to "incoming-data", sends one search and returns its answer, the sizes of its events
# and the last event's list once the final event has come; the subscription is then removed.
SEARCH = """
const [q, path, options] = arguments;
const sizes = [];
let last = [];
let finish;
const finished = new Promise((resolve) => { finish = resolve; });
const eventId = await succeeded(listen("incoming-data", (event) => {
  sizes.push([event.payload.data.length, event.payload.done]);
  if (event.payload.done) finish(event.payload.data);
  else last = event.payload.data;
}));
const answer = await call("search_files", { q, path, ...options });
const finalData = await finished;
await unlisten("incoming-data", eventId);
return { answer, sizes, last, finalData };
"""


def make_report_folders(group, first, count, report_every):
    """Makes the folder `group` holding `count` empty folders numbered from `first` in six
    digits, those whose number is a multiple of `report_every` named "report-N" and the others
    "folder-N"; returns the paths of the reports. Made through one descriptor of `group`: tens
    of thousands of folders come in a fraction of a second."""
    group.mkdir()
    reports = []
    descriptor = os.open(group, os.O_RDONLY | os.O_DIRECTORY)
    try:
        for serial in range(first, first + count):
            kind = "report" if serial % report_every == 0 else "folder"
            os.mkdir(f"{kind}-{serial:06}", dir_fd=descriptor)
            if kind == "report":
                reports.append(group / f"{kind}-{serial:06}")
    finally:
        os.close(descriptor)
    return reports


def scratch_folder(prefix, inodes=250_000):
    """A new temporary folder, in memory (/dev/shm) when that can hold `inodes` more entries:
    tens of thousands of folders take a disk's file system seconds to delete."""
    memory = Path("/dev/shm")
    try:
        if os.access(memory, os.W_OK | os.X_OK) and os.statvfs(memory).f_favail >= inodes:
            return Path(tempfile.mkdtemp(prefix=prefix, dir=memory))
    except OSError:
        pass
    return Path(tempfile.mkdtemp(prefix=prefix))


def fill_folders(tree, folders, files_per_folder, folder_name, file_name):
    """Makes `folders` folders under `tree`, named by `folder_name(i)`, each holding
    `files_per_folder` empty files named by `file_name(j)`."""
    tree.mkdir(parents=True)
    for folder_index in range(folders):
        folder = tree / folder_name(folder_index)
        folder.mkdir()
        descriptor = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
        try:
            for file_index in range(files_per_folder):
                os.close(os.open(file_name(file_index), os.O_CREAT | os.O_WRONLY, 0o644,
                                 dir_fd=descriptor))
        finally:
            os.close(descriptor)


@contextmanager
def app_at_home(workspace):
    """Starts the program with an empty home in `workspace`, waits until it shows that home,
    and afterwards ends it and deletes the whole workspace."""
    home = workspace / "home"
    home.mkdir()
    app = start_app(home, workspace / "output")
    try:
        wait_for_folder(app.driver, login_home())
        yield app
    finally:
        app.shutdown()
        shutil.rmtree(workspace, ignore_errors=True)


def capture_console(driver):
    driver.execute_script(CAPTURE_CONSOLE)


def console_entries(driver, level=None):
    """The captured console lines as (level, epoch ms, text), of one level when given."""
    entries = driver.execute_script("return (window.__console || []).slice()")
    return [tuple(entry) for entry in entries if level is None or entry[0] == level]


def wait_for_console_text(driver, predicate, timeout=60, message="a console line"):
    return wait_until(
        lambda: next((entry for entry in console_entries(driver) if predicate(entry)), None),
        timeout=timeout, message=message)


def read_whole_list(driver, timeout=120):
    """Scrolls the windowed list from top to bottom and returns every row as (name, child
    tags), in list order; fails if a row was never drawn."""
    driver.execute_script("window.scrollTo(0, 0)")
    next_frames(driver)
    rows = {}
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for index, name, tags in driver.execute_script(INDEXED_ROWS):
            rows.setdefault(index, (name, tuple(tags)))
        at_end = driver.execute_script(
            "return scrollY + innerHeight >= document.documentElement.scrollHeight - 1")
        if at_end:
            break
        driver.execute_script("window.scrollBy(0, Math.floor(innerHeight * 0.75))")
        next_frames(driver)
    else:
        raise TimeoutError(f"the list was not read to its end after {timeout} s")
    driver.execute_script("window.scrollTo(0, 0)")
    assert sorted(rows) == list(range(len(rows))), f"rows never drawn: {sorted(rows)}"
    return [rows[index] for index in range(len(rows))]


def list_length(driver):
    return driver.execute_script(LIST_LENGTH)


def post_raw(driver, text=None, expression=None, identifiers=(11, 12), settle_path="/",
             answers=0, timeout=60):
    """Posts `text` (or the text the page expression `expression` returns) as one message,
    with page callbacks defined for `identifiers`; returns the answers and console lines it
    caused, and the outcome of the ordinary call sent after it, once that call and `answers`
    answers to the callbacks have come."""
    driver.set_script_timeout(timeout)
    return driver.execute_async_script(POST_RAW, text, expression, list(identifiers),
                                       settle_path, answers)


def search(driver, q, path, timeout=120, options=None):
    """Runs one search through the bridge beside the page, with the search options `options`
    (none: the whole-path rule); returns its answer, the (length, done) of each event it sent,
    and the list of its final event."""
    return run_in_page(driver, SEARCH, q, str(path), options or {}, timeout=timeout)


def status_kib(pid, field):
    """A memory figure of process `pid` from /proc/PID/status, in KiB."""
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    raise KeyError(field)


def resident_kib(pid):
    return status_kib(pid, "VmRSS")


def web_process_pids(pid):
    """The WebKit web content processes started by process `pid`."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
            name = (entry / "comm").read_text().strip()
        except OSError:
            continue
        if int(fields[1]) == pid and name.startswith("WebKitWebProces"):
            found.append(int(entry.name))
    return found


def stdout_tail(app, size=256):
    """The last bytes of the program's standard output, as text."""
    path = app.output_folder / "stdout.txt"
    with open(path, "rb") as output:
        output.seek(max(0, path.stat().st_size - size))
        return output.read().decode(errors="replace")


def stdout_size(app):
    return (app.output_folder / "stdout.txt").stat().st_size


def lossy(name):
    """A file name as the search shows it: invalid UTF-8 replaced by U+FFFD."""
    return os.fsencode(name).decode("utf-8", errors="replace")


def walk_order(start):
    """The paths a search walks below `start`, in its order: pre-order, each directory in the
    order the system reads it, links not followed, hidden and pruned names left out."""
    paths, pending = [], [[os.fspath(start)]]
    while pending:
        if not pending[-1]:
            pending.pop()
            continue
        path = pending[-1].pop(0)
        paths.append(path)
        if os.path.isdir(path) and not os.path.islink(path):
            pending.append([entry.path for entry in os.scandir(path)
                            if not entry.name.startswith(".") and entry.name not in PRUNED])
    return paths


def submit_search(driver, query):
    """Types `query` into the search box and presses Enter."""
    field = driver.find_element("css selector", "main form > input")
    if query:
        field.send_keys(query)
    field.send_keys(Keys.ENTER)


def open_by_script(driver, path):
    """Like `go_to`, but the root item and each row are clicked by script. A path of long names
    makes the path bar, which grows upward from the bottom edge, cover most of the window; a
    pointer may not reach the rows then, though the page still draws them."""
    driver.execute_script("document.querySelector('.breadcrumb-item').click()")
    wait_for_bar(driver, ROOT_ITEM)
    walked = []
    for name in components(path):
        for _ in range(3):
            try:
                driver.execute_script("arguments[0].click()", scroll_to_row(driver, name))
                break
            except StaleElementReferenceException:  # the list was drawn again meanwhile
                continue
        walked.append(name)
        wait_for_bar(driver, bar_items(walked))


NOBODY = 65534
SETPRIV = shutil.which("setpriv") or "/usr/bin/setpriv"


def start_unprivileged_app(workspace):
    """Starts the program as an unprivileged user when this test runs as root (as CI does),
    where permission bits would refuse it nothing; `workspace` must be open to that user."""
    home, output = workspace / "unprivileged-home", workspace / "unprivileged-output"
    home.mkdir()
    output.mkdir()
    if os.geteuid() != 0:
        return start_app(home, output)
    os.chown(home, NOBODY, NOBODY)
    os.chmod(output, 0o777)
    saved = {key: os.environ.get(key) for key in ("XAUTHORITY", "XDG_RUNTIME_DIR")}
    if saved["XAUTHORITY"]:
        # The display's cookie file is root's own; the program gets a copy it can read.
        authority = workspace / "Xauthority"
        shutil.copy(saved["XAUTHORITY"], authority)
        os.chown(authority, NOBODY, NOBODY)
        os.environ["XAUTHORITY"] = str(authority)
    os.environ.pop("XDG_RUNTIME_DIR", None)  # root's, and closed to that user
    try:
        return start_app(home, output, binary=SETPRIV, arguments=(
            f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", "--",
            str(BUILD / "tarnwick-automation"), "--automation"))
    finally:
        for key, value in saved.items():
            if value is None:
                os.environ.pop(key, None)
            else:
                os.environ[key] = value
