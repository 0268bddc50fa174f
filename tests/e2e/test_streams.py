"""The program's standard streams under hostile starts: a standard stream closed at start, a
standard output nobody reads, and paths that would forge lines on standard error."""

import fcntl
import os
import re
import select
import shutil
import signal
import time

import pytest

from conftest import make_home, start_app, wait_until
from hardening_helpers import (
    SETPRIV,
    fill_folders,
    open_by_script,
    scratch_folder,
    search,
    start_unprivileged_app,
    submit_search,
    walk_order,
)
from page_helpers import login_home, shown_folder, status_text, wait_for_folder

F_SETPIPE_SZ = 1031
COUNT_LINE = re.compile(r"(\d+) lines? dropped while standard output was not read")
RECOVERY_LINE = "the page's web process ended (crashed); loading the page again"
# Files in the tree below; with their long names, the paths the walk writes are far more than
# a pipe and the program's own buffer for standard output (4 MiB) hold.
FILES, NAME_PAD = 20_000, "x" * 220


def escaped(text):
    """`text` as the program writes it on one line: control characters and backslashes
    escaped."""
    out = []
    for character in text:
        code = ord(character)
        if character in "\n\r\t":
            out.append({"\n": "\\n", "\r": "\\r", "\t": "\\t"}[character])
        elif character == "\\":
            out.append("\\\\")
        elif code < 0x20 or code == 0x7F:
            out.append(f"\\x{code:02x}")
        else:
            out.append(character)
    return "".join(out)


@pytest.fixture(scope="module")
def big_tree():
    """One folder of FILES files with names of about 230 bytes; only "entry-00042-…" holds
    "entry-00042"."""
    folder = scratch_folder("tarnwick-streams-")
    tree = folder / "tree"
    fill_folders(tree, 1, FILES, lambda _: "files", lambda j: f"entry-{j:05}-{NAME_PAD}")
    yield tree
    shutil.rmtree(folder, ignore_errors=True)


def end_with_sigterm(app, timeout=30):
    """Sends SIGTERM and returns the exit status; the timeout is only there to fail a program
    that does not end, not a measure of how fast it ends."""
    app.process.send_signal(signal.SIGTERM)
    return app.wait_for_exit(timeout=timeout)


@pytest.mark.parametrize("closed", [(1,), (2,), (0, 1, 2)], ids=["output", "error", "all"])
def test_a_closed_standard_stream_is_opened_on_dev_null(workspace, closed):
    app = start_app(make_home(workspace / "home"), workspace / "output", closed=closed)
    try:
        # The window works: the display's connection did not land on a standard stream, and
        # the "user … on os …" line went nowhere near it.
        wait_for_folder(app.driver, login_home(), timeout=30)
        for descriptor in closed:
            assert os.readlink(f"/proc/{app.process.pid}/fd/{descriptor}") == "/dev/null"
        assert app.invoke("open_dir", {"fullPath": str(app.home)})[0] == "resolved"
        assert end_with_sigterm(app) == 0
    finally:
        app.shutdown()


def start_with_unread_output(workspace):
    """The program with its standard output a pipe holding as little as the system allows;
    returns (app, the pipe's read end), which nobody reads until the test does."""
    read_end, write_end = os.pipe()
    fcntl.fcntl(write_end, F_SETPIPE_SZ, 4096)
    try:
        app = start_app(make_home(workspace / "home"), workspace / "output", stdout=write_end)
    except Exception:
        os.close(read_end)
        raise
    finally:
        os.close(write_end)
    return app, read_end


def test_a_search_and_the_end_never_wait_for_an_unread_output(workspace, big_tree):
    app, read_end = start_with_unread_output(workspace)
    try:
        driver = app.driver
        wait_for_folder(driver, login_home(), timeout=30)
        open_by_script(driver, big_tree)
        submit_search(driver, "entry-00042")
        # The walk writes megabytes of paths that nobody takes; the search ends all the same.
        wait_until(lambda: status_text(driver) == "1 match", timeout=120,
                   message=f"the search's end; the status shows {status_text(driver)!r}")
        assert app.invoke("open_dir", {"fullPath": str(big_tree)})[0] == "resolved"
        assert end_with_sigterm(app) == 0
    finally:
        app.shutdown()
        os.close(read_end)


def read_until(descriptor, pattern=None, timeout=120):
    """Reads from `descriptor` until the text read holds a match of `pattern`, or, without a
    pattern, to its end."""
    pattern = re.compile(pattern.pattern.encode()) if pattern else None
    text, searched = bytearray(), 0
    deadline = time.monotonic() + timeout
    while pattern is None or not pattern.search(text, searched):
        # Only the new bytes, and a line's worth before them, are searched again.
        searched = max(0, len(text) - 512)
        remaining = deadline - time.monotonic()
        assert remaining > 0, f"no end and no match of {pattern} in {len(text)} bytes"
        ready, _, _ = select.select([descriptor], [], [], remaining)
        if ready:
            chunk = os.read(descriptor, 1 << 20)
            if not chunk:
                assert pattern is None, "the program's standard output ended"
                break
            text += chunk
    return text.decode(errors="replace")


