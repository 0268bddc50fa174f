"""Hostile input end to end, in the real window: names that try to break the page or run
script, messages that try to break the bridge, link loops, endless trees and huge listings,
and how the program's memory holds up under them. Nothing may run injected script, lose an
answer or end the program."""

import json
import os
import shutil
import threading
import time
from pathlib import Path

import pytest

from conftest import start_app, wait_until
from hardening_helpers import (
    SETPRIV,
    scratch_folder,
    lossy,
    open_by_script,
    submit_search,
    walk_order,
    post_raw,
    read_whole_list,
    resident_kib,
    search,
    start_unprivileged_app,
    stdout_tail,
    web_process_pids,
)
from page_calls import run_in_page
from page_helpers import (
    login_home,
    name_order,
    natural_key,
    shown_folder,
    status_text,
    wait_for_folder,
    hover,
    record_console,
    scroll_to_row,
    wait_for_console,
)

# Each would set window.__pwned if the page ever took it for markup or script.
HOSTILE_NAMES = [
    "new\nline",
    "carriage\rreturn",
    "tab\there",
    "escape-\x1b[31m-red",
    'double"quote',
    "single'quote",
    "back\\slash",
    "ends-with-backslash\\",
    "line\u2028separator",
    "paragraph\u2029separator",
    "');window.__pwned=true;('",
    '");window.__pwned=true;("',
    "\\');window.__pwned=true;('",
    "`${window.__pwned=true}`",
    "<img src=x onerror=window.__pwned=true>",
    '"><img src=x onerror="window.__pwned=true">',
    "__proto__",
    "astral-\U0001F600",
    "\u00fc" * 127 + "!",  # 255 bytes, the longest name the system allows
]
# Not UTF-8: a listing shows such names as "ERROR", a search repairs them, both to one text.
INVALID_NAMES = [b"bad-\xff\xfe-bytes", b"bad-\xfe\xff-bytes"]
# A name cannot hold "/", so these two are folders whose paths spell the payload out.
SCRIPT_FOLDER, SCRIPT_FILE = "<script>window.__pwned=true<", "script>"  # ".../</script>"
QUOTE_FOLDER, QUOTE_FILE = "');window.__pwned=true;", "x"
PATH_MAX_TEXT = 4095  # the longest path the system takes, without its terminating NUL
PADDING = 300

MANY = 100_000
DENIED = "Error reading directory Permission denied (os error 13)"
NAME_RULE = 'event names and window labels may only hold letters, digits, "-", "/", ":" and "_"'


def make_long_path(base, padding):
    """Folders of 200-byte names below `base` down to a file whose path is PATH_MAX_TEXT bytes
    long; `padding` more files of the same length beside it. Returns the file's folder."""
    folder = str(base)
    while PATH_MAX_TEXT - len(folder) - 1 > 200:
        folder += "/" + "d" * min(200, PATH_MAX_TEXT - len(folder) - 1 - 1 - 60)
    os.makedirs(folder)
    room = PATH_MAX_TEXT - len(folder.encode()) - 1
    for index in range(padding + 1):
        prefix = "near-path-max-" if index == 0 else f"padding-{index}-"
        Path(folder, prefix + "z" * (room - len(prefix))).touch()
    return Path(folder)


def make_hostile_folder(folder, padding):
    folder.mkdir(parents=True)
    for name in HOSTILE_NAMES:
        (folder / name).touch()
    for name in INVALID_NAMES:
        open(os.fsencode(folder) + b"/" + name, "wb").close()
    (folder / SCRIPT_FOLDER).mkdir()
    (folder / SCRIPT_FOLDER / SCRIPT_FILE).touch()
    (folder / QUOTE_FOLDER).mkdir()
    (folder / QUOTE_FOLDER / QUOTE_FILE).touch()
    for index in range(padding):
        (folder / f"ordinary-{index:03}.txt").touch()
    deepest = make_long_path(folder / "long", padding=4 if padding else 0)
    return deepest


