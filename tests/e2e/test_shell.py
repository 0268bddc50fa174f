"""The window shell end to end: the real window, its page assets and the bridge."""

import os
import socket
import subprocess
import time
from pathlib import Path

import pytest

from conftest import BUILD, DIST, free_port, wait_until
from desktop_helpers import capture_screen, needs_xdotool, press
from page_calls import run_in_page


def window_titles():
    """The names of the X windows on the display, as the window manager would show them."""
    tree = subprocess.run(
        ["xwininfo", "-root", "-tree"], capture_output=True, text=True, check=True
    ).stdout
    return [line.split('"')[1] for line in tree.splitlines() if line.count('"') >= 2]


def test_window_is_titled_files_with_an_800_by_600_page(app):
    assert "files" in window_titles()
    assert app.driver.execute_script("return [innerWidth, innerHeight]") == [800, 600]
    assert app.driver.current_url == "tarnwick://localhost/index.html"
    screenshots = BUILD / "e2e"
    screenshots.mkdir(exist_ok=True)
    app.driver.save_screenshot(str(screenshots / "page.png"))
    capture_screen(screenshots / "screen.png")


def test_window_resizes_without_limits(app):
    for width, height in [(320, 200), (1000, 700)]:
        app.driver.set_window_rect(width=width, height=height)
        page_width = wait_until(
            lambda: (w := app.driver.execute_script("return innerWidth")) == width and w,
            message=f"page width {width}",
        )
        assert page_width == width


def test_a_command_resolves_with_the_listing(app):
    outcome, value = app.invoke("open_dir", {"fullPath": str(app.home / "docs")})
    assert outcome == "resolved"
    notes = (app.home / "docs" / "notes-2.txt").stat()
    assert value == {
        "current_path": str(app.home / "docs"),
        "file_data": [
            {
                "name": "notes-2.txt",
                "full_path": str(app.home / "docs" / "notes-2.txt"),
                "file_type": "file",
                "is_dot_file": False,
                "size": notes.st_size,
                "modified": notes.st_mtime_ns // 1_000_000,
                "type": {
                    "mime": "text/plain",
                    "description": "Plain text document",
                    "kind": "text",
                },
            }
        ],
    }


def test_a_command_rejects_with_the_exact_argument_error(app):
    assert app.invoke("open_dir", {}) == [
        "rejected",
        "invalid args `fullPath` for command `open_dir`: "
        "command open_dir missing required key fullPath",
    ]
    assert app.invoke("open_dir", {"fullPath": 5}) == [
        "rejected",
        "invalid args `fullPath` for command `open_dir`: invalid type: integer `5`, expected a string",
    ]
    assert app.invoke("Open_Root") == ["rejected", "command Open_Root not found"]
    assert app.invoke("plugin:fs|read_file", {"path": "/"}) == ["rejected", "plugin fs not found"]


def test_a_large_listing_crosses_the_bridge_whole(app, workspace):
    folder = workspace / "many"
    folder.mkdir()
    names = [f"entry-'quoted'-\\-{index:05}\u2028.txt" for index in range(3000)]
    for name in names:
        (folder / name).touch()
    outcome, value = app.invoke("open_dir", {"fullPath": str(folder)})
    assert outcome == "resolved"
    assert sorted(entry["name"] for entry in value["file_data"]) == sorted(names)


# Subscribes twice to "incoming-data", keeping every event in window.__events; then removes a
# listener that does not exist and subscribes to an invalid name.
SUBSCRIBE = """
window.__events = [];
const record = (label) => (event) => window.__events.push(
  [label, event.id, event.event, event.windowLabel, event.payload.done,
   event.payload.data.length]);
const first = await succeeded(listen("incoming-data", record("first")));
const second = await succeeded(listen("incoming-data", record("second")));
const unknown = await succeeded(unlisten("incoming-data", 7));
const [, refused] = await listen("bad name", () => {});
return [first, second, unknown, refused];
"""


def test_two_listeners_receive_each_event_later_registered_first(app, workspace):
    tree = workspace / "tree"
    (tree / "inner").mkdir(parents=True)
    (tree / "match-one.txt").touch()
    (tree / "inner" / "match-two.txt").touch()
    first, second, unknown, refused = run_in_page(app.driver, SUBSCRIBE)
    assert isinstance(first, int) and isinstance(second, int) and first != second
    assert unknown is None
    assert refused == (
        'event names and window labels may only hold letters, digits, "-", "/", ":" and "_"'
    )

    assert app.invoke("search_files", {"q": "match", "path": str(tree)}) == ["resolved", None]
    events = wait_until(
        lambda: (events := app.driver.execute_script("return window.__events"))
        and events[-1][4] is True
        and events,
        message="the final search event",
    )
    assert len(events) % 2 == 0
    for later, earlier in zip(events[0::2], events[1::2]):
        assert later[:4] == ["second", second, "incoming-data", None]
        assert earlier[:4] == ["first", first, "incoming-data", None]
        assert later[4:] == earlier[4:]
    assert events[-1][4:] == [True, 2]


