"""The product firmware as its user checks it: what the panel shows for a held sensor, which way
each axis reads under tilt, the pass counter's wrap, a board without its sensor, and the console
message when newlib's conversion finds no heap."""

import pytest

import corvale


# Four uploads: the blank one of the panel's start-up, then passes 0, 1 and 2. The firmware
# shows each axis with the opposite sign to the sensor's own, rounded to two decimals.
@pytest.mark.parametrize("accel, lines", [
    ((0.0, 0.0, 1.0), ["ax=0.00", "ay=0.00", "az=-1.00", "2"]),
    ((0.12, -0.5, 0.86), ["ax=-0.12", "ay=0.50", "az=-0.86", "2"]),
    ((-1.5, 1.99, -0.25), ["ax=1.50", "ay=-1.99", "az=0.25", "2"]),
])
def test_panel_after_four_frames(board, accel, lines):
    board.sensor.accel = accel
    board.run(frames=4)
    assert board.panel.lines() == lines
    assert board.panel.frames == 4


# Tilting the board 30 degrees puts sin(30) = 0.5 g of gravity on the axis tilted toward, and
# the panel shows it with the opposite sign; the other axis stays at zero.
@pytest.mark.parametrize("tilt, line, expected", [
    ((30, 0), 0, "ax=-0.50"),
    ((-30, 0), 0, "ax=0.50"),
    ((0, 30), 1, "ay=-0.50"),
    ((0, -30), 1, "ay=0.50"),
])
def test_sign_of_each_axis_under_tilt(board, tilt, line, expected):
    board.sensor.tilt(*tilt)
    board.run(frames=3)
    lines = board.panel.lines()
    assert lines[line] == expected
    assert lines[1 - line] in ("ax=0.00", "ay=0.00")
    assert lines[2] == "az=-0.87"  # cos(30) of gravity stays on Z


def test_upside_down_the_z_axis_reads_plus_one(board):
    board.sensor.accel = (0, 0, -1)
    board.run(frames=3)
    assert board.panel.lines()[2] == "az=1.00"


def test_counter_wraps_from_65535_to_0(board):
    board.run(frames=2)
    count = board.symbol("count")
    assert count.size == 2 and count.type == "u16"
    count.value = 65535
    board.run(frames=1)
    assert board.panel.lines()[3] == "65535"
    assert count.value == 0
    board.run(frames=1)
    assert board.panel.lines()[3] == "0"
    assert count.value == 1


@pytest.mark.corvale(sensor=None)
def test_absent_sensor_reads_as_all_ones_and_shows_zero(board):
    board.run(frames=4)
    # MISO floats high: each axis reads the count -1, 2/32768 g after the sign flip.
    assert board.symbol("accelBuf").value == b"\xff" * 6
    assert board.symbol("ax", "f32").value == 2.0 / 32768
    assert board.panel.lines() == ["ax=0.00", "ay=0.00", "az=0.00", "2"]
    assert board.console.text == ""
    with pytest.raises(RuntimeError, match="no sensor"):
        board.sensor.accel = (1, 0, 0)


def test_heap_exhaustion_prints_the_assertion_and_parks_in_exit(test_image):
    board = corvale.Board(test_image("heap_starved"))
    with pytest.raises(corvale.Parked) as parked:
        board.run(seconds=1)
    assert parked.value.function == "_exit"
    assert parked.value.exception == ""  # thread mode, not a fault handler
    assert str(parked.value).startswith("parked in _exit")
    message = board.console.read()
    assert message.startswith('assertion "') and "malloc" in message
    assert message.endswith("\n")
    assert board.console.read() == ""  # read() gives each byte once
    assert board.panel.lines() == []  # only the blank start-up frame came
    assert board.panel.frames == 1
