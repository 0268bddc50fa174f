"""Folders handed to the program on its command line: `tarnwick DIR` opens DIR, a file opens
its folder with the file focused, a missing path opens the home folder and says why, several
folders open several windows, and --help and --version print and exit."""

import os
import subprocess

from conftest import BUILD, wait_until
from desktop_helpers import needs_xdotool
from page_helpers import login_home, status_text, wait_for_folder

# The accessible name of the row with the focus ring.
FOCUSED = """
const row = document.querySelector('.file-wrapper > button[data-index][aria-selected="true"]');
return row ? row.getAttribute("aria-label") : null;
"""



def test_a_folder_argument_opens_that_folder(launch_app):
    first = launch_app()
    docs = first.home / "docs"
    first.shutdown()
    app = launch_app(home=first.home, arguments=("--automation", str(docs)))
    wait_for_folder(app.driver, docs)
    assert app.stdout().startswith("user ")


def test_a_file_argument_opens_its_folder_with_the_file_focused(launch_app, workspace):
    home = workspace / "home"
    (home / "docs").mkdir(parents=True)
    for name in ("a.txt", "b.txt", "target.txt", "z.txt"):
        (home / "docs" / name).write_text(name)
    address = "file://" + str(home / "docs" / "target.txt").replace(" ", "%20")
    app = launch_app(home=home, arguments=("--automation", address))
    wait_for_folder(app.driver, home / "docs")
    wait_until(lambda: app.driver.execute_script(FOCUSED) == "file target.txt",
               message="the focus on target.txt")


def test_a_missing_folder_opens_home_and_says_why(launch_app, workspace):
    home = workspace / "home"
    home.mkdir()
    missing = workspace / "no such folder"
    app = launch_app(home=home, arguments=("--automation", str(missing)))
    wait_for_folder(app.driver, login_home())
    wait_until(lambda: status_text(app.driver).startswith(f"Cannot open folder {missing}: "),
               message="the failure in the status line")
    assert "No such file or directory" in status_text(app.driver)
    errors = [line for line in app.stderr().splitlines() if line.startswith("Cannot show ")]
    assert errors == [
        f"Cannot show {missing}: Error reading directory No such file or directory (os error 2)"
    ]


def test_help_version_and_unknown_options_print_and_exit():
    program = str(BUILD / "tarnwick")
    for argument in ("--help", "--version"):
        result = subprocess.run([program, argument], capture_output=True, text=True, timeout=30)
        assert result.returncode == 0, argument
        assert result.stderr == ""
    assert subprocess.run([program, "--version"], capture_output=True, text=True,
                          timeout=30).stdout == "tarnwick 0.0.0\n"
    assert "Usage: tarnwick" in subprocess.run([program, "--help"], capture_output=True,
                                               text=True, timeout=30).stdout
    result = subprocess.run([program, "--automation"], capture_output=True, text=True, timeout=30)
    assert (result.returncode, result.stdout) == (2, "")
    assert result.stderr == "tarnwick: unknown option --automation (try tarnwick --help)\n"


@needs_xdotool
def test_several_folders_open_several_windows_of_one_process(workspace):
    home = workspace / "home"
    for name in ("one", "two", "three"):
        (home / name).mkdir(parents=True)
    environment = dict(os.environ, HOME=str(home))
    # On its own: on a session bus, another running program would take the windows.
    environment.pop("DBUS_SESSION_BUS_ADDRESS", None)
    output = workspace / "stdout.txt"
    errors = workspace / "stderr.txt"
    with open(output, "wb") as stdout, open(errors, "wb") as stderr:
        process = subprocess.Popen(
            [str(BUILD / "tarnwick"), *(str(home / name) for name in ("one", "two", "three"))],
            env=environment, cwd=str(home), stdout=stdout, stderr=stderr)
    try:
        def windows():
            found = subprocess.run(
                ["xdotool", "search", "--all", "--pid", str(process.pid), "--onlyvisible",
                 "--name", "^files$"], capture_output=True, text=True)
            return found.stdout.split()
        wait_until(lambda: len(windows()) == 3, timeout=30, message="three windows")
        # Each window's page listed its own folder first.
        wait_until(lambda: output.read_text().count("user ") == 3, message="three listings")
    finally:
        process.terminate()
        assert process.wait(timeout=15) == 0, errors.read_text(errors="replace")


def test_no_walked_paths_go_to_the_journal(launch_app, workspace):
    """Started from the desktop, standard output is the journal (JOURNAL_STREAM names it): a
    search writes its "Done searching" but none of the paths it walks."""
    home = workspace / "home"
    (home / "docs").mkdir(parents=True)
    (home / "docs" / "report.txt").write_text("x")
    # The first program launch_app starts writes its standard output here.
    output = workspace / "output-0"
    output.mkdir()
    stdout = output / "stdout.txt"
    stdout.touch()
    status = stdout.stat()
    os.environ["JOURNAL_STREAM"] = f"{status.st_dev}:{status.st_ino}"
    try:
        app = launch_app(home=home)
    finally:
        del os.environ["JOURNAL_STREAM"]
    wait_for_folder(app.driver, login_home())
    assert app.invoke("search_files", {"q": "report", "path": str(home)}) == ["resolved", None]
    # Standard output has a writer thread of its own: the last line may follow the answer.
    wait_until(lambda: app.stdout().endswith("Done searching\n"), message='"Done searching"')
    lines = app.stdout().splitlines()
    assert lines[0].startswith("user ")
    assert lines[1:] == ["Done searching"]
