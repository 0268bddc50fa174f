"""The end-to-end harness: the real program in a real window, driven through WebKitWebDriver.

`launch_app` starts build/tarnwick-automation with --automation under a chosen HOME, PATH and
working directory, captures its standard output and error, attaches WebKitWebDriver to its
window and hands back an `App` with a selenium driver. The `app` fixture is the usual case:
a fresh home folder with a few files. Run under Xvfb (`make test-e2e` does).
"""

import base64
import ctypes
import ctypes.util
import os
import shutil
import socket
import subprocess
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

import pytest
from selenium import webdriver
from selenium.webdriver.webkitgtk.options import Options

from page_calls import invoke

REPOSITORY = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("TARNWICK_BUILD", REPOSITORY / "build")).resolve()
DIST = REPOSITORY / "dist"
DRIVER = shutil.which("WebKitWebDriver") or "/usr/bin/WebKitWebDriver"
START_TIMEOUT = 30.0


def free_ports(count):
    """`count` distinct ports that were free a moment ago."""
    probes = [socket.socket() for _ in range(count)]
    try:
        for probe in probes:
            probe.bind(("127.0.0.1", 0))
        return [probe.getsockname()[1] for probe in probes]
    finally:
        for probe in probes:
            probe.close()


def free_port():
    return free_ports(1)[0]


def wait_for_port(port, process, timeout=START_TIMEOUT):
    """Waits until something listens on `port`; fails early when `process` has ended."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise RuntimeError(f"{process.args[0]} ended with status {process.returncode}")
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.2):
                return
        except OSError:
            time.sleep(0.05)
    raise TimeoutError(f"nothing listens on port {port} after {timeout} s")


@dataclass
class App:
    """One running program, its captured output and a WebDriver session on its window."""

    process: subprocess.Popen
    driver: webdriver.Remote
    driver_process: subprocess.Popen
    output_folder: Path
    home: Path
    started_at: float
    _closed: bool = field(default=False)

    def stdout(self):
        return (self.output_folder / "stdout.txt").read_text(errors="replace")

    def stderr(self):
        return (self.output_folder / "stderr.txt").read_text(errors="replace")

    def invoke(self, cmd, args=None, timeout=20):
        """Sends one call message through the page's bridge entry function and returns
        ("resolved" or "rejected", value) as the page's callbacks received it."""
        return invoke(self.driver, cmd, args, timeout)

    def fetch(self, address):
        """Fetches `address` from the page and returns (status, headers, bytes)."""
        self.driver.set_script_timeout(20)
        status, headers, encoded = self.driver.execute_async_script(
            """
            const [address, done] = arguments;
            fetch(address).then(async (response) => {
              const bytes = new Uint8Array(await response.arrayBuffer());
              let binary = "";
              for (let i = 0; i < bytes.length; i += 0x8000) {
                binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
              }
              done([response.status, Object.fromEntries(response.headers.entries()), btoa(binary)]);
            }, (failure) => done([0, {}, String(failure)]));
            """,
            address,
        )
        return status, headers, base64.b64decode(encoded) if status else encoded

    def reattach(self):
        """Starts a new WebDriver session on the window, in place of one that ended with the
        page's web process; the driver process stays."""
        try:
            self.driver.quit()
        except Exception:  # the session is already gone
            pass
        port = next(arg for arg in self.driver_process.args if arg.startswith("--port="))
        self.driver = new_session(int(port.removeprefix("--port=")))
        return self.driver

    def close_window(self, timeout=15):
        """Closes the window as its close control would and returns the exit status."""
        try:
            self.driver.close()
        except Exception:  # the process may end before the driver hears back
            pass
        return self.wait_for_exit(timeout)

    def wait_for_exit(self, timeout=15):
        status = self.process.wait(timeout=timeout)
        self.shutdown()
        return status

    def shutdown(self):
        if self._closed:
            return
        self._closed = True
        try:
            self.driver.quit()
        except Exception:
            pass
        for process in (self.driver_process, self.process):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def start_app(home, output_folder, path=None, cwd=None, arguments=("--automation",),
              binary=None, attempts=3, **streams):
    """Starts the automation program and attaches a WebDriver session to its window. A port
    taken by someone else between choosing and binding it only costs another attempt.
    `streams` go to `launch_program`."""
    for attempt in range(1, attempts + 1):
        try:
            return start_app_once(home, output_folder, path, cwd, arguments, binary, **streams)
        except PortTaken:
            if attempt == attempts:
                raise


class PortTaken(RuntimeError):
    pass


