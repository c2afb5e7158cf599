"""corvale-sim's one-line checks for CI, run as a CI job runs them: --expect-text, --fail-text
and --timeout decide the exit status, and --junit writes what a CI system reads."""

import re
import subprocess
import xml.etree.ElementTree as ET

import pytest

FAULT, FAIL_TEXT, TIMEOUT, BAD_OPTION, OUTPUT_ERROR = 10, 20, 21, 2, 7


def run_sim(sim, *args):
    return subprocess.run([sim, "--headless", *args], capture_output=True, text=True, timeout=60)


def summary_seconds(out):
    return float(re.search(r"corvale-sim: ([0-9.]+) s virtual", out).group(1))


@pytest.mark.parametrize("image, args, status, stderr", [
    # Every expected text shows: success, and the run ends as soon as they have.
    ("product", ["--accel", "0.5,0,0.86", "--expect-text", "ax=-0.50", "--expect-text", "az=-0.86",
                 "--timeout", "5"], 0, ""),
    # One expected text never does: the run goes on to the timeout.
    ("product", ["--expect-text", "ax=-0.50", "--expect-text", "ay=0.00", "--timeout", "0.3"],
     TIMEOUT, 'expected text "ax=-0.50" not seen by 0.300 s'),
    # A fail text on the panel ends the run at once, even with expected texts still to come.
    ("product", ["--fail-text", "ay=0.00", "--expect-text", "9999", "--timeout", "5"],
     FAIL_TEXT, 'fail text "ay=0.00" seen on the panel at'),
    # Fail texts alone: a run that never shows them passes at its time.
    ("product", ["--fail-text", "assertion", "--timeout", "0.5"], 0, ""),
    # On the console: newlib's assertion message, then the processor parks in _exit.
    ("heap_starved", ["--fail-text", "assertion", "--timeout", "2"],
     FAIL_TEXT, 'fail text "assertion" seen on the console at'),
    # A fault before the expected texts showed is what the status tells.
    ("heap_starved", ["--expect-text", "ax=", "--timeout", "2"], FAULT,
     "firmware parked in _exit"),
    # The run ends as the console shows the expected text, before the processor parks.
    ("heap_starved", ["--expect-text", "malloc succeeded", "--timeout", "2"], 0, ""),
])
def test_checks_decide_the_exit_status(sim, corvale_elf, test_image, image, args, status, stderr):
    elf = corvale_elf if image == "product" else test_image(image)
    r = run_sim(sim, *args, elf)
    assert r.returncode == status, r.stderr
    assert stderr in r.stderr
    for text in [a for k, a in zip(args, args[1:]) if k in ("--expect-text", "--fail-text")]:
        assert re.search(rf'^check: (expect|fail)-text "{re.escape(text)}": ', r.stdout, re.M)
    if status == 0 and "--expect-text" in args:
        assert summary_seconds(r.stdout) < 0.1  # ended once all had shown, not at --timeout


def test_junit_report_lists_each_check(sim, corvale_elf, tmp_path):
    report = tmp_path / "checks.xml"
    # Markup characters are escaped; a control character XML cannot hold reads '?'.
    r = run_sim(sim, "--expect-text", "az=-1.00", "--expect-text", "ax=1.00", "--fail-text",
                '<"&>', "--fail-text", "\x01", "--timeout", "0.2", "--junit", str(report),
                corvale_elf)
    assert r.returncode == TIMEOUT, r.stderr
    suites = ET.parse(report).getroot()
    suite = suites.find("testsuite")
    assert (suites.get("tests"), suites.get("failures")) == ("5", "1")
    assert suite.get("name") == corvale_elf
    cases = {c.get("name"): c.find("failure") for c in suite.iter("testcase")}
    assert list(cases) == ["firmware runs without a fault", "expect-text: az=-1.00",
                           "expect-text: ax=1.00", 'fail-text: <"&>', "fail-text: ?"]
    assert cases["expect-text: ax=1.00"].get("message") == "not seen by 0.200 s"
    assert [n for n, f in cases.items() if f is not None] == ["expect-text: ax=1.00"]
    assert "az=-1.00" in suite.find("system-out").text


def test_junit_report_carries_the_firmware_fault(sim, test_image, tmp_path):
    report = tmp_path / "fault.xml"
    r = run_sim(sim, "--timeout", "2", "--junit", str(report), test_image("heap_starved"))
    assert r.returncode == FAULT
    case = ET.parse(report).getroot().find("testsuite/testcase")
    assert case.find("failure").get("message").startswith("parked in _exit")
    assert 'assertion "' in ET.parse(report).getroot().find("testsuite/system-out").text


@pytest.mark.parametrize("args, status, words", [
    (["--expect-text", ""], BAD_OPTION, "--expect-text: must not be empty"),
    (["--fail-text", ""], BAD_OPTION, "--fail-text: must not be empty"),
    (["--timeout", "0"], BAD_OPTION, "--timeout"),
    (["--timeout", "soon"], BAD_OPTION, "--timeout"),
    (["--junit", "/nonexistent/dir/r.xml"], OUTPUT_ERROR, "cannot write /nonexistent/dir/r.xml"),
])
def test_bad_check_options_are_one_line_errors(sim, corvale_elf, args, status, words):
    r = run_sim(sim, *args, corvale_elf)
    assert r.returncode == status
    assert words in r.stderr and r.stderr.count("\n") == 1
