"""One program, many windows: a second launch on the same session bus opens its window in the
running program and ends, Ctrl+N and Ctrl+W open and close windows, each window's searches
reach only its own page, and other programs ask for windows through the desktop's file
manager interface (org.freedesktop.FileManager1). Every test that wants a session bus starts
its own."""

import os
import subprocess
from pathlib import Path

import pytest

from conftest import BUILD, wait_until
from desktop_helpers import capture_screen, needs_xdotool, SCREENSHOTS
from page_calls import run_in_page
from page_helpers import shown_folder, wait_for_folder

FOCUSED = """
const row = document.querySelector('.file-wrapper > button[data-index][aria-selected="true"]');
return row ? row.getAttribute("aria-label") : null;
"""


@pytest.fixture
def session_bus(workspace):
    """The address of a session bus of the test's own, ended afterwards."""
    daemon = subprocess.Popen(
        ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
        stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
    try:
        address = daemon.stdout.readline().strip()
        assert address.startswith("unix:"), address
        yield address
    finally:
        daemon.terminate()
        daemon.wait(timeout=10)


def program_windows(pid):
    """The ids of the visible "files" windows of process `pid`."""
    found = subprocess.run(
        ["xdotool", "search", "--all", "--pid", str(pid), "--onlyvisible", "--name", "^files$"],
        capture_output=True, text=True, timeout=30)
    return found.stdout.split()


def wait_for_windows(pid, count, timeout=30):
    return wait_until(lambda: len(program_windows(pid)) == count and program_windows(pid),
                      timeout=timeout, message=f"{count} windows of process {pid}")


def key_in_window(window, key):
    """Presses `key` in X window `window` as a keyboard would."""
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=30)
    subprocess.run(["xdotool", "key", key], check=True, timeout=30)


def start_program(home, arguments, bus, output):
    """The release program on `arguments` with `bus` as its session bus (None: no bus)."""
    environment = {key: value for key, value in os.environ.items()
                   if key in ("DISPLAY", "XAUTHORITY", "LANG", "PATH", "XDG_RUNTIME_DIR")}
    environment["HOME"] = str(home)
    if bus is not None:
        environment["DBUS_SESSION_BUS_ADDRESS"] = bus
    process = subprocess.Popen([str(BUILD / "tarnwick"), *arguments], env=environment,
                               cwd=str(home), stdout=open(output, "wb"),
                               stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    process.output_path = output
    return process


def stop(process):
    if process.poll() is None:
        process.terminate()
    status = process.wait(timeout=15)
    assert status == 0, Path(process.output_path).read_text(errors="replace")[-2000:]


def file_manager_call(bus, method, addresses):
    """Calls `method` of the desktop's file manager on `bus` with `addresses` through gdbus;
    the finished process."""
    listed = "[" + ", ".join(repr(address) for address in addresses) + "]"
    environment = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus)
    return subprocess.run(
        ["gdbus", "call", "--session", "--timeout", "20", "--dest", "org.freedesktop.FileManager1",
         "--object-path", "/org/freedesktop/FileManager1", "--method",
         f"org.freedesktop.FileManager1.{method}", listed, ""],
        env=environment, capture_output=True, text=True, timeout=30)


def switch_to_new_window(driver, known):
    """Switches the WebDriver session to the page of a window that is not in `known`."""
    handle = wait_until(lambda: next((h for h in driver.window_handles if h not in known), None),
                        message="a new window for the session")
    driver.switch_to.window(handle)
    return handle