class Hostile:
    def __init__(self, app, workspace):
        self.app, self.driver, self.workspace = app, app.driver, workspace
        self.names = workspace / "names"
        self.deepest = {}
        self.loops = workspace / "loops"
        self.many = workspace / "many"

    def listing(self, path):
        outcome, value = self.app.invoke("open_dir", {"fullPath": os.fsdecode(path)})
        assert outcome == "resolved", value
        return value

    def pwned(self):
        return self.driver.execute_script("return window.__pwned")

    def markup_in_page(self):
        """Elements a payload could have added: images, and scripts beyond the page's own."""
        return self.driver.execute_script(
            "return [document.querySelectorAll('img, iframe, object').length,"
            " document.querySelectorAll('script').length]")


@pytest.fixture(scope="module")
def hostile():
    workspace = scratch_folder("tarnwick-hostile-")
    home = workspace / "home"
    home.mkdir()
    app = start_app(home, workspace / "output")
    fixture = Hostile(app, workspace)
    try:
        fixture.deepest["small"] = make_hostile_folder(fixture.names / "small", padding=0)
        fixture.deepest["large"] = make_hostile_folder(fixture.names / "large", padding=PADDING)
        loops = fixture.loops
        (loops / "inner").mkdir(parents=True)
        (loops / "a").symlink_to("b")
        (loops / "b").symlink_to("a")
        (loops / "self").symlink_to("self")
        (loops / "up").symlink_to("..")
        (loops / "inner" / "back").symlink_to("../..")
        fixture.many.mkdir()
        descriptor = os.open(fixture.many, os.O_RDONLY | os.O_DIRECTORY)
        try:
            for index in range(MANY):
                os.close(os.open(f"document-{index:06}.txt", os.O_WRONLY | os.O_CREAT, 0o644,
                                 dir_fd=descriptor))
        finally:
            os.close(descriptor)
        wait_for_folder(app.driver, login_home())
        yield fixture
    finally:
        app.shutdown()
        shutil.rmtree(workspace, ignore_errors=True)


def shown_names(listing):
    """The names a listing shows in the list's first order, dot files hidden."""
    return name_order(listing["file_data"])


def is_control(character):
    return ord(character) < 0x20 or 0x7F <= ord(character) <= 0x9F


def visible_name(name):
    """A name as the list draws it: each control character written out ("\\n", "\\x1b")."""
    named = {"\n": "\\n", "\t": "\\t", "\r": "\\r"}
    return "".join(named.get(c, f"\\x{ord(c):02x}") if is_control(c) else c for c in name)


def json_bytes(value):
    return len(json.dumps(value, ensure_ascii=False, separators=(",", ":")).encode())


def tooltip_of(driver, name):
    """Hovers row `name` and returns its tooltip's first line and the number of elements in
    it besides the line that says when the entry was modified."""
    row = scroll_to_row(driver, name)
    hover(driver, row)
    return wait_until(lambda: driver.execute_script(
        "const tip = arguments[0].querySelector('.tooltip');"
        "return tip && [tip.firstChild.data,"
        "  tip.querySelectorAll('*:not(.tooltip-modified)').length]", row),
        message="the tooltip")


def assert_rows_are_text(rows, expected_names, folders=False):
    """Every row shows exactly its name as text (control characters written out, each in a
    span of its own) beside its one icon, in list order; with `folders`, search matches below
    the folder searched also show that folder in a span."""
    assert [name for name, _ in rows] == [visible_name(name) for name in expected_names]
    for (name, tags), expected in zip(rows, expected_names):
        controls = sum(1 for character in expected if is_control(character))
        extra = ("span",) if folders and len(tags) == 2 + controls + 1 else ()
        assert tags == ("svg", "span") + ("span",) * controls + extra, (name, tags)


