"""The virtual board for scripts and tests: a firmware ELF running on the emulated STM32F411 with
its sensor and panel, driven and looked at in the terms a user of the real board has.

Every board is an object of its own: several run side by side in one process and in threads
(a run releases the interpreter's lock), each giving what it would give alone.
"""

import os
import struct
from dataclasses import dataclass
from typing import List

from corvale import _board
from corvale.devices import Bus, Console, Panel, Scenario, Sensor
from corvale.errors import BY_KIND
from corvale.symbols import TYPES, Symbol

DEFAULT_TIMEOUT = 60.0  # virtual seconds a goal (frames=, until=, until_text=) has by default
CALL_TIMEOUT = 1.0  # virtual seconds a called function has to return

@dataclass(frozen=True)
class Stop:
    """Where a run that met its goal stopped.

    reason: "seconds", "frames", "until" or "until_text"; place: for until_text, "panel" or
    "console".
    """

    reason: str
    seconds: float
    cycles: int
    pc: int
    function: str
    place: str = ""


@dataclass(frozen=True)
class Diagnostic:
    """A model's finding that is not the firmware's output ("not modelled", "guest error"...)."""

    kind: str
    message: str
    pc: int
    address: int
    cycle: int


def _raise_for(end, board, goal_words):
    if end.kind not in BY_KIND:
        return
    message = end.message
    if end.kind == "timeout":
        where = f"{end.function} (pc 0x{end.pc:08x})" if end.function else f"pc 0x{end.pc:08x}"
        message = f"{goal_words} at {board.seconds:.3f} s of virtual time, in {where}"
    raise BY_KIND[end.kind](message, kind=end.kind, pc=end.pc, function=end.function,
                            exception=end.exception, seconds=board.seconds)


