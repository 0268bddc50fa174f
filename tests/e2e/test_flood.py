"""Floods of matches in the real window: a search of tens of thousands of matches reaches the
page in pieces that its dispatcher joins, in walk order, into the list every listener sees, each
match once; and two searches at once build two separate lists."""

import pytest

from conftest import wait_until
from hardening_helpers import (
    LIST_LENGTH,
    app_at_home,
    fill_folders,
    list_length,
    scratch_folder,
    submit_search,
    walk_order,
)
from page_calls import run_in_page
from page_helpers import go_to

FOLDERS, FILES_PER_FOLDER = 40, 1000


@pytest.fixture(scope="module")
def flood():
    workspace = scratch_folder("tarnwick-flood-")
    trees = [workspace / "first", workspace / "second"]
    # Far more matches for the empty query than one piece of a search's stream carries.
    for tree, tag in zip(trees, ("first", "second")):
        fill_folders(tree, FOLDERS, FILES_PER_FOLDER, lambda i, tag=tag: f"{tag}-folder-{i:02}",
                     lambda j, tag=tag: f"{tag}-{j:04}.txt")
    with app_at_home(workspace) as app:
        yield app, trees


# Keeps, for every event a listener gets, whether it is the final one and how many matches it
# holds, and for the final one their paths.
RECORD_EVENTS = """
window.__flood = [];
return listen("incoming-data", ({ payload }) => window.__flood.push([payload.done,
  payload.data.length, payload.done ? payload.data.map((entry) => entry.full_path) : null]));
"""


def test_a_flood_typed_into_the_search_box_ends_with_the_whole_walk_in_order(flood):
    app, (tree, _) = flood
    driver = app.driver
    go_to(driver, tree)
    run_in_page(driver, RECORD_EVENTS)
    driver.execute_script(LIST_LENGTH)
    walked = walk_order(tree)
    assert len(walked) == 1 + FOLDERS * (1 + FILES_PER_FOLDER)

    submit_search(driver, "")
    # The page searches names, and a name search never matches the folder it starts in.
    walked = walked[1:]
    events = wait_until(lambda: (events := driver.execute_script("return window.__flood"))
                        and events[-1][0] and events, timeout=120, message="the final event")
    updates = [length for done, length, _ in events if not done]
    print(f"\nflood of {len(walked)} matches: {len(updates)} updates of the list, {updates}")
    # The list grew in several updates, never shrinking, and ended with every match.
    assert len(updates) >= 2
    assert updates == sorted(set(updates))
    assert updates[-1] == len(walked)
    done = [paths for finished, _, paths in events if finished]
    assert len(done) == 1
    assert done[0] == walked
    wait_until(lambda: list_length(driver) == len(walked), message="the whole list on the page")


# Two searches at once, through the bridge beside the page; resolves with the final lists.
TWO_SEARCHES = """
const [first, second] = arguments;
const lists = [];
let finish;
const finished = new Promise((resolve) => { finish = resolve; });
const eventId = await succeeded(listen("incoming-data", ({ payload }) => {
  if (payload.done) lists.push(payload.data.map((entry) => entry.full_path));
  if (lists.length === 2) finish();
}));
const answers = await Promise.all([call("search_files", { q: "", path: first }),
                                   call("search_files", { q: "", path: second })]);
await finished;
await unlisten("incoming-data", eventId);
return { answers, lists };
"""


def test_two_searches_at_once_build_two_separate_lists(flood):
    app, trees = flood
    result = run_in_page(app.driver, TWO_SEARCHES, *map(str, trees), timeout=120)
    assert result["answers"] == [["resolved", None], ["resolved", None]]
    walks = [walk_order(tree) for tree in trees]
    assert sorted(result["lists"]) == sorted(walks)
