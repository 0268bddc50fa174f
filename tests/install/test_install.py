"""Installing the program: the files `make install` puts below a prefix and `make uninstall`
takes away, the launcher entry and AppStream data as their validators see them, the Debian
package `make package` builds, and the installed program opening its window under Xvfb."""

import configparser
import os
import re
import shutil
import subprocess
import time
from pathlib import Path

import pytest

REPOSITORY = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("TARNWICK_BUILD", REPOSITORY / "build")).resolve()
APPLICATION_ID = "org.tarnwick.files"
VERSION = "0.0.0"

# Every file installed, relative to the prefix.
INSTALLED = sorted(
    [
        "bin/tarnwick",
        "lib/tarnwick/web-extensions/tarnwick-page-collector.so",
        f"share/applications/{APPLICATION_ID}.desktop",
        f"share/dbus-1/services/{APPLICATION_ID}.FileManager1.service",
        "share/doc/tarnwick/changelog.gz",
        "share/doc/tarnwick/copyright",
        f"share/icons/hicolor/128x128/apps/{APPLICATION_ID}.png",
        f"share/icons/hicolor/256x256/apps/{APPLICATION_ID}.png",
        f"share/icons/hicolor/32x32/apps/{APPLICATION_ID}.png",
        f"share/icons/hicolor/scalable/apps/{APPLICATION_ID}.svg",
        "share/man/man1/tarnwick.1.gz",
        f"share/metainfo/{APPLICATION_ID}.metainfo.xml",
    ]
)


def make(*arguments):
    return subprocess.run(
        ["make", "--no-print-directory", f"BUILD={BUILD}", *arguments],
        cwd=REPOSITORY,
        capture_output=True,
        text=True,
        check=True,
    )


def files_below(folder):
    return sorted(
        path.relative_to(folder).as_posix() for path in folder.rglob("*") if not path.is_dir()
    )


def install(destination, *arguments):
    manifest = destination.parent / f"{destination.name}-manifest.txt"
    make("install", f"DESTDIR={destination}", f"INSTALL_MANIFEST={manifest}", *arguments)
    return manifest


@pytest.fixture(scope="module")
def prefix(tmp_path_factory):
    """The program installed with PREFIX=/usr below a temporary DESTDIR; the prefix's folder."""
    destination = tmp_path_factory.mktemp("install") / "root"
    install(destination, "PREFIX=/usr")
    return destination / "usr"


@pytest.fixture(scope="module")
def package():
    make("package")
    built = BUILD / "package" / f"tarnwick_{VERSION}_{architecture()}.deb"
    assert built.is_file()
    return built


def architecture():
    return subprocess.run(
        ["dpkg", "--print-architecture"], capture_output=True, text=True, check=True
    ).stdout.strip()


def test_make_install_puts_each_file_below_the_prefix(prefix):
    assert files_below(prefix) == INSTALLED
    assert os.access(prefix / "bin/tarnwick", os.X_OK)
    # The release program, stripped; never the automation build.
    assert (prefix / "bin/tarnwick").stat().st_size < (BUILD / "tarnwick").stat().st_size
    assert b"--automation" not in (prefix / "bin/tarnwick").read_bytes()
    for icon, size in [("32x32", 32), ("128x128", 128), ("256x256", 256)]:
        header = (prefix / f"share/icons/hicolor/{icon}/apps/{APPLICATION_ID}.png").read_bytes()
        assert int.from_bytes(header[16:20], "big") == size, icon


def test_make_uninstall_takes_away_what_make_install_put_below_usr_local(tmp_path):
    destination = tmp_path / "root"
    manifest = install(destination)
    assert files_below(destination / "usr/local") == INSTALLED
    assert sorted(manifest.read_text().split("\n")) == sorted(
        str(destination / "usr/local" / path) for path in INSTALLED
    )
    make("uninstall", f"INSTALL_MANIFEST={manifest}")
    assert files_below(destination) == []
    assert not manifest.exists()
    # With nothing recorded, there is nothing to take away.
    with pytest.raises(subprocess.CalledProcessError) as failure:
        make("uninstall", f"INSTALL_MANIFEST={manifest}")
    assert "nothing was installed from this build" in failure.value.stdout


def test_the_launcher_entry_validates_and_names_the_application(prefix):
    path = prefix / f"share/applications/{APPLICATION_ID}.desktop"
    result = subprocess.run(["desktop-file-validate", str(path)], capture_output=True, text=True)
    assert (result.returncode, result.stdout, result.stderr) == (0, "", "")
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(path)
    assert dict(entry["Desktop Entry"]) == {
        "Type": "Application",
        "Name": "tarnwick",
        "GenericName": "File Explorer",
        "Comment": "Browse folders, open files and search below a folder",
        "Icon": APPLICATION_ID,
        "Exec": "tarnwick %U",
        "TryExec": "tarnwick",
        "Terminal": "false",
        "Categories": "System;FileTools;FileManager;",
        "Keywords": "files;folders;explorer;browser;search;",
        "MimeType": "inode/directory;",
        "StartupNotify": "true",
        "StartupWMClass": APPLICATION_ID,
    }


