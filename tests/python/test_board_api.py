"""The corvale package's own promises, on the real images: runs that stop where asked, symbols
typed by their size, AAPCS calls, the bus record, the board's stops as exceptions, and a clear
error for each kind of bad input."""

import json

import pytest

import corvale


@pytest.fixture
def core(test_image):
    """The board-core image after its reset code has opened the FPU and parked in idle."""
    board = corvale.Board(test_image("board_core"))
    board.run(until="idle", timeout=0.01)
    return board


def test_until_stops_at_the_next_arrival(board):
    first = board.run(until="delay")
    assert (first.reason, first.function, board.pc) == ("until", "delay", board.symbol("delay").address)
    frames = board.panel.frames
    # From where it already is, the processor moves on first: the next pass's delay.
    again = board.run(until="delay")
    assert again.function == "delay" and again.cycles > first.cycles
    assert board.panel.frames == frames + 1
    assert board.run(until=board.symbol("delay").address).cycles > again.cycles


def test_until_text_stops_once_the_panel_shows_it(board):
    stop = board.run(until_text="3", timeout=1)
    assert (stop.reason, stop.place) == ("until_text", "panel")
    assert board.panel.lines()[3] == "3"
    # Already showing: the run ends where it is.
    assert board.run(until_text="az=-1.00").cycles == stop.cycles


def test_until_text_finds_console_output(test_image):
    board = corvale.Board(test_image("heap_starved"))
    stop = board.run(until_text="malloc succeeded", timeout=1)
    assert stop.place == "console"
    assert "malloc succeeded" in board.console.text


def test_goals_not_met_raise_timeout_with_where(board):
    with pytest.raises(corvale.Timeout, match=r"until_text='ax=9\.99' not reached in 0\.5 s") as e:
        board.run(until_text="ax=9.99", timeout=0.5)
    assert e.value.seconds == pytest.approx(0.5, abs=1e-6)
    assert e.value.function == board.function_at(e.value.pc) != ""
    with pytest.raises(corvale.Timeout):
        corvale.Board(board.elf, panel=False).run(frames=1, timeout=0.2)


def test_seconds_runs_that_long_of_virtual_time(board):
    stop = board.run(seconds=0.25)
    assert stop.reason == "seconds"
    assert 0.25 <= board.seconds < 0.25 + 1e-6
    board.run(seconds=0.25)
    assert 0.5 <= board.seconds < 0.5 + 1e-6
    assert board.cycles == pytest.approx(board.seconds * board.hclk_hz, abs=100)


@pytest.mark.parametrize("name, type, size, value", [
    ("count", None, 2, 0),        # uint16_t: typed by its size
    ("ax", None, 4, 0),           # a float's bits, as its size says
    ("ax", "f32", 4, 0.0),
    ("zz", None, 30, b"\0" * 30),  # char[30]: bytes
    ("zz", "str", 30, ""),
])
def test_symbols_are_typed_by_their_size_or_the_type_given(board, name, type, size, value):
    s = board.symbol(name, type)
    assert s.size == size
    assert s.value == value


def test_symbol_writes_reach_the_firmware(board):
    board.run(frames=2)
    zz = board.symbol("zz", "str")
    assert zz.value == "0"  # the counter's last text
    board.symbol("ax", "f32").value = 1.5
    assert board.read_memory(board.symbol("ax").address, 4) == b"\x00\x00\xc0\x3f"
    with pytest.raises(ValueError, match="does not fit u16"):
        board.symbol("count").value = 65536
    with pytest.raises(ValueError, match="too small for u32"):
        board.symbol("count", "u32")
    with pytest.raises(ValueError, match="no symbol 'cnt'"):
        board.symbol("cnt")


def test_call_passes_integers_pointers_and_floats(core, board):
    assert core.call("int_sum", 1, 20, 300, -1) == 320  # -1 is 0xFFFFFFFF in r3: wraps
    assert core.call("int_sum", 1, 2, 3, -10, returns="i32") == -4
    assert core.call("float_fma", 1.5, -2.0, 0.25, returns="f32") == -2.75
    board.run(until="delay")
    font = board.symbol("Font_7x10")
    board.call("SSD1306_GotoXY", 0, 50, returns=None)
    assert board.call("SSD1306_Putc", ord("A"), font, 1, returns="u8") == ord("A")
    assert board.call("SSD1306_Putc", 7, font, 1, returns="u8") == 0  # no glyph: refused
    board.call("SSD1306_UpdateScreen", returns=None)
    assert board.panel.lines()[5] == "A"


