"""The window as a desktop program rather than a browser, driven with real clicks and key
presses: no menu of the web view's own, a row's menu with Open, the file commands and Copy path,
Select All on the search field, and the About dialog with the program's icon."""

from conftest import wait_until
from desktop_helpers import (
    SCREENSHOTS,
    capture_screen,
    click_element,
    click_page,
    clipboard_text,
    count_pixels,
    geometry,
    needs_xdotool,
    press,
    settle_input,
    viewable_windows,
    window_named,
)
from page_helpers import bar_items, components, go_to, scroll_to_row, wait_for_bar

pytestmark = needs_xdotool

# The folder drawn on the program's icon.
ICON_FOLDER = (0xF6, 0xC3, 0x4A)

MENU_ITEMS = """
const menu = document.querySelector(".row-menu");
return menu && [...menu.querySelectorAll("button")].map((item) =>
  [item.textContent, item === document.activeElement]);
"""


def menu_items(driver):
    """The open row menu's items as (label, focused), or None when no menu is open."""
    return driver.execute_script(MENU_ITEMS)


def menu_item(driver, label):
    return driver.execute_script(
        "return [...document.querySelectorAll('.row-menu > button')]"
        ".find((item) => item.textContent === arguments[0])",
        label,
    )


def test_a_right_click_shows_no_menu_of_the_web_views_own(app):
    wait_until(lambda: app.stdout().startswith("user "), message="the first listing")
    shown = viewable_windows()
    field = app.driver.find_element("css selector", "input")
    # Beside the list, on the search field, and on the ".." button.
    click_page(app.driver, 600, 300, button=3)
    click_element(app.driver, field, button=3)
    home = app.driver.find_element("css selector", ".file-wrapper > button")
    click_element(app.driver, home, button=3)
    settle_input(app.driver)
    assert viewable_windows() == shown
    assert menu_items(app.driver) is None


def test_a_rows_menu_copies_its_path_and_opens_it(app):
    driver = app.driver
    go_to(driver, app.home)
    click_element(driver, scroll_to_row(driver, "notes.txt"), button=3)
    wait_until(lambda: menu_items(driver), message="the row's menu")
    labels = ["Open", "Open With ▸", "Rename", "Copy", "Cut", "Move to Trash",
              "Delete permanently", "Copy path", "Properties"]
    assert menu_items(driver) == [[label, label == "Open"] for label in labels]
    capture_screen(SCREENSHOTS / "row-menu.png")

    # From the keyboard: Up to "Copy path" (the one before the last), Enter.
    press("Up", "Up")
    assert menu_items(driver) == [[label, label == "Copy path"] for label in labels]
    press("Return")
    wait_until(lambda: clipboard_text() == str(app.home / "notes.txt"), message="the clipboard")
    assert menu_items(driver) is None

    # Shift+F10 on a row opens its menu too; Escape closes it and does nothing else.
    driver.execute_script("arguments[0].focus()", scroll_to_row(driver, "docs"))
    press("shift+F10")
    wait_until(lambda: menu_items(driver), message="the row's menu from the keyboard")
    press("Escape")
    wait_until(lambda: menu_items(driver) is None, message="the menu closed")
    wait_for_bar(driver, bar_items(components(app.home)))

    # "Open" on a folder goes into it, as a click on the row does.
    click_element(driver, scroll_to_row(driver, "docs"), button=3)
    wait_until(lambda: menu_items(driver), message="the row's menu")
    click_element(driver, menu_item(driver, "Open"))
    wait_for_bar(driver, bar_items(components(app.home / "docs")))
    assert menu_items(driver) is None


def test_select_all_selects_the_search_field_and_nothing_else(app):
    driver = app.driver
    wait_until(lambda: app.stdout().startswith("user "), message="the first listing")
    field = driver.find_element("css selector", "input")
    field.send_keys("hello")
    driver.execute_script("document.activeElement.blur()")
    press("ctrl+a")
    wait_until(
        lambda: driver.execute_script(
            "const field = document.activeElement;"
            "return field.tagName === 'INPUT' && [field.selectionStart, field.selectionEnd]"
        )
        == [0, 5],
        message="the search field focused with its text selected",
    )
    # The page's own text (the list, the toggle) is not selected.
    assert "dotfiles" not in driver.execute_script("return String(getSelection())")
    press("BackSpace")
    wait_until(lambda: field.get_attribute("value") == "", message="the selected text deleted")


def test_the_about_dialog_shows_the_programs_icon(app):
    wait_until(lambda: app.stdout().startswith("user "), message="the first listing")
    # F10 opens the menu bar's first menu, the application's; its first item is About.
    press("F10", "Down", "Return")
    dialog = window_named("About tarnwick")
    box = geometry(dialog)
    drawn = wait_until(
        lambda: (count := count_pixels(capture_screen(SCREENSHOTS / "about.png"), box,
                                       ICON_FOLDER)) > 2000 and count,
        message="the icon's folder drawn in the dialog",
    )
    assert drawn > 2000
    press("Escape")
