"""One headless Chromium per test file, and a fresh corvale-sim --web per test: the board, the
server and the page the tests look at."""

import json
import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import time
import urllib.request

import pytest
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

ROOT = pathlib.Path(__file__).resolve().parents[2]
SIM = pathlib.Path(os.environ.get("CORVALE_SIM", ROOT / "build/host/corvale-sim"))
ELF = pathlib.Path(os.environ.get("CORVALE_ELF", ROOT / "build/corvale.elf"))
TEST_IMAGES = pathlib.Path(os.environ.get("CORVALE_TEST_IMAGES_DIR",
                                          ROOT / "build/firmware/test-images"))
WAIT = 20  # seconds any one condition may take to show on the page


class Server:
    """corvale-sim --web on a free port; `url` is the page."""

    def __init__(self, *args, elf=ELF):
        self.proc = subprocess.Popen([str(SIM), "--web", "0", *args, str(elf)],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        match = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not match:
            self.proc.kill()
            raise AssertionError(f"no URL from corvale-sim: {line!r} {self.proc.stderr.read()}")
        self.port = int(match.group(1))
        self.url = match.group(0)

    def post(self, path, body):
        request = urllib.request.Request(self.url + path.lstrip("/"), json.dumps(body).encode(),
                                         {"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=WAIT) as reply:
            return json.load(reply)

    def stop(self):
        self.proc.terminate()
        try:
            code = self.proc.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise
        assert code == 0, f"corvale-sim --web ended with {code}: {self.proc.stderr.read()}"


@pytest.fixture
def server():
    s = Server()
    yield s
    s.stop()


@pytest.fixture
def image_page(browser):
    """The page of a server running a firmware test image: image_page("usart_echo")."""
    servers = []

    def start(name):
        servers.append(Server(elf=TEST_IMAGES / f"{name}.elf"))
        return Page(browser, servers[-1])
    yield start
    for s in servers:
        s.stop()


@pytest.fixture(scope="module")
def browser():
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    driver_path = shutil.which("chromedriver")
    assert chromium and driver_path, "chromium and chromium-driver must be installed"
    profile = tempfile.mkdtemp(prefix="corvale-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", f"--user-data-dir={profile}", "--window-size=1400,1100"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    options.add_experimental_option("prefs", {"download.default_directory": profile,
                                              "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service(executable_path=driver_path), options=options)
    driver.download_dir = pathlib.Path(profile) / "downloads"
    driver.download_dir.mkdir()
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": str(driver.download_dir)})
    yield driver
    driver.quit()
    shutil.rmtree(profile, ignore_errors=True)


class Page:
    """The page of one server in the browser, with waits on what it shows."""

    def __init__(self, browser, server):
        self.browser, self.server = browser, server
        browser.get(server.url)
        self.wait(lambda: self.js("return window.corvale?.state.frame != null"))

    def js(self, script, *args):
        return self.browser.execute_script(script, *args)

    def wait(self, condition, what="the page"):
        return WebDriverWait(self.browser, WAIT, poll_frequency=0.05).until(
            lambda _: condition(), f"{what} did not show in {WAIT} s")

    def frame(self):
        return self.js("return window.corvale.state.frame")

    def click(self, element_id):
        self.browser.find_element(By.ID, element_id).click()

    def settle(self, key, value):
        """Waits until the last frame's `key` is `value`."""
        return self.wait(lambda: self.frame()[key] == value, f"{key} = {value}")

    def pause_at_reset(self):
        """Paused, at reset: the board's state from here is the tests' to make."""
        self.click("pause")
        self.settle("running", False)
        self.click("reset")
        self.settle("frames", 0)

    def step_frames(self, count):
        for n in range(self.frame()["frames"] + 1, self.frame()["frames"] + count + 1):
            self.click("step")
            self.settle("frames", n)

    def fetch_text(self, path):
        """What the page's own fetch of `path` gets (so the request carries its origin)."""
        return self.js("return fetch(arguments[0]).then(r => r.text())", path)

    def downloaded(self, name):
        """The bytes of a file the page downloaded, once it is complete."""
        path = self.browser.download_dir / name
        self.wait(lambda: path.exists() and path.stat().st_size > 0, f"the download {name}")
        return path.read_bytes()

    def scrub_to(self, cycle):
        """Moves the history scrubber as a person would, to `cycle`."""
        self.js("""const s = document.getElementById('scrubber');
                   s.value = String(arguments[0]);
                   s.dispatchEvent(new Event('input'));
                   s.dispatchEvent(new Event('change'));""", cycle)

    def drag_tilt(self, dx, dy):
        stage = self.browser.find_element(By.ID, "tilt-stage")
        ActionChains(self.browser).move_to_element(stage).click_and_hold() \
            .move_by_offset(dx // 2, dy // 2).move_by_offset(dx - dx // 2, dy - dy // 2) \
            .release().perform()

    def canvas_lit(self):
        """The canvas's 128 x 64 pixels (True: lit), read from the drawn canvas itself."""
        return self.js("""
            const c = document.getElementById('panel'), s = c.width / 128;
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            const rows = [];
            for (let y = 0; y < 64; y++) {
              const row = [];
              for (let x = 0; x < 128; x++) {
                const i = (y * s * c.width + x * s) * 4;
                row.push(d[i] + d[i + 1] + d[i + 2] > 3 * 0x40);
              }
              rows.push(row);
            }
            return rows;""")


@pytest.fixture
def page(browser, server):
    return Page(browser, server)


def headless_png(tmp_path, *args):
    """The panel as `corvale-sim --headless ... --png` leaves it, as PNG bytes."""
    out = tmp_path / "headless.png"
    subprocess.run([str(SIM), "--headless", *args, "--png", str(out), str(ELF)], check=True,
                   stdout=subprocess.DEVNULL, timeout=120)
    return out.read_bytes()


def ascii_art(lit):
    return "\n".join("".join("#" if p else "." for p in row) for row in lit)
