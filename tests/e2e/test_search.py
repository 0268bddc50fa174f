"""Search journeys in the real window: a query typed into the search box and Enter fill the
list while the walk runs, "Done searching" reaches the page console and standard output, and
closing or reloading the window in the middle of a search harms nothing."""

import os
import subprocess
import time

import pytest

from conftest import wait_until
from hardening_helpers import (
    scratch_folder,
    LIST_LENGTH,
    app_at_home,
    make_report_folders,
    capture_console,
    console_entries,
    list_length,
    stdout_size,
    stdout_tail,
    submit_search,
    wait_for_console_text,
    walk_order,
)
from page_helpers import (
    ROOT_ITEM,
    bar_items,
    click_root,
    components,
    drawn_rows,
    go_to,
    login_home,
    natural_key,
    path_bar,
    wait_for_folder,
)

GROUPS, FOLDERS_PER_GROUP, REPORT_EVERY = 100, 200, 10
QUERY = "report"
# How long `find` must take to walk the search tree: several times the 100 ms for which a
# stream gathers matches into a piece, so that the list can be seen growing while the search
# walks, however fast the machine.
LEAST_WALK_SECONDS = 0.6
MOST_ROUNDS = 15


def find_seconds(tree):
    started = time.monotonic()
    subprocess.run(["find", str(tree)], stdout=subprocess.DEVNULL, check=True)
    return time.monotonic() - started


def make_search_tree(tree):
    """Rounds of GROUPS folders of FOLDERS_PER_GROUP empty folders, every REPORT_EVERY-th a
    report, until `find` takes LEAST_WALK_SECONDS to walk them all; returns how many folders
    there are. Opening a folder costs the walk far more than reading a name, and the matches
    come all along the walk."""
    tree.mkdir(parents=True)
    serial = 0
    for round_index in range(MOST_ROUNDS):
        for group_index in range(GROUPS):
            make_report_folders(tree / f"group-{round_index:02}-{group_index:03}", serial,
                                FOLDERS_PER_GROUP, REPORT_EVERY)
            serial += FOLDERS_PER_GROUP
        if find_seconds(tree) >= LEAST_WALK_SECONDS:
            break
    return serial


@pytest.fixture(scope="module")
def journey():
    workspace = scratch_folder("tarnwick-search-")
    tree = workspace / "journey"
    folders = make_search_tree(tree)
    with app_at_home(workspace) as app:
        yield app, tree, folders


def test_a_search_fills_the_list_while_it_walks_then_says_done(journey):
    app, tree, folders = journey
    driver = app.driver
    go_to(driver, tree)
    walked = walk_order(tree)
    matches = [path for path in walked if QUERY in path]
    assert len(matches) == folders // REPORT_EVERY

    capture_console(driver)
    driver.execute_script(LIST_LENGTH)
    # Samples the list's length every few milliseconds, on the page's own clock.
    driver.execute_script("""
      window.__samples = [];
      window.__sampler = setInterval(() => window.__samples.push(
        [performance.timeOrigin + performance.now(), window.__listLength()]), 4);
    """)
    listing_length = list_length(driver)
    assert listing_length == folders // FOLDERS_PER_GROUP
    output_before = stdout_size(app)
    submitted = driver.execute_script("return performance.timeOrigin + performance.now()")
    submit_search(driver, QUERY)

    done = wait_for_console_text(driver, lambda entry: entry[2] == "Done searching",
                                 message='"Done searching" in the page console')
    samples = driver.execute_script("clearInterval(window.__sampler); return window.__samples")
    done_at = done[1]

    # The list took ever longer intermediate lengths before the page heard the search end.
    changed = next(index for index, (_, length) in enumerate(samples) if length != listing_length)
    before_done = [(at, length) for at, length in samples[changed:] if at < done_at]
    lengths = [length for _, length in before_done]
    assert lengths == sorted(lengths), lengths
    partial = sorted({length for length in lengths if 0 < length < len(matches)})
    assert len(partial) >= 2, f"the list grew only at the end: {lengths}"
    assert list_length(driver) == len(matches)
    print(f"\nsearch for {QUERY!r} over {len(walked)} entries: first rows after "
          f"{samples[changed][0] - submitted:.0f} ms, partial lengths {partial}, "
          f"\"Done searching\" after {done_at - submitted:.0f} ms")

    # Once the search has ended the rows are the matches in the list's order (by name, as
    # a first run sorts); the path bar still shows the folder.
    rows = drawn_rows(driver)["rows"]
    names = sorted((os.path.basename(path) for path in matches),
                   key=lambda name: (natural_key(name), name))
    assert rows and rows == names[: len(rows)]
    assert path_bar(driver) == bar_items(components(tree))
    assert [entry for entry in console_entries(driver) if entry[2] == "Done searching"] == [done]

    # Standard output: every walked path once, in order, then "Done searching".
    wait_until(lambda: stdout_tail(app).endswith("Done searching\n"), message="stdout's end")
    with open(app.output_folder / "stdout.txt", "rb") as output:
        output.seek(output_before)
        lines = output.read().decode().splitlines()
    assert lines == walked + ["Done searching"]


