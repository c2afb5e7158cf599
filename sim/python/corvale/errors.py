"""What a run or a call raises when the firmware cannot go on, or a goal was not met in time.

The message is the board's own sentence ("parked in _exit (0x080051ba) in thread mode: _exit
called"); the attributes say where: ``pc``, ``function``, ``exception`` (the handler the processor
is in, "" in thread mode), ``kind`` and the virtual time ``seconds``.
"""

from corvale._board import ElfError  # a ValueError: not an Arm executable, ...

__all__ = ["ElfError", "BoardError", "FirmwareFault", "Parked", "StackOverflow", "NotModelled",
           "Stuck", "Timeout", "BY_KIND"]


class BoardError(Exception):
    """A run that ended short of its goal."""

    def __init__(self, message, *, kind="", pc=0, function="", exception="", seconds=0.0):
        super().__init__(message)
        self.message = message
        self.kind = kind
        self.pc = pc
        self.function = function
        self.exception = exception
        self.seconds = seconds


class FirmwareFault(BoardError):
    """The processor faulted in a way the board cannot continue from (double fault, bad vector)."""


class Parked(FirmwareFault):
    """The processor branches to itself for good: a fault handler, LoopForever, _exit."""


class StackOverflow(FirmwareFault):
    """The stack pointer went below the heap's break or the stack's reserved limit."""


class NotModelled(FirmwareFault):
    """A register no model implements was accessed on a board made with strict=True."""


class Stuck(BoardError):
    """The firmware polls a register that never changes, with no output, for too long."""


class Timeout(BoardError):
    """frames=, until=, until_text= or a call was not reached in the virtual time given."""


# The board's own stops, by the kind corvale._board names them.
BY_KIND = {
    "parked": Parked,
    "fault": FirmwareFault,
    "stack_overflow": StackOverflow,
    "not_modelled": NotModelled,
    "stuck": Stuck,
    "timeout": Timeout,
}
