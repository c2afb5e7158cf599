"""Corvale's virtual board from Python: run a firmware ELF, read its panel and console, set its
sensor, read and write its variables, call its functions (docs/testing.md).

    import corvale
    board = corvale.Board("build/corvale.elf", sensor=(0.5, 0, 0.86))
    board.run(frames=3)
    print(board.panel.text())
"""

from corvale.board import Board, Diagnostic, Stop
from corvale.devices import Scenario, Transaction
from corvale.errors import (BoardError, ElfError, FirmwareFault, NotModelled, Parked,
                            StackOverflow, Stuck, Timeout)
from corvale.symbols import TYPES, Symbol

__all__ = ["Board", "Diagnostic", "Stop", "Scenario", "Transaction", "Symbol", "TYPES",
           "BoardError", "ElfError", "FirmwareFault", "NotModelled", "Parked", "StackOverflow",
           "Stuck", "Timeout"]
