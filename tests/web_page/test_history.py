"""Back in time and out of the page: the scrubber shows an earlier moment, "continue from here"
then runs as a fresh run with the inputs up to there, a recorded scenario replays on the command
line to the panel the page showed, and the downloads hold the traffic of their window."""

import json
import re
import subprocess

from conftest import SIM, ELF, ascii_art, headless_png
from png_pixels import lit_pixels


def counter_shown(page):
    """The pass counter, the panel's fourth line."""
    lines = page.frame()["text"]
    return int(lines[3]) if len(lines) > 3 and re.fullmatch(r"\d+", lines[3]) else None


def test_scrubber_shows_an_earlier_counter_and_continue_equals_a_fresh_run(page, tmp_path):
    page.pause_at_reset()
    page.step_frames(8)
    cycle_at_8 = page.frame()["cycles"]
    counter_at_8 = counter_shown(page)
    page.drag_tilt(150, -60)  # an input after frame 8, which "continue from here" drops
    page.step_frames(12)
    tilted = page.canvas_lit()
    counter_at_20 = counter_shown(page)
    assert counter_at_20 == counter_at_8 + 12

    page.scrub_to(cycle_at_8)
    page.wait(lambda: page.frame()["past"] and page.frame()["frames"] == 8, "frame 8 shown")
    assert counter_shown(page) == counter_at_8
    assert "history" in page.js("return document.getElementById('speed').textContent")

    page.click("continue")
    page.wait(lambda: not page.frame()["past"], "the live board again")
    assert page.frame()["frames"] == 8
    page.step_frames(12)
    fresh = lit_pixels(headless_png(tmp_path, "--frames", "20"))
    assert ascii_art(page.canvas_lit()) == ascii_art(fresh)
    assert ascii_art(tilted) != ascii_art(fresh), "the dropped tilt made no difference"


def test_recorded_scenario_replays_to_the_same_panel(page, tmp_path):
    page.pause_at_reset()
    page.step_frames(4)
    page.drag_tilt(100, 0)
    page.step_frames(4)
    page.drag_tilt(-60, 120)
    page.step_frames(4)
    page.click("b1")  # a press and release between frames
    page.step_frames(3)
    frames = page.frame()["frames"]
    page.click("screenshot")
    shot = page.downloaded(f"corvale-panel-{frames}.png")
    scenario = tmp_path / "recorded.csv"
    scenario.write_text(page.fetch_text("/api/scenario.csv"))
    replayed = headless_png(tmp_path, "--scenario", str(scenario), "--frames", str(frames))
    assert ascii_art(lit_pixels(shot)) == ascii_art(lit_pixels(replayed))
    level = headless_png(tmp_path, "--frames", str(frames))
    assert ascii_art(lit_pixels(shot)) != ascii_art(lit_pixels(level)), "the tilts showed nothing"


def test_trace_download_is_the_window_of_a_headless_trace(page, tmp_path):
    page.pause_at_reset()
    page.step_frames(40)
    frame = page.frame()
    window = frame["hz"] // 2  # half a virtual second
    got = [json.loads(line) for line in page.fetch_text("/api/bus.jsonl?seconds=0.5").splitlines()]
    full = tmp_path / "full.jsonl"
    subprocess.run([str(SIM), "--headless", "--frames", "40", "--trace", str(full), str(ELF)],
                   check=True, stdout=subprocess.DEVNULL, timeout=120)
    want = [json.loads(line) for line in full.read_text().splitlines()]
    want = [t for t in want if t["start_cycle"] >= frame["cycles"] - window]
    # The headless run ends inside the upload's last bracket; the page's board closed it.
    assert want[-1].get("unfinished") and not got[-1].get("unfinished")
    assert got[:-1] == want[:-1] and len(got) > 100
    vcd = page.fetch_text("/api/bus.vcd?seconds=0.5")
    assert "$var wire 1 b PA1_CS_OLED $end" in vcd
    stamps = [int(line[1:]) for line in vcd.splitlines() if re.fullmatch(r"#\d+", line)]
    assert stamps[1] >= frame["cycles"] - window and stamps[-1] == frame["cycles"]
