"""pytest plugin: a `board` fixture with the firmware under test, loaded fresh for each test.

The ELF comes from --corvale-elf PATH, else from the ini option corvale_elf (relative to the ini
file). Per-test board options go in a marker:

    @pytest.mark.corvale(sensor=None)           # no sensor on the bus
    @pytest.mark.corvale(elf="other.elf", panel=False)

Load it with `-p corvale.pytest_plugin` or `pytest_plugins = ["corvale.pytest_plugin"]` in the
top conftest.py. A failed test's report shows the board's panel text and console.
"""

import os

import pytest

import corvale


def pytest_addoption(parser):
    group = parser.getgroup("corvale", "Corvale virtual board")
    group.addoption("--corvale-elf", metavar="PATH", help="firmware ELF for the board fixture")
    parser.addini("corvale_elf", "firmware ELF for the board fixture (relative to the ini file)")


def pytest_configure(config):
    config.addinivalue_line(
        "markers", "corvale(**options): options of the test's board: elf=, sensor=, panel=, "
        "strict=, hse_mhz=... (see corvale.Board)")


def _default_elf(config):
    given = config.getoption("corvale_elf")
    if given:
        return given
    ini = config.getini("corvale_elf")
    if ini:
        base = config.inipath.parent if config.inipath else config.rootpath
        return str(base / ini)
    return None


@pytest.fixture
def corvale_elf(request):
    """The firmware ELF the board fixture loads."""
    marker = request.node.get_closest_marker("corvale")
    elf = (marker.kwargs.get("elf") if marker else None) or _default_elf(request.config)
    if not elf:
        pytest.fail("no firmware for the board fixture: give --corvale-elf PATH or set "
                    "corvale_elf in the ini file", pytrace=False)
    if not os.path.isfile(elf):
        pytest.fail(f"the firmware {elf} does not exist (build it first)", pytrace=False)
    return elf


@pytest.fixture
def board(request, corvale_elf):
    """A corvale.Board with the firmware at reset, made with the test's corvale marker options."""
    marker = request.node.get_closest_marker("corvale")
    options = {k: v for k, v in (marker.kwargs if marker else {}).items() if k != "elf"}
    return corvale.Board(corvale_elf, **options)


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    b = getattr(item, "funcargs", {}).get("board")
    if report.when != "call" or not report.failed or not isinstance(b, corvale.Board):
        return
    try:
        text = b.panel.text()
    except RuntimeError as e:  # an image without the firmware's font
        text = f"({e})"
    report.sections.append(("corvale board", f"at {b.seconds:.3f} s virtual, "
                            f"{b.panel.frames} frames\npanel:\n{text}\nconsole:\n"
                            f"{b.console.text}"))