@pytest.mark.parametrize("size", ["small", "large"])
def test_hostile_names_are_shown_as_their_text_in_listings(hostile, size):
    driver = hostile.driver
    folder = hostile.names / size
    listing = hostile.listing(folder)
    # The answer crosses as a literal below 10,240 bytes of JSON and through JSON.parse above.
    if size == "small":
        assert json_bytes(listing) < 9_000
    else:
        assert json_bytes(listing) > 12_000
    padding = [f"ordinary-{index:03}.txt" for index in range(PADDING if size == "large" else 0)]
    expected = (HOSTILE_NAMES + ["ERROR"] * len(INVALID_NAMES)
                + [SCRIPT_FOLDER, QUOTE_FOLDER, "long"] + padding)
    assert sorted(shown_names(listing)) == sorted(expected)

    open_by_script(driver, folder)
    assert_rows_are_text(read_whole_list(driver), shown_names(listing))
    image = "<img src=x onerror=window.__pwned=true>"
    assert tooltip_of(driver, image) == [f"{folder}/{image}, type: file", 0]

    # The file whose path is as long as the system allows, in its own listing.
    deepest = hostile.deepest[size]
    deep_listing = hostile.listing(deepest)
    if size == "small":
        assert json_bytes(deep_listing) < 9_000
    else:
        assert json_bytes(deep_listing) > 12_000
    paths = [entry["full_path"].encode() for entry in deep_listing["file_data"]]
    assert max(len(path) for path in paths) == PATH_MAX_TEXT
    open_by_script(driver, deepest)
    assert_rows_are_text(read_whole_list(driver), shown_names(deep_listing))

    assert hostile.pwned() is None
    assert hostile.markup_in_page() == [0, 1]


def test_hostile_names_are_shown_as_their_text_in_search_results(hostile):
    driver = hostile.driver
    open_by_script(driver, hostile.names)
    walked = walk_order(hostile.names)
    assert any(len(path.encode()) == PATH_MAX_TEXT for path in walked)
    record_console(driver)
    submit_search(driver, "")  # the empty query matches every entry
    wait_for_console(driver, "Done searching", count=1, timeout=60)

    # A name search never matches the folder it starts in. Once it has ended its matches are
    # sorted as a folder's rows are: folders first, then by name, ties in walk order.
    found = [(not os.path.isdir(path), lossy(os.path.basename(path))) for path in walked[1:]]
    found.sort(key=lambda match: (match[0], natural_key(match[1]), match[1]))
    expected = [name for _, name in found]
    rows = read_whole_list(driver)
    assert_rows_are_text(rows, expected, folders=True)
    assert expected.count("bad-\ufffd\ufffd-bytes") == 2 * len(INVALID_NAMES)
    # Each match's folder is text too, whatever markup its names spell.
    assert driver.execute_script(
        "return [...document.querySelectorAll('.result-folder')]"
        ".every((folder) => folder.children.length === 0)")

    # A path spelling out "</script>" is shown whole in the tooltip, as text.
    script_path = next(path for path in walked if os.path.basename(path) == SCRIPT_FILE)
    tooltip = tooltip_of(driver, SCRIPT_FILE)
    assert tooltip == [f"{script_path}, type: file", 0]
    assert "</script>" in tooltip[0]
    assert hostile.pwned() is None
    assert hostile.markup_in_page() == [0, 1]


def service(message):
    return {"cmd": "__service", "callback": 11, "error": 12, "__module": "Event",
            "message": message}


def listen(event, window_label=None):
    return json.dumps(service({"cmd": "listen", "event": event, "windowLabel": window_label,
                               "handler": 77}))


def call(cmd, **arguments):
    return json.dumps({"cmd": cmd, "callback": 11, "error": 12, **arguments})


def console_error(text):
    return {"answers": [], "console": [["error", text]]}


def answered(identifier, value):
    return {"answers": [[identifier, value]], "console": []}


def with_member(member, raw):
    """An open_root call whose `member` is the raw JSON text `raw`."""
    return call("open_root").replace(f'"{member}": {11 if member == "callback" else 12}',
                                     f'"{member}": {raw}')


def shape(member):
    return console_error(f"invalid message: member `{member}` must be "
                         + ("a string" if member == "cmd" else "an unsigned 32-bit integer"))


