"""Boards are independent: eight boards in eight threads (each run releases the interpreter's
lock) end with the same panels and cycle counts as the same eight runs one after another, and
boards stepped in turn give what each gives alone."""

import threading

import pytest

import corvale

BOARDS = 8


def sensor(i):
    return (0.1 * i - 0.4, 0.05 * i, 1.0 - 0.1 * i)


def outcome(board):
    return (board.cycles, board.instructions, board.panel.frames, board.panel.pixels(),
            board.panel.lines(), len(board.bus))


def run_one(elf, i):
    board = corvale.Board(elf, sensor=sensor(i))
    board.run(seconds=1.0)
    board.run(frames=3)
    return outcome(board)


def test_eight_threads_give_what_eight_runs_in_a_row_give(corvale_elf):
    in_a_row = [run_one(corvale_elf, i) for i in range(BOARDS)]
    results = [None] * BOARDS
    start = threading.Barrier(BOARDS)

    def worker(i):
        start.wait()
        results[i] = run_one(corvale_elf, i)

    threads = [threading.Thread(target=worker, args=(i,)) for i in range(BOARDS)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == in_a_row
    # The inputs differ, so equal results mean each board kept to its own.
    assert len({tuple(r[4]) for r in results}) == BOARDS


def test_boards_stepped_in_turn_match_each_alone(corvale_elf):
    alone = [run_one(corvale_elf, i) for i in (1, 6)]
    boards = [corvale.Board(corvale_elf, sensor=sensor(i)) for i in (1, 6)]
    for _ in range(10):
        for b in boards:
            b.run(seconds=0.1)
    for b in boards:
        b.run(frames=3)
    assert [outcome(b) for b in boards] == alone


def test_a_board_running_in_another_thread_refuses_other_calls(corvale_elf):
    board = corvale.Board(corvale_elf)
    errors = []
    runner = threading.Thread(target=lambda: board.run(seconds=200))
    runner.start()
    # The run lets go of the interpreter's lock, so this thread goes on meanwhile and finds the
    # board busy; once the run is over the board answers again.
    while runner.is_alive() and not errors:
        try:
            board.cycles
        except RuntimeError as e:
            errors.append(e)
    with pytest.raises(RuntimeError, match="running in another thread"):
        board.run(seconds=1)
    runner.join()
    assert "running in another thread" in str(errors[0])
    assert board.seconds >= 200