@needs_xdotool
def test_a_second_launch_opens_its_window_in_the_running_program(workspace, session_bus):
    home = workspace / "home"
    for name in ("one", "two"):
        (home / name).mkdir(parents=True)
    first = start_program(home, [str(home / "one")], session_bus, workspace / "first.txt")
    try:
        wait_for_windows(first.pid, 1)
        second = subprocess.run([str(BUILD / "tarnwick"), "two"], cwd=str(home),
                                env=dict(os.environ, HOME=str(home),
                                         DBUS_SESSION_BUS_ADDRESS=session_bus),
                                capture_output=True, text=True, timeout=30)
        assert (second.returncode, second.stdout, second.stderr) == (0, "", "")
        wait_for_windows(first.pid, 2)
        # The new window's page listed the folder named, relative to the second launch's folder.
        wait_until(lambda: (workspace / "first.txt").read_text().count("user ") == 2,
                   message="two listings in the first program")
        # Without folders, a launch asks for a window at home.
        assert subprocess.run([str(BUILD / "tarnwick")], cwd=str(home),
                              env=dict(os.environ, HOME=str(home),
                                       DBUS_SESSION_BUS_ADDRESS=session_bus),
                              timeout=30).returncode == 0
        wait_for_windows(first.pid, 3)
    finally:
        stop(first)


@needs_xdotool
def test_without_a_reachable_bus_each_launch_runs_on_its_own(workspace):
    home = workspace / "home"
    home.mkdir()
    processes = [start_program(home, [], bus, workspace / f"{index}.txt")
                 for index, bus in enumerate((None, "unix:path=" + str(workspace / "no-bus")))]
    try:
        for process in processes:
            wait_for_windows(process.pid, 1)
    finally:
        for process in processes:
            stop(process)


@needs_xdotool
def test_ctrl_n_opens_the_shown_folder_and_ctrl_w_closes_one_window(launch_app, workspace):
    home = workspace / "home"
    (home / "docs").mkdir(parents=True)
    app = launch_app(home=home, arguments=("--automation", str(home / "docs")))
    wait_for_folder(app.driver, home / "docs")
    first_handle = app.driver.current_window_handle
    [first] = wait_for_windows(app.process.pid, 1)
    key_in_window(first, "ctrl+n")
    windows = wait_for_windows(app.process.pid, 2)
    switch_to_new_window(app.driver, {first_handle})
    wait_for_folder(app.driver, home / "docs")
    [second] = [window for window in windows if window != first]
    key_in_window(second, "ctrl+w")
    wait_for_windows(app.process.pid, 1)
    assert app.process.poll() is None
    key_in_window(first, "ctrl+w")
    assert app.wait_for_exit(timeout=30) == 0


# Counts, in the page, the pieces of "incoming-data" events its listener receives.
COUNT_SEARCH_EVENTS = """
window.__searchPieces = 0;
await succeeded(listen("incoming-data", () => { window.__searchPieces += 1; }));
"""


@needs_xdotool
def test_a_search_reaches_only_the_window_that_started_it(launch_app, workspace):
    home = workspace / "home"
    (home / "docs").mkdir(parents=True)
    for index in range(20):
        (home / "docs" / f"report-{index}.txt").write_text("x")
    app = launch_app(home=home, arguments=("--automation", str(home / "docs")))
    wait_for_folder(app.driver, home / "docs")
    first_handle = app.driver.current_window_handle
    [first] = wait_for_windows(app.process.pid, 1)
    key_in_window(first, "ctrl+n")
    wait_for_windows(app.process.pid, 2)
    second_handle = switch_to_new_window(app.driver, {first_handle})
    wait_for_folder(app.driver, home / "docs")
    run_in_page(app.driver, COUNT_SEARCH_EVENTS)
    app.driver.switch_to.window(first_handle)
    run_in_page(app.driver, COUNT_SEARCH_EVENTS)
    assert app.invoke("search_files", {"q": "report", "path": str(home)}) == ["resolved", None]
    wait_until(lambda: app.stdout().endswith("Done searching\n"), message='"Done searching"')
    wait_until(lambda: app.driver.execute_script("return window.__searchPieces") > 0,
               message="the search's events in its own window")
    app.driver.switch_to.window(second_handle)
    # An answer queued after the search's last event has come: any event for this page too.
    assert app.invoke("watch_dir", {"path": str(home / "docs")}) == ["resolved", None]
    assert app.driver.execute_script("return window.__searchPieces") == 0
    # Its own search does reach it.
    assert app.invoke("search_files", {"q": "report-1", "path": str(home)}) == ["resolved", None]
    wait_until(lambda: app.driver.execute_script("return window.__searchPieces") > 0,
               message="the second window's own search events")


