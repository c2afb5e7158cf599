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