def walking_from_the_root(app, started_size):
    """True once the search from "/" has written at least one block of paths and not ended."""
    return stdout_size(app) > started_size + 64 * 1024 and "Done searching" not in stdout_tail(app)


def test_closing_the_window_mid_search_exits_with_status_0(launch_app):
    app = launch_app()
    driver = app.driver
    wait_for_folder(driver, login_home())
    click_root(driver)  # from "/" the search walks everything
    assert path_bar(driver) == ROOT_ITEM
    started_size = stdout_size(app)
    submit_search(driver, "tarnwick-matches-nothing-\u2028")
    wait_until(lambda: walking_from_the_root(app, started_size), message="the walk of /")

    # How long closing takes is measured by `make bench` (bench/closing_bench.py).
    assert app.close_window() == 0
    assert "Done searching" not in app.stdout()


# Keeps the texts the page posts on the bridge's channel.
RECORD_POSTS = """
const channel = window.webkit.messageHandlers.ipc;
const post = channel.postMessage.bind(channel);
window.__posted = [];
channel.postMessage = (text) => { window.__posted.push(text); return post(text); };
"""


def test_a_reload_mid_search_warns_of_the_missing_callback_and_keeps_answering(launch_app):
    app = launch_app()
    driver = app.driver
    wait_for_folder(driver, login_home())
    click_root(driver)
    driver.execute_script(RECORD_POSTS)
    started_size = stdout_size(app)
    submit_search(driver, "tarnwick-matches-nothing")
    search = wait_until(
        lambda: next((message for message in driver.execute_script("return window.__posted")
                      if '"cmd":"search_files"' in message), None),
        message="the search_files message")
    callback = int(search.split('"callback":')[1].split(",")[0])
    wait_until(lambda: walking_from_the_root(app, started_size), message="the walk of /")

    driver.refresh()
    wait_for_folder(driver, login_home())
    capture_console(driver)
    # The answer is evaluated right after "Done searching" is written; if that happened before
    # the reloaded page's console was watched, the warning cannot be seen any more.
    ended_unwatched = "Done searching" in stdout_tail(app, 4096)
    warning = f"no callback with id {callback} exists"
    try:
        wait_for_console_text(driver, lambda entry: entry[0] == "warn" and warning in entry[2],
                              timeout=3 if ended_unwatched else 300, message=warning)
    except TimeoutError:
        if ended_unwatched:
            pytest.skip("the walk of / ended before the reloaded page's console was watched")
        raise

    assert app.process.poll() is None
    assert app.invoke("open_dir", {"fullPath": str(app.home / "docs")})[0] == "resolved"
    # Standard output has a writer thread of its own: the line may follow the answer.
    wait_until(lambda: "Done searching" in app.stdout(), message='"Done searching"')