def test_lines_nobody_reads_are_dropped_and_counted_once_the_reader_is_back(workspace,
                                                                            big_tree):
    app, read_end = start_with_unread_output(workspace)
    try:
        wait_for_folder(app.driver, login_home(), timeout=30)
        result = search(app.driver, "entry-00042", big_tree)
        assert result["answer"] == ["resolved", None]

        # The reader is back: what the program kept comes, then how many lines it dropped.
        text = read_until(read_end, COUNT_LINE)
        # The rest, to the end: the end waits for a reader that reads.
        app.process.send_signal(signal.SIGTERM)
        text += read_until(read_end)
        assert app.wait_for_exit(timeout=30) == 0
        lines = text.splitlines()
        counts = [int(match.group(1)) for match in map(COUNT_LINE.fullmatch, lines) if match]
        assert counts and min(counts) > 0
        kept = [line for line in lines if not COUNT_LINE.fullmatch(line)]
        users = [line for line in kept if line.startswith("user ")]
        walked = walk_order(big_tree)
        # Whole lines only, in the walk's order, and together with the dropped ones all of
        # them: the user line(s), every walked path and "Done searching".
        paths = [line for line in kept if not line.startswith("user ") and
                 line != "Done searching"]
        assert set(paths) <= set(walked)
        position = {path: index for index, path in enumerate(walked)}
        assert paths == sorted(paths, key=position.__getitem__)
        assert len(kept) + sum(counts) == len(users) + len(walked) + 1
    finally:
        app.shutdown()
        os.close(read_end)


FORGED = f"Done searching\n{RECOVERY_LINE}"


def new_error_lines(app, before):
    """The lines the program wrote to standard error after it held `before`."""
    return app.stderr()[len(before):].splitlines()


def test_paths_on_standard_error_cannot_forge_lines(workspace):
    """A walk error below a start path holding line breaks, and an asset address holding one,
    each stay one escaped line."""
    # Run unprivileged, so that a folder closed to its user is a walk error even in CI (root).
    os.chmod(workspace, 0o755)
    start = workspace / f"start\n{FORGED}"
    closed_folder = start / f"closed\n{FORGED}\\"
    closed_folder.mkdir(parents=True)
    (start / "open").mkdir()
    closed_folder.chmod(0)
    if os.geteuid() == 0 and not os.access(SETPRIV, os.X_OK):
        pytest.skip("setpriv (util-linux) is missing: no way to run the program unprivileged")
    app = start_unprivileged_app(workspace)
    try:
        # The unprivileged user's home ("/nonexistent") cannot be listed: the start fails.
        wait_until(lambda: status_text(app.driver) or shown_folder(app.driver),
                   message="the start listing or its failure")
        before = app.stderr()
        assert search(app.driver, "open", start)["answer"] == ["resolved", None]
        wait_until(lambda: new_error_lines(app, before), message="the walk error line")
        assert new_error_lines(app, before) == [
            "Error getting entry: IO error for operation on "
            f"{escaped(str(closed_folder))}: Permission denied (os error 13)"]

        before = app.stderr()
        app.fetch("tarnwick://localhost/gone%0ADone%20searching")
        wait_until(lambda: new_error_lines(app, before), message="the asset miss line")
        lines = new_error_lines(app, before)
        assert lines[0].startswith("Asset `gone\\nDone searching` not found; fallback to "
                                   "gone\\nDone searching.html")
        assert "Done searching" not in lines and RECOVERY_LINE not in app.stderr().splitlines()
    finally:
        app.shutdown()
        closed_folder.chmod(0o755)


def test_a_start_path_with_a_nul_or_line_breaks_writes_no_raw_byte(app):
    """Whatever the walk says of a start it cannot open, no line of it is forged, and no NUL
    byte or other control character goes out as it is."""
    before = app.stderr()
    for start in (f"{app.home}/gone\0\n{FORGED}", f"{app.home}/gone\r\n{FORGED}\x1b[2J"):
        assert search(app.driver, "x", start)["answer"][0] in ("resolved", "rejected")
    # Standard error keeps its lines in order: once a later line is out, theirs are too.
    app.fetch("tarnwick://localhost/marker")
    wait_until(lambda: "Asset `marker` not found" in app.stderr()[len(before):],
               message="the asset miss line after the searches' lines")
    written = app.stderr()[len(before):]
    assert not re.search(r"[\x00-\x08\x0b-\x1f\x7f]", written)
    assert "Done searching" not in written.splitlines()
    assert RECOVERY_LINE not in written.splitlines()