@needs_xdotool
def test_the_desktop_asks_for_folders_and_items_over_the_bus(launch_app, workspace, session_bus):
    home = workspace / "home"
    (home / "docs" / "inner").mkdir(parents=True)
    (home / "docs" / "a.txt").write_text("a")
    (home / "docs" / "target.txt").write_text("t")
    (home / "other").mkdir()
    app = launch_app(home=home, arguments=("--automation", str(home / "other")),
                     environment={"DBUS_SESSION_BUS_ADDRESS": session_bus})
    wait_for_folder(app.driver, home / "other")
    known = {app.driver.current_window_handle}
    wait_for_windows(app.process.pid, 1)

    shown = file_manager_call(session_bus, "ShowFolders", [(home / "docs").as_uri()])
    assert (shown.returncode, shown.stdout.strip()) == (0, "()"), shown.stderr
    wait_for_windows(app.process.pid, 2)
    known.add(switch_to_new_window(app.driver, known))
    wait_for_folder(app.driver, home / "docs")

    # An item is shown in its folder with the focus on it, a folder as well as a file.
    for item, row in ((home / "docs" / "target.txt", "file target.txt"),
                      (home / "docs" / "inner", "folder inner")):
        shown = file_manager_call(session_bus, "ShowItems", [item.as_uri()])
        assert (shown.returncode, shown.stdout.strip()) == (0, "()"), shown.stderr
        known.add(switch_to_new_window(app.driver, known))
        wait_for_folder(app.driver, home / "docs")
        wait_until(lambda: app.driver.execute_script(FOCUSED) == row,
                   message=f"the focus on {row}")
    windows = wait_for_windows(app.process.pid, 4)

    refused = [
        ("ShowFolders", ["https://example.org/"], "Only file:// addresses of this computer"),
        ("ShowFolders", ["relative/folder"], "Only file:// addresses of this computer"),
        ("ShowItems", [str(home)], "Only file:// addresses of this computer"),
        ("ShowItems", ["file://elsewhere/tmp"], "Only file:// addresses of this computer"),
        ("ShowItemProperties", [(home / "docs").as_uri() + "/%FF"], "does not name a UTF-8 path"),
        ("ShowFolders", [(home / "docs").as_uri(), "ftp://x/"], "Only file:// addresses"),
        ("ShowFolders", [(home / "docs").as_uri()] * 1025, "at most 1024 items"),
        ("ShowFolders", [(home / f"f{n}").as_uri() for n in range(17)], "at most 16 windows"),
    ]
    for method, addresses, text in refused:
        answer = file_manager_call(session_bus, method, addresses)
        assert answer.returncode != 0, (method, addresses)
        assert "org.freedesktop.DBus.Error.InvalidArgs" in answer.stderr, answer.stderr
        assert text in answer.stderr, answer.stderr
    # Nothing opened for them: a last good call brings the one window more it asks for.
    assert file_manager_call(session_bus, "ShowItemProperties",
                             [(home / "docs" / "a.txt").as_uri()]).returncode == 0
    known.add(switch_to_new_window(app.driver, known))
    wait_until(lambda: app.driver.execute_script(FOCUSED) == "file a.txt",
               message="the focus on a.txt")
    # ShowItemProperties also opens the item's Properties.
    wait_until(lambda: app.driver.execute_script(
        "const name = document.querySelector('[data-field=\"name\"]');"
        "return name && name.textContent") == "a.txt", message="the Properties of a.txt")
    assert len(wait_for_windows(app.process.pid, 5)) == 5
    assert set(windows) < set(program_windows(app.process.pid))