def test_call_refuses_what_the_board_cannot_pass(core):
    with pytest.raises(ValueError, match="stack are not supported"):
        core.call("int_sum", 1, 2, 3, 4, 5)
    with pytest.raises(ValueError, match="32-bit register"):
        core.call("int_sum", 1 << 32)
    with pytest.raises(TypeError, match="cannot pass"):
        core.call("int_sum", b"text")
    with pytest.raises(RuntimeError, match="at reset"):
        corvale.Board(core.elf).call("int_sum", 1)
    with pytest.raises(corvale.Timeout, match="count_forever did not return"):
        core.call("count_forever", timeout=0.001)


def test_bus_record_holds_each_bracket_in_order(board):
    board.run(frames=2)
    board.run(until="delay")  # the upload's last bracket has closed
    transactions = list(board.bus)
    assert len(transactions) == len(board.bus) > 0
    assert [t.start for t in transactions] == sorted(t.start for t in transactions)
    sensor_reads = [t for t in transactions if t.device == "MPU9250" and t.mosi[0] == 0xBB]
    assert len(sensor_reads) == 1  # ACCEL_XOUT_H with the read bit: one sample, one pass
    assert len(sensor_reads[0].miso) == 7
    last = board.bus[-1]
    assert (last.device, last.data, len(last.mosi)) == ("SSD1306", True, 128)
    assert json.loads(last.json())["mosi"] == last.mosi.hex(" ")
    board.bus.clear()
    assert list(board.bus) == []


def test_pins_show_the_chip_selects_idle_high(board):
    board.run(until="delay")
    assert (board.pin("PA0"), board.pin("PA1")) == (1, 1)
    with pytest.raises(ValueError, match="port A only"):
        board.pin("PB3")


# watch_probe commits the fault its variable watch_fault names once main is reached.
@pytest.mark.parametrize("fault, error, words, function, handler", [
    (1, corvale.StackOverflow, "stack overflow: sp 0x", "watch_recurse", ""),
    (2, corvale.StackOverflow, "below the heap's break", "watch_recurse", ""),
    (4, corvale.Stuck, "stuck in SPI_Write polling SPI1 SR", "SPI_Write", ""),
    (7, corvale.Parked, "instruction fetch from execute-never", "Default_Handler", "HardFault"),
])
def test_faults_raise_with_the_boards_sentence(test_image, fault, error, words, function, handler):
    board = corvale.Board(test_image("watch_probe"))
    board.run(until="main", timeout=1)
    board.symbol("watch_fault").value = fault
    with pytest.raises(corvale.BoardError) as e:
        board.run(seconds=3)
    assert type(e.value) is error
    assert words in str(e.value)
    assert (e.value.function, e.value.exception) == (function, handler)
    assert board.function_at(e.value.pc) == function
    assert isinstance(e.value, corvale.FirmwareFault) == (error is not corvale.Stuck)


def test_console_write_reaches_usart2_and_the_echo_comes_back(test_image):
    echo = corvale.Board(test_image("usart_echo"))
    echo.run(seconds=0.01)
    assert echo.console.read() == ""
    echo.console.write(b"hello\n")
    echo.console.write("\u00e9")  # text goes as UTF-8
    echo.run(seconds=0.01)
    assert echo.console.bytes == "hello\n\u00e9".encode("utf-8")


def test_reset_gives_the_same_run_again(board):
    board.sensor.accel = (0.25, 0.5, 0.75)
    board.run(frames=5)
    first = (board.cycles, board.panel.pixels(), board.panel.lines())
    board.reset()
    assert board.cycles == 0 and board.panel.frames == 0 and len(board.bus) == 0
    board.run(frames=5)
    assert (board.cycles, board.panel.pixels(), board.panel.lines()) == first


@pytest.mark.parametrize("make, error, words", [
    (lambda b: corvale.Board("/nonexistent.elf"), FileNotFoundError, "cannot open"),
    (lambda b: corvale.Board(__file__), corvale.ElfError, "not an ELF"),
    (lambda b: corvale.Board(b.elf, sensor=(1, 2)), ValueError, "give"),
    (lambda b: b.run(), TypeError, "give one of"),
    (lambda b: b.run(seconds=1, frames=2), TypeError, "alone"),
    (lambda b: b.run(seconds=-1), ValueError, "greater than 0"),
    (lambda b: b.run(frames=0), ValueError, "at least 1"),
    (lambda b: b.run(until_text=""), ValueError, "empty text"),
    (lambda b: b.panel.png("/nonexistent/dir/p.png"), OSError, "/nonexistent/dir/p.png"),
    (lambda b: setattr(b.sensor, "scenario", "shake.csv"), TypeError, "corvale.Scenario"),
    (lambda b: corvale.Scenario.parse("0,1,2\n"), ValueError, "scenario:1"),
])
def test_bad_input_is_one_clear_error(board, make, error, words):
    with pytest.raises(error, match=words):
        make(board)