class Board:
    """A virtual board running `elf` from reset.

    sensor: (x, y, z) in g held still (the default: flat, 1 g on Z); "tilt" for the gentle tilt
    of `make run`; a corvale.Scenario; None for no sensor on the bus (MISO floats high).
    panel: False for no panel on the bus. strict: True stops a run at an access no model
    implements (corvale.NotModelled); by default such accesses are only noted in diagnostics.
    """

    def __init__(self, elf, sensor=(0.0, 0.0, 1.0), panel=True, *, hse_mhz=8.0,
                 fast_forward=True, hot_code=True, strict=False, stuck_after=1.0,
                 record_bus=True):
        self.elf = os.fspath(elf)
        self._sensor_present = sensor is not None and sensor is not False
        self._core = _board.Board(self.elf, self._sensor_present, bool(panel), float(hse_mhz),
                                  bool(fast_forward), bool(hot_code), bool(strict),
                                  float(stuck_after), bool(record_bus))
        self.panel = Panel(self)
        self.sensor = Sensor(self)
        self.console = Console(self)
        self.bus = Bus(self)
        if sensor == "tilt":
            self.sensor.gentle_tilt()
        elif isinstance(sensor, Scenario):
            self.sensor.scenario = sensor
        elif self._sensor_present:
            if isinstance(sensor, str) or len(sensor) != 3:
                raise ValueError(f"sensor: give (x, y, z) in g, 'tilt', a corvale.Scenario or "
                                 f"None, got {sensor!r}")
            self.sensor.accel = sensor

    def __repr__(self):
        return f"<corvale.Board {self.elf} at {self.seconds:.3f} s>"

    # --- running ---

    def run(self, seconds=None, *, frames=None, until=None, until_text=None, timeout=None) -> Stop:
        """Runs on from where the board is, for `seconds` of virtual time, or until a goal:
        `frames` more panel uploads, the processor at `until` (a symbol or an address; the next
        time it gets there), or `until_text` on the panel or the console (at once if it already
        shows). A goal not met within `timeout` virtual seconds (default 60) raises
        corvale.Timeout; a fault, a parked or stuck processor raises its error."""
        goals = [(k, v) for k, v in (("frames", frames), ("until", until),
                                      ("until_text", until_text)) if v is not None]
        if seconds is not None:
            if goals or timeout is not None:
                raise TypeError("seconds= runs for that long: give it alone, or one goal "
                                "(frames=, until=, until_text=) with timeout=")
            end = self._core.run_seconds(float(seconds))
            words = ""
        elif len(goals) != 1:
            raise TypeError("give one of seconds=, frames=, until=, until_text=")
        else:
            goal, target = goals[0]
            limit = DEFAULT_TIMEOUT if timeout is None else float(timeout)
            words = f"{goal}={target!r} not reached in {limit:g} s"
            if goal == "frames":
                if not isinstance(frames, int) or frames < 1:
                    raise ValueError(f"frames must be a whole number of at least 1, got {frames!r}")
                end = self._core.run_frames(frames, limit)
            elif goal == "until":
                end = self._core.run_until_address(self._address_of(until), limit)
            else:
                if not isinstance(until_text, str):
                    raise TypeError(f"until_text must be a str, got {until_text!r}")
                end = self._core.run_until_text(until_text, limit)
        _raise_for(end, self, words)
        return Stop(end.kind, self.seconds, self.cycles, end.pc, end.function, end.place)

    def call(self, function, *args, returns="u32", timeout=CALL_TIMEOUT):
        """Calls a function of the image per the AAPCS and returns its result: int, bool and
        corvale.Symbol (its address: a pointer) arguments in r0-r3, float arguments (single
        precision) in s0-s15. returns: a type of TYPES for r0 ("f32" for s0), or None."""
        name = function.name if isinstance(function, Symbol) else function
        if self.cycles == 0:
            raise RuntimeError("the board is at reset: run it to main first "
                               "(board.run(until='main')), so the image's data and FPU are set up")
        ints, floats = [], []
        for a in args:
            if isinstance(a, Symbol):
                ints.append(a.address)
            elif isinstance(a, (bool, int)):
                if not -(1 << 31) <= a < (1 << 32):
                    raise ValueError(f"{a} does not fit a 32-bit register")
                ints.append(a & 0xFFFFFFFF)
            elif isinstance(a, float):
                floats.append(a)
            else:
                raise TypeError(f"cannot pass {a!r}: give ints, floats or corvale.Symbol pointers")
        if len(ints) > 4 or len(floats) > 16:
            raise ValueError("at most 4 integer or pointer arguments (r0-r3) and 16 float "
                             "arguments (s0-s15): arguments on the stack are not supported")
        if returns is not None and returns not in TYPES:
            raise ValueError(f"unknown return type {returns!r}: one of {', '.join(TYPES)} or None")
        result = self._core.call(name, ints, floats, float(timeout))
        _raise_for(result.end, self, f"{name} did not return in {float(timeout):g} s")
        if returns is None:
            return None
        if returns == "f32":
            return result.s0
        fmt = TYPES[returns]
        if struct.calcsize(fmt) > 4:
            raise ValueError(f"{returns} results do not fit r0: use u32, i32 or smaller")
        return struct.unpack(fmt, struct.pack("<I", result.r0)[:struct.calcsize(fmt)])[0]

    def reset(self):
        """Back to the reset state with the image loaded again; the sensor input is kept."""
        self._core.reset()
        self.console._read = 0

    # --- looking and changing ---

    def symbol(self, name, type=None) -> Symbol:
        info = self._core.symbol(name)
        if info is None:
            raise ValueError(f"the image has no symbol {name!r}")
        return Symbol(self, name, info[0], info[1], info[2], type)

    def _address_of(self, where):
        if isinstance(where, Symbol):
            return where.address
        if isinstance(where, str):
            return self.symbol(where).address
        if isinstance(where, int) and 0 <= where < (1 << 32):
            return where
        raise TypeError(f"until must be a symbol name or an address, got {where!r}")

    def function_at(self, address) -> str:
        return self._core.function_at(address)

    def read_memory(self, address, size) -> bytes:
        return self._core.read(address, size)

    def write_memory(self, address, data):
        self._core.write(address, bytes(data))

    def pin(self, name) -> int:
        """The level of a port A pin ("PA5"): 1 high, 0 low."""
        text = str(name).upper()
        if text.startswith("PA") and text[2:].isdigit() and int(text[2:]) < 16:
            return self._core.pin(int(text[2:]))
        raise ValueError(f"the board models port A only: PA0 to PA15, got {name!r}")

    def set_analog(self, pin, volts):
        """The voltage on an ADC1 input ("PA0"; PA0-PA7, PB0-PB1, PC0-PC5), 0 to 3.6 V, from now
        on; ValueError for another pin or a voltage out of range."""
        self._core.set_analog(str(pin), float(volts))

    def set_temperature(self, celsius):
        """The die temperature the ADC's sensor (channel 18) reads; 25 degC from the start."""
        self._core.set_temperature(float(celsius))

    @property
    def diagnostics(self) -> List[Diagnostic]:
        return [Diagnostic(*d) for d in self._core.diagnostics()]

    @property
    def cycles(self) -> int:
        """Processor cycles since reset."""
        return self._core.cycles

    @property
    def seconds(self) -> float:
        """Virtual time since reset, following the clock's changes."""
        return self._core.seconds

    @property
    def instructions(self) -> int:
        return self._core.instructions

    @property
    def hclk_hz(self) -> int:
        return self._core.hclk_hz

    @property
    def pc(self) -> int:
        return self._core.pc

    @property
    def heap_break(self) -> int:
        """_sbrk's break as the image holds it, 0 before the first allocation."""
        return self._core.heap_break
