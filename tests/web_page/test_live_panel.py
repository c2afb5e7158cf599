"""The live page: what the canvas shows is the board's panel, and the controls move the board."""

import time

from conftest import headless_png, ascii_art
from png_pixels import lit_pixels


def test_canvas_is_the_panel_after_stepped_frames(page, tmp_path):
    page.pause_at_reset()
    page.step_frames(5)
    want = lit_pixels(headless_png(tmp_path, "--frames", "5"))
    got = page.canvas_lit()
    assert any(any(row) for row in want), "the headless panel is blank"
    assert ascii_art(got) == ascii_art(want)


def test_pause_stops_virtual_time(page):
    page.wait(lambda: page.frame()["t"] > 0.2, "virtual time passing")
    page.click("pause")
    page.settle("running", False)
    paused_at = page.frame()["t"]
    time.sleep(0.5)  # real time passes; the board must not
    assert page.frame()["t"] == paused_at
    assert page.js("return document.getElementById('time').textContent") == f"{paused_at:.3f} s"
    page.click("run")
    page.wait(lambda: page.frame()["t"] > paused_at, "virtual time going on")


def test_several_tabs_watch_and_one_drives(page, browser, server):
    first = browser.current_window_handle
    page.wait(lambda: page.frame()["driver"] == page.js("return window.corvale.state.frame.driver"))
    assert page.js("return document.getElementById('role').textContent").startswith("driving")
    browser.switch_to.new_window("tab")
    try:
        second = type(page)(browser, server)
        second.wait(lambda: second.frame()["pages"] == 2, "two pages attached")
        assert second.js("return document.getElementById('role').textContent") == "watching"
        assert second.js("return document.body.classList.contains('watching')")
        # A watcher's control is refused by the server, not only greyed out on the page.
        refused = second.js("""return fetch('/api/control', {method: 'POST',
            headers: {'Content-Type': 'application/json',
                      'X-Corvale-Page': String(window.corvale.state.frame.driver + 1)},
            body: JSON.stringify({action: 'pause'})}).then(r => r.status)""")
        assert refused == 409
        assert second.frame()["running"]
        second.click("take-control")
        second.wait(lambda: second.js("return document.getElementById('role').textContent")
                    .startswith("driving"), "the second tab driving")
        second.click("pause")
        second.settle("running", False)
    finally:
        browser.close()
        browser.switch_to.window(first)
    page.wait(lambda: page.frame()["pages"] == 1, "the second tab gone")
    assert page.js("return document.getElementById('role').textContent").startswith("driving")
