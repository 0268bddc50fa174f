"""Real input for the program's window through XTEST (xdotool): key presses, clicks of any
mouse button, double-clicks and wheel turns at an element's place on the screen."""

import shutil
import subprocess

import pytest

needs_xdotool = pytest.mark.skipif(
    shutil.which("xdotool") is None, reason="xdotool is not installed: no way to press keys"
)


def files_window():
    """The X window id of the program's window, titled "files"."""
    return subprocess.run(
        ["xdotool", "search", "--name", "^files$"], capture_output=True, text=True, check=True
    ).stdout.split()[0]


def press(*keys):
    """Types keys into the "files" window as a keyboard would, one after another."""
    window = files_window()
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    for key in keys:
        subprocess.run(["xdotool", "key", key], check=True)


def type_text(text):
    """Types `text` into the "files" window, one key per character."""
    window = files_window()
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)


def screen_point(driver, element):
    """The screen position of the middle of `element`'s first line. The page fills the bottom
    of the window, below the menu bar; under Xvfb there is no window frame."""
    geometry = subprocess.run(
        ["xdotool", "getwindowgeometry", "--shell", files_window()],
        capture_output=True, text=True, check=True,
    ).stdout
    values = dict(line.split("=", 1) for line in geometry.split())
    left, top, height = int(values["X"]), int(values["Y"]), int(values["HEIGHT"])
    box = driver.execute_script(
        "const r = arguments[0].getClientRects()[0];"
        "return [r.left + Math.min(r.width / 2, 40), r.top + Math.min(r.height / 2, 10),"
        "        innerHeight]", element)
    x, y, page_height = box
    return left + round(x), top + (height - page_height) + round(y)


def click(driver, element, button=1, count=1, delay_ms=60):
    """Moves the pointer onto `element` and clicks `button` `count` times, `delay_ms` apart
    (two within the desktop's double-click time make a double-click)."""
    x, y = screen_point(driver, element)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y)], check=True)
    subprocess.run(["xdotool", "click", "--repeat", str(count), "--delay", str(delay_ms),
                    str(button)], check=True)


def side_button(driver, element, button):
    """Clicks the mouse's back (8) or forward (9) button over `element`."""
    click(driver, element, button=button)


def wheel(driver, turns, down=True, delay_ms=8):
    """Turns the wheel `turns` notches over the middle of the page, quickly."""
    geometry = subprocess.run(
        ["xdotool", "getwindowgeometry", "--shell", files_window()],
        capture_output=True, text=True, check=True,
    ).stdout
    values = dict(line.split("=", 1) for line in geometry.split())
    x = int(values["X"]) + int(values["WIDTH"]) // 2
    y = int(values["Y"]) + int(values["HEIGHT"]) // 2
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y)], check=True)
    subprocess.run(["xdotool", "click", "--repeat", str(turns), "--delay", str(delay_ms),
                    "5" if down else "4"], check=True)