LONE = "\ud800"
# Each row: a message as text (or as a page expression that makes it) and what it must cause:
# the answers each callback received and the console lines, and nothing else.
HOSTILE_MESSAGES = [
    ("not JSON", "hello", None, console_error("invalid message: Invalid value. (at byte 0)")),
    ("empty", "", None, console_error("invalid message: The document is empty. (at byte 0)")),
    ("trailing text", call("open_root") + " x", None, console_error(
        "invalid message: The document root must not be followed by other values. (at byte 50)")),
    ("a JSON array", "[" + call("open_root") + "]", None,
     console_error("invalid message: not a JSON object")),
    ("10 MB path", None,
     "return JSON.stringify({cmd: 'open_dir', callback: 11, error: 12,"
     " fullPath: '/' + 'a'.repeat(10 * 1024 * 1024)})",
     console_error("invalid message: longer than 4194304 bytes")),
    ("10 MB of no JSON", None, "return 'x'.repeat(10 * 1024 * 1024)",
     console_error("invalid message: longer than 4194304 bytes")),
    ("arrays nested 100,000 deep", None, "return '['.repeat(100000) + ']'.repeat(100000)",
     console_error("invalid message: not a JSON object")),
    ("objects nested 100,000 deep", None,
     "return '{\"a\":'.repeat(100000) + '1' + '}'.repeat(100000)", shape("cmd")),
    ("an argument nested 1,000,000 deep", None,
     "return '{\"cmd\":\"open_dir\",\"callback\":11,\"error\":12,\"fullPath\":'"
     " + '['.repeat(1000000) + ']'.repeat(1000000) + '}'",
     answered(12, "invalid args `fullPath` for command `open_dir`: "
                  "invalid type: sequence, expected a string")),
    ("cmd a number", call(5), None, shape("cmd")),
    ("cmd null", call(None), None, shape("cmd")),
    ("cmd an array", call(["open_root"]), None, shape("cmd")),
    ("cmd missing", json.dumps({"callback": 11, "error": 12}), None, shape("cmd")),
    ("callback negative", with_member("callback", "-1"), None, shape("callback")),
    ("callback fractional", with_member("callback", "11.5"), None, shape("callback")),
    ("callback 2^32", with_member("callback", "4294967296"), None, shape("callback")),
    ("callback 2^64", with_member("callback", "18446744073709551616"), None, shape("callback")),
    ("callback a text", with_member("callback", '"11"'), None, shape("callback")),
    ("error negative", with_member("error", "-12"), None, shape("error")),
    ("error fractional", with_member("error", "0.5"), None, shape("error")),
    ("command with a NUL", call("open_dir\u0000"), None,
     answered(12, "command open_dir\u0000 not found")),
    ("listing path with a NUL", call("open_dir", fullPath="/tmp\u0000/etc"), None,
     answered(12, "Error reading directory Invalid argument (os error 22)")),
    ("opened path with a NUL", call("open_file", path="/tmp/x\u0000y"), None,
     answered(12, "Error opening file: Invalid argument (os error 22)")),
    ("event name with a NUL", listen("a\u0000b"), None, answered(12, NAME_RULE)),
    ("path with a lone surrogate", call("open_dir", fullPath="/tmp/" + LONE), None,
     console_error("invalid message: The surrogate pair in string is invalid. (at byte 67)")),
    # The parser lets a lone low surrogate through, as bytes that are not UTF-8; the answer
    # carries them repaired.
    ("command a lone low surrogate", call("\udc00"), None,
     answered(12, "command \ufffd\ufffd\ufffd not found")),
    ("event name a lone surrogate", listen(LONE), None, console_error(
        "invalid message: The surrogate pair in string is invalid. (at byte 110)")),
    # Raw on the channel, past the entry function that would escape them: a NUL or a lone
    # surrogate inside the text must not cut the message short to a valid one.
    ("raw NUL inside the text", None,
     "return '{\"cmd\":\"open_root\",\"callback\":11,\"error\":12}\\u0000 more'",
     console_error("invalid message: The document root must not be followed by other values. "
                   "(at byte 44)")),
    ("raw lone surrogate inside the text", None,
     "return '{\"cmd\":\"open_root\",\"callback\":11,\"error\":12}\\ud800 more'",
     console_error("invalid message: the text holds a lone surrogate")),
    ("event name with a single quote", listen("a'b"), None, answered(12, NAME_RULE)),
    ("event name with a double quote", listen('a"b'), None, answered(12, NAME_RULE)),
    ("event name with a backslash", listen("a\\b"), None, answered(12, NAME_RULE)),
    ("event name that closes its quotes", listen("');window.__pwned=true;('"), None,
     answered(12, NAME_RULE)),
    ("event name with a line separator", listen("a\u2028b"), None, answered(12, NAME_RULE)),
    ("window label with a quote", listen("incoming-data", "main'"), None,
     answered(12, NAME_RULE)),
    ("unlisten a name with a quote",
     json.dumps(service({"cmd": "unlisten", "event": "a'b", "eventId": 1})), None,
     answered(12, NAME_RULE)),
]


