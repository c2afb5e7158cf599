"""Driving the board from the page: tilting by dragging reaches the sensor (the firmware's own
readout changes sign), the bus rows of a pass are the sensor read and the panel upload, and a
clicked pixel leads to the data byte that set it."""

import re

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By


def ax_shown(page):
    """The firmware's X reading as the panel shows it (it shows the sensor's sign inverted)."""
    lines = page.frame()["text"]
    match = re.match(r"ax=(-?\d+\.\d\d)", lines[0]) if lines else None
    return float(match.group(1)) if match else None


def test_dragging_the_board_changes_the_sign_on_the_panel(page):
    page.wait(lambda: ax_shown(page) == 0.0, "the level board's ax=0.00")
    page.drag_tilt(120, 0)  # right edge down: the sensor reads -X, the panel shows it positive
    page.wait(lambda: (ax_shown(page) or 0) > 0.5, "a positive ax after dragging right")
    g = page.js("return window.corvale.tilt.g()")
    assert g[0] < -0.5 and abs(g[1]) < 1e-9
    page.drag_tilt(-240, 0)
    page.wait(lambda: (ax_shown(page) or 0) < -0.5, "a negative ax after dragging left")
    assert page.frame()["accel"][0] > 0.5  # what the sensor was given, in the same event


def rows_shown(page):
    return page.js("""return [...document.querySelectorAll('#bus-rows .bus-row .what')]
                      .map(e => e.textContent)""")


def test_bus_rows_of_one_pass_are_the_sensor_read_and_the_upload(page):
    page.pause_at_reset()
    page.step_frames(3)
    rows = page.wait(lambda: rows_shown(page) or None, "bus rows")
    assert rows[0] == "MPU9250 read ACCEL_XOUT_H, 6 bytes"
    upload = rows[1:]
    assert len(upload) == 32 and all(r.startswith("SSD1306") for r in upload)
    data = [r for r in upload if r.startswith("SSD1306 data")]
    assert data == [f"SSD1306 data, page {p}, 128 bytes" for p in range(8)]
    sensor = page.frame()["rows"][0]
    assert len(sensor["to_device"].split()) == 7  # the register address and six bytes read


def test_clicking_a_pixel_marks_the_data_byte_that_set_it(page):
    page.pause_at_reset()
    page.step_frames(3)
    page.wait(lambda: rows_shown(page) or None, "bus rows")
    canvas = page.browser.find_element(By.ID, "panel")
    # Pixel (9, 12): column 9 of page 1 (rows 8-15) in the product's layout.
    size = canvas.size
    ActionChains(page.browser).move_to_element_with_offset(
        canvas, int((9.5 / 128 - 0.5) * size["width"]), int((12.5 / 64 - 0.5) * size["height"])) \
        .click().perform()
    hit = page.wait(lambda: page.js("""const h = document.querySelector('#bus-rows .hit');
        return h && [h.querySelector('.what').textContent, h.querySelector('.bytes b').textContent]"""),
                    "the marked row")
    assert hit[0] == "SSD1306 data, page 1, 128 bytes"
    row = next(r for r in page.frame()["rows"] if r["text"] == hit[0])
    assert hit[1].strip() == row["to_device"].split()[9]
