"""The live page: what the canvas shows is the board's panel, and the controls move the board."""

import base64
import re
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


def drop_golden(page, png):
    """Drops a PNG file on the panel as a person would drag one there."""
    page.js("""const bytes = Uint8Array.from(atob(arguments[0]), c => c.charCodeAt(0));
        const data = new DataTransfer();
        data.items.add(new File([bytes], 'golden.png', {type: 'image/png'}));
        document.getElementById('panel').dispatchEvent(
            new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));""",
            base64.b64encode(png).decode())


def test_a_dropped_golden_png_shows_the_pixels_that_differ(page, tmp_path):
    page.pause_at_reset()
    page.step_frames(6)
    now = headless_png(tmp_path, "--frames", "6")
    drop_golden(page, now)
    page.wait(lambda: page.js("return document.getElementById('golden-state').textContent")
              == "· identical", "identical")
    # Two uploads earlier the pass counter read two less: those pixels differ, nothing else.
    earlier = headless_png(tmp_path, "--frames", "4")
    drop_golden(page, earlier)
    state = page.wait(lambda: re.fullmatch(r"· (\d+) pixels differ", page.js(
        "return document.getElementById('golden-state').textContent")), "a difference")
    want = sum(a != b for ra, rb in zip(lit_pixels(earlier), lit_pixels(now))
               for a, b in zip(ra, rb))
    assert int(state.group(1)) == want > 0
    marked = page.js("""const c = document.getElementById('panel');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let n = 0;
        for (let i = 0; i < d.length; i += 4) if (d[i] > 200 && d[i + 1] < 200 && d[i + 2] > 150) n++;
        return n;""")
    assert marked > 0  # magenta or amber cells drawn over the panel
    page.click("golden-clear")
    page.wait(lambda: page.js("return document.getElementById('golden-state').textContent") == "",
              "the comparison cleared")