@pytest.mark.parametrize("text, expression, expected",
                         [row[1:] for row in HOSTILE_MESSAGES],
                         ids=[row[0] for row in HOSTILE_MESSAGES])
def test_hostile_messages_get_their_answer_or_none(hostile, text, expression, expected):
    result = post_raw(hostile.driver, text=text, expression=expression,
                      settle_path=str(hostile.names / "small" / "long"),
                      answers=len(expected["answers"]))
    assert {"answers": result["answers"],
            "console": [entry[::2] for entry in result["console"]]} == expected
    # The ordinary call posted right after it was answered: the program goes on.
    assert result["settled"][0] == "resolved"
    assert hostile.app.process.poll() is None
    assert hostile.pwned() is None


def test_messages_that_are_answered_as_the_page_would_expect(hostile):
    driver = hostile.driver
    # The highest callback identifier there is.
    result = post_raw(driver, text=json.dumps({"cmd": "open_dir", "callback": 4294967295,
                                               "error": 12, "fullPath": str(hostile.loops)}),
                      identifiers=(4294967295, 12), settle_path=None, answers=1)
    assert [identifier for identifier, _ in result["answers"]] == [4294967295]
    # An argument named `cmd` or `callback` overwrites that member of the call message.
    result = post_raw(driver, expression="return JSON.stringify({cmd: 'open_dir', callback: 11,"
                      " error: 12, ...{ fullPath: '/nowhere', cmd: 'open_root' }})",
                      settle_path=None, answers=1)
    assert [(identifier, value["current_path"]) for identifier, value in result["answers"]] == [
        (11, login_home())]
    result = post_raw(driver, identifiers=(11, 12, 13), answers=1, settle_path=None,
                      expression="return JSON.stringify({cmd: 'open_dir', callback: 11,"
                      " error: 12, ...{ fullPath: '/', callback: 13 }})")
    assert [identifier for identifier, _ in result["answers"]] == [13]
    # Event names of letters in any script are fine, as is the empty name.
    for event in ["\u00e9v\u00e9nement", ""]:
        result = post_raw(driver, text=listen(event))
        assert len(result["answers"]) == 1 and result["answers"][0][0] == 11
        assert isinstance(result["answers"][0][1], int)
    assert hostile.pwned() is None


def test_link_loops_are_listed_as_unknown_and_searched_once(hostile):
    driver = hostile.driver
    loops = hostile.loops
    kinds = {entry["name"]: entry["file_type"] for entry in hostile.listing(loops)["file_data"]}
    assert kinds == {"a": "unknown", "b": "unknown", "self": "unknown", "up": "dir",
                     "inner": "dir"}
    open_by_script(driver, loops)
    assert sorted(name for name, _ in read_whole_list(driver)) == sorted(kinds)

    errors_before = hostile.app.stderr()
    result = search(driver, "", loops)
    assert result["answer"] == ["resolved", None]
    assert [entry["full_path"] for entry in result["finalData"]] == walk_order(loops)
    assert len(result["finalData"]) == 7  # the links are produced once and never followed
    found = {entry["full_path"][len(str(loops)):]: entry["file_type"]
             for entry in result["finalData"]}
    assert found == {"": "dir", "/a": "unknown", "/b": "unknown", "/self": "unknown",
                     "/up": "dir", "/inner": "dir", "/inner/back": "dir"}
    assert hostile.app.stderr() == errors_before


def sample_resident_memory(pid, stop, samples, interval=0.02):
    while not stop.is_set():
        try:
            samples.append(resident_kib(pid))
        except OSError:
            return
        time.sleep(interval)