def launch_program(home, output_folder, path=None, cwd=None, arguments=("--automation",),
                   binary=None, inspector_port=None, stdout=None, closed=(), environment=None):
    """Starts the program with its output captured in `output_folder`; WebKit's remote
    inspector, through which WebKitWebDriver reaches the window, listens on `inspector_port`.
    `stdout` (a descriptor or file) takes the place of the captured standard output; the
    descriptors in `closed` are closed in the program from its start. The program gets no
    session bus, so that it never hands its windows to another one, unless `environment` (added
    to its variables) names one."""
    binary = binary or BUILD / "tarnwick-automation"
    extra = environment or {}
    environment = {
        key: value
        for key, value in os.environ.items()
        if key in ("DISPLAY", "XAUTHORITY", "LANG", "LC_ALL", "XDG_RUNTIME_DIR", "JOURNAL_STREAM")
    }
    environment.update(
        extra,
        HOME=str(home),
        PATH=path if path is not None else os.environ.get("PATH", "/usr/bin:/bin"),
    )
    if inspector_port is not None:
        environment["WEBKIT_INSPECTOR_SERVER"] = f"127.0.0.1:{inspector_port}"
    output_folder.mkdir(parents=True, exist_ok=True)
    with open(output_folder / "stdout.txt", "wb") as captured, open(
        output_folder / "stderr.txt", "wb"
    ) as stderr:
        return subprocess.Popen(
            [str(binary), *arguments],
            cwd=str(cwd or home),
            env=environment,
            stdout=captured if stdout is None else stdout,
            stderr=stderr,
            stdin=subprocess.DEVNULL,
            preexec_fn=(lambda: [os.close(descriptor) for descriptor in closed]) if closed
            else None,
        )


def new_session(driver_port):
    """A WebDriver session on the window, through the driver listening on `driver_port`."""
    options = Options()
    options.set_capability("browserName", "tarnwick")
    return webdriver.Remote(command_executor=f"http://127.0.0.1:{driver_port}", options=options)


def attach_driver(process, inspector_port, driver_port, output_folder):
    """Starts WebKitWebDriver on the running program's window; (driver, driver process)."""
    driver_process = None
    try:
        try:
            wait_for_port(inspector_port, process)
        except RuntimeError as failure:
            errors = (output_folder / "stderr.txt").read_text(errors="replace")
            raise RuntimeError(f"{failure}; its standard error:\n{errors}") from failure
        driver_process = subprocess.Popen(
            [DRIVER, f"--port={driver_port}", f"--target=127.0.0.1:{inspector_port}"],
            stdout=open(output_folder / "driver.txt", "wb"),
            stderr=subprocess.STDOUT,
            stdin=subprocess.DEVNULL,
        )
        try:
            wait_for_port(driver_port, driver_process)
        except RuntimeError as failure:
            raise PortTaken((output_folder / "driver.txt").read_text()) from failure
        return new_session(driver_port), driver_process
    except Exception:
        for child in (driver_process, process):
            if child is not None and child.poll() is None:
                child.kill()
                child.wait()
        raise


def start_app_once(home, output_folder, path, cwd, arguments, binary, **streams):
    inspector_port, driver_port = free_ports(2)
    started_at = time.monotonic()
    process = launch_program(home, output_folder, path, cwd, arguments, binary, inspector_port,
                             **streams)
    driver, driver_process = attach_driver(process, inspector_port, driver_port, output_folder)
    return App(process, driver, driver_process, output_folder, Path(home), started_at)


def wait_until(condition, timeout=15.0, interval=0.05, message="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(interval)
    raise TimeoutError(f"{message} not met after {timeout} s")


def make_home(folder):
    """A small home folder: two files, a dot file and a folder with one file."""
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "notes.txt").write_text("notes\n")
    (folder / "report.md").write_text("# report\n")
    (folder / ".hidden").write_text("")
    (folder / "docs").mkdir()
    (folder / "docs" / "notes-2.txt").write_text("more\n")
    return folder


@pytest.fixture(scope="session", autouse=True)
def display_kept_open():
    """An X connection held for the whole run. An X server whose last client leaves starts
    over, and refuses the connections that arrive meanwhile: a program started at that moment
    (the next test's, often) would end at once, unable to open the display."""
    if not os.environ.get("DISPLAY"):
        yield
        return
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    yield
    if display:
        xlib.XCloseDisplay(display)


@pytest.fixture
def workspace():
    folder = Path(tempfile.mkdtemp(prefix="tarnwick-e2e-"))
    yield folder
    shutil.rmtree(folder, ignore_errors=True)


@pytest.fixture
def launch_app(workspace):
    """A factory: launch_app(home=None, path=None, cwd=None) -> App, shut down afterwards."""
    started = []

    def launch(home=None, path=None, cwd=None, arguments=("--automation",), environment=None):
        home = Path(home) if home else make_home(workspace / f"home-{len(started)}")
        app = start_app(home, workspace / f"output-{len(started)}", path=path, cwd=cwd,
                        arguments=arguments, environment=environment)
        started.append(app)
        return app

    yield launch
    for app in started:
        app.shutdown()


@pytest.fixture
def app(launch_app):
    """The program in a fresh home folder, its page loaded."""
    running = launch_app()
    wait_until(
        lambda: running.driver.execute_script("return document.readyState") == "complete",
        message="page loaded",
    )
    return running
