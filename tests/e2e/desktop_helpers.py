"""The window as the X server sees it: finding windows, real key presses and mouse clicks
through XTEST (xdotool), screen captures and their pixels, and the clipboard."""

import shutil
import subprocess
import time
from pathlib import Path

import pytest

from conftest import BUILD, wait_until

needs_xdotool = pytest.mark.skipif(
    shutil.which("xdotool") is None, reason="xdotool is not installed: no way to press keys"
)

SCREENSHOTS = BUILD / "e2e"


def window_named(title, timeout=15.0):
    """The id of the visible X window titled exactly `title`, once there is one."""

    def find():
        found = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
            capture_output=True,
            text=True,
        ).stdout.split()
        return found[0] if found else None

    return wait_until(find, timeout=timeout, message=f"a window titled {title!r}")


def geometry(window):
    """(x, y, width, height) of an X window on the screen."""
    shell = subprocess.run(
        ["xdotool", "getwindowgeometry", "--shell", window],
        capture_output=True,
        text=True,
        check=True,
    ).stdout
    values = dict(line.split("=", 1) for line in shell.split())
    return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))


def viewable_windows():
    """The ids of the top-level X windows now shown on the screen, menus and popups included."""
    children = subprocess.run(
        ["xwininfo", "-root", "-children"], capture_output=True, text=True, check=True
    ).stdout
    ids = [line.split()[0] for line in children.splitlines() if line.strip().startswith("0x")]
    shown = set()
    for window in ids:
        info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
        if "Map State: IsViewable" in info:
            shown.add(window)
    return shown


def focus_files_window():
    window = window_named("files")
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    return window


def press(*keys):
    """Presses keys in the "files" window, as a keyboard would."""
    focus_files_window()
    for key in keys:
        subprocess.run(["xdotool", "key", key], check=True)


# Counts, in the page, the F1 presses that reach it; F1 means nothing to the page or the window.
COUNT_F1 = """
if (!window.__f1Seen) {
  window.__f1Seen = 0;
  addEventListener("keydown", (event) => { if (event.key === "F1") window.__f1Seen++; }, true);
}
return window.__f1Seen;
"""


def settle_input(driver):
    """Returns once the page has handled every key press and click sent before: a key pressed
    after them through the same channel (F1) has reached the page."""
    seen = driver.execute_script(COUNT_F1)
    press("F1")
    wait_until(lambda: driver.execute_script(COUNT_F1) > seen,
               message="the key pressed after the earlier input")


def type_text(text):
    """Types `text` in the "files" window, one key per character."""
    focus_files_window()
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)


# GTK's double-click time where no desktop setting changes it, in seconds.
DOUBLE_CLICK_SECONDS = 0.4


def wait_out_double_click():
    """Lets the double-click time pass: a click where the one before was, sooner, is taken as
    that one's second click, which rows ignore."""
    time.sleep(DOUBLE_CLICK_SECONDS + 0.1)


def click_page(driver, x, y, button=1, count=1, delay_ms=60):
    """Clicks with mouse `button` at point (`x`, `y`) of the page, in CSS pixels, through the X
    server, `count` times `delay_ms` apart (two within the desktop's double-click time make a
    double-click); the page begins below the window's menu bar."""
    window = focus_files_window()
    _, _, _, height = geometry(window)
    top = height - driver.execute_script("return innerHeight")
    subprocess.run(
        ["xdotool", "mousemove", "--window", window, str(round(x)), str(round(top + y)),
         "click", "--repeat", str(count), "--delay", str(delay_ms), str(button)],
        check=True,
    )


def click_element(driver, element, button=1, count=1, delay_ms=60):
    """Clicks the middle of `element`'s first line box through the X server (see
    `click_page`)."""
    box = driver.execute_script(
        "const r = arguments[0].getClientRects()[0]; return [r.left, r.top, r.width, r.height]",
        element,
    )
    click_page(driver, box[0] + box[2] / 2, box[1] + box[3] / 2, button, count, delay_ms)


def wheel(turns, down=True, delay_ms=8):
    """Turns the mouse wheel `turns` notches over the middle of the "files" window, quickly."""
    window = focus_files_window()
    _, _, width, height = geometry(window)
    subprocess.run(
        ["xdotool", "mousemove", "--window", window, str(width // 2), str(height // 2),
         "click", "--repeat", str(turns), "--delay", str(delay_ms), "5" if down else "4"],
        check=True,
    )


def capture_screen(path):
    """Saves the whole X screen as a PNG at `path` and returns its pixels as a GdkPixbuf."""
    Path(path).parent.mkdir(parents=True, exist_ok=True)
    script = (
        "import gi, sys; gi.require_version('Gdk', '3.0'); from gi.repository import Gdk;"
        "root = Gdk.get_default_root_window();"
        "Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height())"
        ".savev(sys.argv[1], 'png', [], [])"
    )
    subprocess.run(["/usr/bin/python3", "-c", script, str(path)], check=True, timeout=30)
    import gi

    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf

    return GdkPixbuf.Pixbuf.new_from_file(str(path))


def count_pixels(image, box, colour, tolerance=8):
    """How many pixels of `image` inside `box` (x, y, width, height) are within `tolerance` of
    the RGB `colour` in every channel."""
    x0, y0, width, height = box
    pixels = image.get_pixels()
    stride, channels = image.get_rowstride(), image.get_n_channels()
    count = 0
    for y in range(max(0, y0), min(image.get_height(), y0 + height)):
        row = y * stride
        for x in range(max(0, x0), min(image.get_width(), x0 + width)):
            at = row + x * channels
            if all(abs(pixels[at + c] - colour[c]) <= tolerance for c in range(3)):
                count += 1
    return count


def clipboard_text():
    """The text on the desktop's clipboard (the CLIPBOARD selection)."""
    return subprocess.run(
        ["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True, timeout=10
    ).stdout