def test_every_asset_is_served_byte_for_byte(app):
    files = sorted(path for path in DIST.rglob("*") if path.is_file())
    assert any(path.suffix == ".js" for path in files)
    types = {".html": "text/html", ".js": "text/javascript", ".css": "text/css",
             ".svg": "image/svg+xml"}
    for path in files:
        key = "/" + path.relative_to(DIST).as_posix()
        status, headers, body = app.fetch(key)
        assert status == 200, key
        assert body == path.read_bytes(), key
        if path.suffix in types:
            assert headers["content-type"].split(";")[0] == types[path.suffix], key
        assert headers["access-control-allow-origin"] == "tarnwick://localhost", key
        assert "content-security-policy" not in headers, key


def test_unknown_addresses_serve_the_document_after_one_line(app):
    status, headers, body = app.fetch("/nothing")
    assert status == 200
    assert body == (DIST / "index.html").read_bytes()
    assert headers["content-type"].startswith("text/html")
    wait_until(lambda: "Asset `nothing` not found; fallback to nothing.html\n" in app.stderr(),
               message="the fallback line")


def test_the_page_cannot_leave_its_origin_or_open_windows(app):
    app.driver.execute_script("location.href = 'https://example.com/'")
    opened = app.driver.execute_script("return window.open('tarnwick://localhost/index.html')")
    time.sleep(1)
    assert app.driver.current_url == "tarnwick://localhost/index.html"
    assert opened is None
    assert len(app.driver.window_handles) == 1


def test_closing_the_window_exits_with_status_0(app):
    wait_until(lambda: "user " in app.stdout(), message="the page's first open_root")
    assert app.close_window() == 0


def test_closing_the_window_during_a_search_exits_with_status_0(app):
    app.driver.execute_script(
        "window.__TARNWICK_IPC__({cmd: 'search_files', callback: 1, error: 2,"
        " q: 'no-such-entry-anywhere', path: '/'})"
    )
    wait_until(lambda: app.stdout().count("\n") > 50, message="the search walking")
    # How long closing takes is measured by `make bench` (bench/closing_bench.py).
    assert app.close_window() == 0
    assert "Done searching" not in app.stdout()


def test_the_inspector_variable_opens_nothing_in_the_release_program(workspace):
    home = workspace / "home"
    home.mkdir()
    inspector_port = free_port()
    environment = dict(
        os.environ, HOME=str(home), WEBKIT_INSPECTOR_SERVER=f"127.0.0.1:{inspector_port}"
    )
    output = workspace / "stdout.txt"
    with open(output, "wb") as stdout:
        process = subprocess.Popen(
            [str(BUILD / "tarnwick"), str(home)],
            env=environment,
            cwd=str(home),
            stdout=stdout,
            stderr=subprocess.DEVNULL,
        )
    try:
        # The page came up as usual and asked for the home listing.
        wait_until(lambda: output.read_text().startswith("user "), message="the first open_root")
        assert "files" in window_titles()
        # No remote inspector, the door WebDriver would come through, was opened.
        with pytest.raises(OSError):
            socket.create_connection(("127.0.0.1", inspector_port), timeout=1).close()
    finally:
        process.terminate()
        process.wait(timeout=10)
    # The switch the automation build takes is an unknown option here.
    refused = subprocess.run([str(BUILD / "tarnwick"), "--automation"], env=environment,
                             capture_output=True, timeout=30)
    assert refused.returncode == 2


def test_the_release_program_without_a_display_fails_with_101():
    environment = {
        key: value
        for key, value in os.environ.items()
        if key not in ("DISPLAY", "WAYLAND_DISPLAY")
    }
    result = subprocess.run(
        [str(BUILD / "tarnwick")], env=environment, capture_output=True, timeout=30
    )
    assert result.returncode == 101
    assert result.stdout == b""
    assert result.stderr == (
        b"failed to run the application: GTK could not be initialised: cannot open display\n"
    )


@needs_xdotool
def test_the_edit_menu_shortcuts_act_on_the_page(app):
    field = app.driver.find_element("css selector", "input")
    field.click()
    field.send_keys("hello")
    press("ctrl+a", "ctrl+x")
    wait_until(lambda: field.get_attribute("value") == "", message="the text cut")
    press("ctrl+v", "ctrl+v")
    wait_until(lambda: field.get_attribute("value") == "hellohello", message="the text pasted")


@needs_xdotool
def test_ctrl_q_quits_with_status_0(app):
    press("ctrl+q")
    assert app.wait_for_exit() == 0
