"""The board's devices as a test sees them: the panel's picture and text, the sensor's input,
the serial console and the SPI bus's record."""

import os
from dataclasses import dataclass
from typing import List, Optional, Tuple

from corvale import _board

Scenario = _board.Scenario


@dataclass(frozen=True)
class Transaction:
    """One chip-select bracket on the SPI bus, as the device took it in and answered."""

    device: str  # "MPU9250", "SSD1306", or "none" (clocked with nothing selected)
    data: bool  # the panel's D/C line at the first byte: True for data, False for a command
    dc: Tuple[bool, ...]  # D/C at each byte
    mosi: bytes
    miso: bytes
    start: int  # cycle the chip select fell
    end: int  # cycle it rose
    line: str  # the same as one JSON line of corvale-sim --trace

    def json(self) -> str:
        return self.line


class Panel:
    """The SSD1306 panel as a person sees it: 128 x 64 pixels, x to the right, y down."""

    WIDTH = _board.PANEL_WIDTH
    HEIGHT = _board.PANEL_HEIGHT

    def __init__(self, board):
        self._core = board._core

    def lines(self) -> List[str]:
        """The text lines through the image's own font (Font7x10), down to the last non-empty
        one; a cell no glyph matches reads '?'."""
        return self._core.panel_lines()

    def text(self) -> str:
        """The text lines joined by newlines."""
        return "\n".join(self.lines())

    def pixels(self) -> List[List[int]]:
        """64 rows of 128 values, 1 for a lit pixel: pixels()[y][x]."""
        flat = self._core.panel_pixels()
        return [list(flat[y * self.WIDTH:(y + 1) * self.WIDTH]) for y in range(self.HEIGHT)]

    def ascii(self) -> str:
        """The picture as '#' (lit) and '.', one line per row."""
        return self._core.panel_ascii()

    def png(self, path, scale=4):
        """Writes the picture as a PNG file, each pixel `scale` x `scale` output pixels."""
        if not isinstance(scale, int) or not 1 <= scale <= 16:
            raise ValueError(f"scale must be a whole number from 1 to 16, got {scale!r}")
        self._core.panel_png(os.fspath(path), scale)

    @property
    def frames(self) -> int:
        """Full-screen uploads the panel has received since reset."""
        return self._core.frames

    @property
    def on(self) -> bool:
        return self._core.panel_on


class Sensor:
    """The MPU9250's acceleration input, in g."""

    def __init__(self, board):
        self._board = board
        self._core = board._core
        self._scenario = None

    @property
    def present(self) -> bool:
        return self._board._sensor_present

    def _check(self):
        if not self.present:
            raise RuntimeError("the board has no sensor (made with sensor=None)")

    @property
    def accel(self) -> Tuple[float, float, float]:
        """The acceleration the sensor feels now (source and tilt)."""
        return self._core.sensor_sample()

    @accel.setter
    def accel(self, g):
        self._check()
        x, y, z = (float(v) for v in g)
        self._core.sensor_constant(x, y, z)
        self._scenario = None

    @property
    def scenario(self) -> Optional[Scenario]:
        return self._scenario

    @scenario.setter
    def scenario(self, scenario):
        """Plays a corvale.Scenario over virtual time from 0 s (Scenario.load(path) reads a
        file of time_s,x,y,z lines)."""
        self._check()
        if not isinstance(scenario, Scenario):
            raise TypeError("give a corvale.Scenario (Scenario.load(path) or Scenario.parse(text))")
        self._core.sensor_scenario(scenario)
        self._scenario = scenario

    def gentle_tilt(self, period=6.0, degrees=20.0):
        """Gravity tilted `degrees` from +Z, circling once every `period` seconds."""
        self._check()
        self._core.sensor_gentle_tilt(float(period), float(degrees))
        self._scenario = None

    def tilt(self, dx_degrees, dy_degrees):
        """Tilts the board further (as the arrow keys of corvale-sim do): toward +X and +Y."""
        self._check()
        self._core.sensor_tilt(float(dx_degrees), float(dy_degrees))


class Console:
    """USART2's output (the firmware's stdout and stderr)."""

    def __init__(self, board):
        self._core = board._core
        self._read = 0

    @property
    def bytes(self) -> bytes:
        """Every byte sent since reset."""
        return self._core.console()

    @property
    def text(self) -> str:
        return self.bytes.decode("utf-8", "replace")

    def read(self) -> str:
        """What was sent since the last read()."""
        data = self._core.console()
        new, self._read = data[self._read:], len(data)
        return new.decode("utf-8", "replace")

    def write(self, data):
        """Sends bytes (or text, as UTF-8) to USART2's receiver: they arrive one 8N1 frame after
        another at the console's 115200 baud while the firmware's receiver is on, and wait until
        it is."""
        if isinstance(data, str):
            data = data.encode("utf-8")
        self._core.console_write(bytes(data))


class Bus:
    """The SPI bus's transactions since reset (or clear()); iterating reads them in order."""

    def __init__(self, board):
        self._core = board._core

    def __len__(self):
        return self._core.transaction_count()

    def __getitem__(self, index):
        count = len(self)
        if index < 0:
            index += count
        if not 0 <= index < count:
            raise IndexError(f"transaction {index} of {count}")
        return self._transaction(index)

    def __iter__(self):
        index = 0
        # Up to the end as it is at each step: a run between steps adds to what is left.
        while index < len(self):
            yield self._transaction(index)
            index += 1

    def _transaction(self, index):
        t = self._core.transaction(index)
        return Transaction(t[0], t[1], tuple(t[2]), *t[3:])

    def clear(self):
        self._core.clear_transactions()

    @property
    def recording(self) -> bool:
        return self._core.recording

    @recording.setter
    def recording(self, on):
        self._core.recording = bool(on)