def test_a_search_of_proc_keeps_memory_flat(hostile):
    pid = hostile.app.process.pid
    before = resident_kib(pid)
    stop, samples = threading.Event(), []
    sampler = threading.Thread(target=sample_resident_memory, args=(pid, stop, samples))
    sampler.start()
    try:
        result = search(hostile.driver, "tarnwick-matches-nothing", "/proc")
    finally:
        stop.set()
        sampler.join()
    assert result["answer"] == ["resolved", None]
    assert result["sizes"] == [[0, True]]
    after = resident_kib(pid)
    print(f"\nsearch of /proc: resident {before} KiB before, peak {max(samples)} KiB, "
          f"{after} KiB after ({len(samples)} samples)")
    assert max(samples) - before < 32 * 1024


def test_a_search_from_the_root_runs_without_growing_memory(launch_app):
    app = launch_app()
    wait_for_folder(app.driver, login_home())
    pid = app.process.pid
    before = resident_kib(pid)
    app.driver.execute_script(
        "window.__TARNWICK_IPC__({cmd: 'search_files', callback: 1, error: 2,"
        " q: 'tarnwick-matches-nothing', path: '/'})")
    samples, started = [], time.monotonic()
    while time.monotonic() - started < 20 and "Done searching" not in stdout_tail(app, 4096):
        samples.append(resident_kib(pid))
        time.sleep(0.05)
    walked = (app.output_folder / "stdout.txt").stat().st_size
    finished = "Done searching" in stdout_tail(app, 4096)
    print(f"\nsearch of /: resident {before} KiB before, peak {max(samples)} KiB over "
          f"{time.monotonic() - started:.1f} s, {walked / 1e6:.1f} MB of paths written, "
          f"{'finished' if finished else 'still walking'}")
    assert max(samples) - before < 64 * 1024
    assert app.close_window() == 0


# Lists a directory through the bridge; the page keeps only the number of entries.
LIST_COUNT = """
const [fullPath] = arguments;
const [outcome, value] = await call("open_dir", { fullPath });
return [outcome, outcome === "resolved" ? value.file_data.length : value];
"""


def list_count(driver, path):
    """Lists `path` through the bridge; ("resolved", entry count) or ("rejected", error)."""
    return run_in_page(driver, LIST_COUNT, str(path), timeout=60)


def test_twenty_listings_of_100000_entries_leave_memory_where_the_first_left_it(hostile):
    pid = hostile.app.process.pid
    before = resident_kib(pid)
    resident = []
    for _ in range(20):
        assert list_count(hostile.driver, hostile.many) == ["resolved", MANY]
        resident.append(resident_kib(pid))
    web = [resident_kib(web_pid) for web_pid in web_process_pids(pid)]
    print(f"\n20 listings of {MANY} entries: resident {before} KiB before, after each "
          f"{resident} KiB; web process {web} KiB")
    assert resident[-1] < resident[0] * 1.25
    assert max(resident[1:]) < resident[0] * 1.25


def test_a_listing_while_the_directory_permissions_change_is_whole_or_refused(hostile):
    """Permission bits are checked when a directory is opened; a listing already reading goes
    on to its end. So with the bits flipping all through the listings, every answer is the
    whole listing or the refusal, never a part of it and never anything else."""
    if os.geteuid() == 0 and not os.access(SETPRIV, os.X_OK):
        pytest.skip("setpriv (util-linux) is missing: no way to run the program unprivileged")
    os.chmod(hostile.workspace, 0o755)
    app = start_unprivileged_app(hostile.workspace)
    stop = threading.Event()

    def flip():
        while not stop.is_set():
            for mode in (0o000, 0o755):
                os.chmod(hostile.many, mode)
                time.sleep(0.001)

    flipper = threading.Thread(target=flip)
    try:
        # The unprivileged user's home ("/nonexistent") cannot be listed: the start fails.
        wait_until(lambda: status_text(app.driver) or shown_folder(app.driver),
                   message="the start listing or its failure")
        assert list_count(app.driver, hostile.many) == ["resolved", MANY]
        flipper.start()
        outcomes = [tuple(list_count(app.driver, hostile.many)) for _ in range(20)]
    finally:
        stop.set()
        if flipper.is_alive():
            flipper.join()
        os.chmod(hostile.many, 0o755)
        app.shutdown()
    print(f"\nlistings while the permissions flip: {outcomes.count(('resolved', MANY))} whole, "
          f"{outcomes.count(('rejected', DENIED))} refused")
    assert set(outcomes) <= {("resolved", MANY), ("rejected", DENIED)}