@needs_xdotool
def test_xdg_open_of_a_folder_reaches_the_running_program(launch_app, workspace, session_bus):
    """With tarnwick chosen as the handler of folders (`xdg-mime default`), `xdg-open FOLDER`
    starts `tarnwick FOLDER` from the launcher entry, which hands the folder to the running
    program and ends."""
    home = workspace / "home"
    (home / "wanted folder").mkdir(parents=True)
    data, config = workspace / "data", workspace / "config"
    (data / "applications").mkdir(parents=True)
    config.mkdir()
    entry = "org.tarnwick.files.desktop"
    (data / "applications" / entry).write_bytes((BUILD / "packaging" / entry).read_bytes())
    environment = {
        key: value for key, value in os.environ.items()
        if key in ("DISPLAY", "XAUTHORITY", "LANG", "XDG_RUNTIME_DIR")
    }
    environment.update(
        HOME=str(home), XDG_DATA_HOME=str(data), XDG_CONFIG_HOME=str(config),
        XDG_DATA_DIRS=str(data), DBUS_SESSION_BUS_ADDRESS=session_bus,
        # The launcher entry runs "tarnwick", found on the PATH.
        PATH=f"{BUILD}:/usr/bin:/bin")
    subprocess.run(["xdg-mime", "default", entry, "inode/directory"], env=environment,
                   check=True, timeout=30)
    assert subprocess.run(["xdg-mime", "query", "default", "inode/directory"], env=environment,
                          capture_output=True, text=True, timeout=30).stdout.strip() == entry
    app = launch_app(home=home, environment={"DBUS_SESSION_BUS_ADDRESS": session_bus})
    known = {app.driver.current_window_handle}
    wait_for_windows(app.process.pid, 1)
    opened = subprocess.run(["xdg-open", str(home / "wanted folder")], env=environment,
                            capture_output=True, text=True, timeout=60)
    assert opened.returncode == 0, opened.stdout + opened.stderr
    wait_for_windows(app.process.pid, 2)
    switch_to_new_window(app.driver, known)
    wait_for_folder(app.driver, home / "wanted folder")


BUS_CONFIGURATION = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


@needs_xdotool
def test_the_bus_starts_the_program_for_a_request_and_it_opens_only_what_was_asked(workspace):
    home = workspace / "home"
    (home / "asked").mkdir(parents=True)
    services = workspace / "services"
    services.mkdir()
    # The package's service file, pointing at the program of this build.
    service = (BUILD / "packaging" / "org.tarnwick.files.FileManager1.service").read_text()
    program = next(line for line in service.splitlines() if line.startswith("Exec="))
    assert program.endswith("/tarnwick --gapplication-service")
    (services / "org.tarnwick.files.FileManager1.service").write_text(
        service.replace(program, f"Exec={BUILD / 'tarnwick'} --gapplication-service"))
    configuration = workspace / "bus.conf"
    configuration.write_text(BUS_CONFIGURATION.format(folder=workspace, services=services))
    environment = {key: value for key, value in os.environ.items()
                   if key in ("DISPLAY", "XAUTHORITY", "LANG", "PATH", "XDG_RUNTIME_DIR")}
    environment["HOME"] = str(home)
    daemon = subprocess.Popen(
        ["dbus-daemon", f"--config-file={configuration}", "--nofork", "--print-address=1"],
        stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, env=environment, text=True)
    pid = None
    try:
        bus = daemon.stdout.readline().strip()
        shown = file_manager_call(bus, "ShowFolders", [(home / "asked").as_uri()])
        assert (shown.returncode, shown.stdout.strip()) == (0, "()"), shown.stderr
        owner = subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
             "/org/freedesktop/DBus", "--method",
             "org.freedesktop.DBus.GetConnectionUnixProcessID", "org.freedesktop.FileManager1"],
            env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus), capture_output=True, text=True,
            timeout=30, check=True).stdout
        pid = int(owner.strip("()\n ,").split()[-1])
        # One window, on the folder asked for, and none at home.
        [window] = wait_for_windows(pid, 1)
        key_in_window(window, "ctrl+w")
        wait_until(lambda: not os.path.exists(f"/proc/{pid}") or
                   open(f"/proc/{pid}/stat").read().split()[2] == "Z",
                   timeout=30, message="the program's end after its last window")
        pid = None
    finally:
        if pid is not None:
            os.kill(pid, 15)
        daemon.terminate()
        daemon.wait(timeout=10)
