"""The page with firmware of a user's own (test images): what is typed into the console reaches
USART2 once the firmware listens, and the board's button and LED work from the page."""

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys


def test_typed_line_reaches_usart2_and_its_echo_shows(image_page):
    page = image_page("usart_echo")
    page.wait(lambda: page.frame()["listening"], "USART2 listening")
    box = page.browser.find_element(By.ID, "console-in")
    page.wait(lambda: box.is_enabled(), "the console input enabled")
    box.send_keys("hello board", Keys.ENTER)
    out = page.wait(lambda: "hello board\r" in page.js(
        "return document.getElementById('console-out').textContent") or None, "the echo")
    assert out


def test_holding_b1_toggles_ld2(image_page):
    page = image_page("button_led")
    page.wait(lambda: page.frame()["t"] > 0.1, "the firmware running")
    assert not page.frame()["led"]
    b1 = page.browser.find_element(By.ID, "b1")
    ActionChains(page.browser).click_and_hold(b1).perform()
    page.wait(lambda: page.frame()["button"], "B1 held")
    held_from = page.frame()["t"]
    page.wait(lambda: page.frame()["t"] > held_from + 0.05, "50 ms of the press")
    ActionChains(page.browser).release(b1).perform()
    page.wait(lambda: not page.frame()["button"], "B1 released")
    page.wait(lambda: page.frame()["led"], "LD2 lit")
    assert page.js("return document.getElementById('ld2').classList.contains('on')")