def test_the_bus_can_start_the_program_as_the_desktops_file_manager(prefix):
    path = prefix / f"share/dbus-1/services/{APPLICATION_ID}.FileManager1.service"
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(path)
    service = dict(entry["D-BUS Service"])
    assert service["Name"] == "org.freedesktop.FileManager1"
    program, option = service["Exec"].split(" ")
    assert (Path(program).is_absolute(), Path(program).name, option) == (
        True, "tarnwick", "--gapplication-service")


def test_the_appstream_data_validates(prefix):
    path = prefix / f"share/metainfo/{APPLICATION_ID}.metainfo.xml"
    result = subprocess.run(
        ["appstreamcli", "validate", "--no-net", "--pedantic", str(path)],
        capture_output=True,
        text=True,
    )
    assert result.returncode == 0, result.stdout + result.stderr
    text = path.read_text()
    for part in [
        f"<id>{APPLICATION_ID}</id>",
        f'<launchable type="desktop-id">{APPLICATION_ID}.desktop</launchable>',
        f'<release version="{VERSION}" date="',
        '<content_rating type="oars-1.1"/>',
        "<binary>tarnwick</binary>",
    ]:
        assert part in text


def test_the_package_holds_exactly_the_installed_files(package):
    listing = subprocess.run(
        ["dpkg-deb", "--contents", str(package)], capture_output=True, text=True, check=True
    ).stdout
    files = {}
    for line in listing.splitlines():
        mode, owner, _size, _date, _time, path = line.split(maxsplit=5)
        assert owner == "root/root", line
        if not mode.startswith("d"):
            files[path.removeprefix("./usr/")] = mode
    assert sorted(files) == INSTALLED
    assert files.pop("bin/tarnwick") == "-rwxr-xr-x"
    assert set(files.values()) == {"-rw-r--r--"}


def test_the_package_depends_on_the_libraries_it_links_and_on_xdg_utils(package):
    def field(name):
        return subprocess.run(
            ["dpkg-deb", "--field", str(package), name], capture_output=True, text=True, check=True
        ).stdout.strip()

    assert (field("Package"), field("Version"), field("Architecture")) == (
        "tarnwick",
        VERSION,
        architecture(),
    )
    depends = [dependency.split()[0] for dependency in field("Depends").split(", ")]
    assert "xdg-utils" in depends
    for library in ["libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libbrotli1"]:
        assert library in depends
    assert subprocess.run(
        ["dpkg-deb", "--ctrl-tarfile", str(package)], capture_output=True, check=True
    ).stdout, "the control archive"
    control = subprocess.run(
        ["dpkg-deb", "--info", str(package)], capture_output=True, text=True, check=True
    ).stdout
    for script in ["preinst", "postinst", "prerm", "postrm"]:
        assert f" {script} " not in control, "no maintainer scripts"


def test_lintian_finds_no_errors(package):
    result = subprocess.run(
        ["lintian", "--fail-on", "error", "--tag-display-limit", "0", str(package)],
        capture_output=True,
        text=True,
    )
    assert result.returncode == 0, result.stdout + result.stderr
    assert not re.search(r"^E: ", result.stdout, re.MULTILINE), result.stdout


needs_display = pytest.mark.skipif(
    not os.environ.get("DISPLAY") or shutil.which("xdotool") is None,
    reason="needs an X display (make test-install runs under xvfb-run) and xdotool",
)


def wait_for(condition, timeout=30.0, message="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise TimeoutError(f"{message} not met after {timeout} s")


def window_named(title):
    found = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
        capture_output=True,
        text=True,
    ).stdout.split()
    return found[0] if found else None


def window_property(window, name):
    return subprocess.run(
        ["xprop", "-id", window, name], capture_output=True, text=True, check=True
    ).stdout.strip()


@needs_display
def test_the_installed_program_opens_its_window_under_its_application_id(prefix, tmp_path):
    home = tmp_path / "home"
    home.mkdir()
    environment = {
        "DISPLAY": os.environ["DISPLAY"],
        "HOME": str(home),
        "PATH": "/usr/bin:/bin",
        **{key: os.environ[key] for key in ("XAUTHORITY", "LANG") if key in os.environ},
    }
    output = tmp_path / "stdout.txt"
    with open(output, "wb") as stdout, open(tmp_path / "stderr.txt", "wb") as stderr:
        program = subprocess.Popen(
            [str(prefix / "bin/tarnwick")], env=environment, cwd=home, stdout=stdout, stderr=stderr
        )
    try:
        window = wait_for(lambda: window_named("files"), message='the window "files"')
        # The page inside came up and asked for its first listing.
        wait_for(lambda: output.read_text().startswith("user "), message="the first listing")
        assert window_property(window, "WM_CLASS") == (
            f'WM_CLASS(STRING) = "{APPLICATION_ID}", "{APPLICATION_ID}"'
        )
        # The window's icon is the program's own, found under its id.
        assert window_property(window, "_NET_WM_ICON").startswith("_NET_WM_ICON(CARDINAL) =")
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        subprocess.run(["xdotool", "key", "ctrl+q"], check=True)
        assert program.wait(timeout=15) == 0
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
    assert (tmp_path / "stderr.txt").read_text() == ""
