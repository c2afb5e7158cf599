"""Corvale's virtual board from Python: run a firmware ELF, read its panel and console, set its
sensor, read and write its variables, call its functions (docs/testing.md).

    import corvale
    board = corvale.Board("build/corvale.elf", sensor=(0.5, 0, 0.86))
    board.run(frames=3)
    print(board.panel.text())
"""

from corvale.board import (  # noqa: F401
    Board, Diagnostic, Scenario, Stop, Symbol, Transaction, TYPES)
from corvale.errors import (  # noqa: F401
    BoardError, ElfError, FirmwareFault, NotModelled, Parked, StackOverflow, Stuck, Timeout)
