#!/usr/bin/env python3
"""`make bench`'s figure for boards in threads: the wall time of BOARDS boards run at once, one
per thread, as a ratio to the same boards run one after another (1/BOARDS is perfect sharing
of BOARDS free cores; 1.0 would mean the runs held the interpreter's lock). Prints one row and
adds the figure to the bench's JSON file."""

import argparse
import json
import os
import threading
import time

import corvale


def run(elf, seconds, i):
    board = corvale.Board(elf, sensor="tilt")
    board.sensor.tilt(3.0 * i, 0)
    board.run(seconds=seconds)
    return board.cycles


def timed(work):
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("elf")
    parser.add_argument("--boards", type=int, default=8)
    parser.add_argument("--seconds", type=float, default=30.0, help="virtual seconds per board")
    parser.add_argument("--json", help="bench JSON file to add the figure to")
    o = parser.parse_args()

    in_a_row, at_once = [], [None] * o.boards

    def one_by_one():
        in_a_row.extend(run(o.elf, o.seconds, i) for i in range(o.boards))

    def in_threads():
        def worker(i):
            at_once[i] = run(o.elf, o.seconds, i)
        threads = [threading.Thread(target=worker, args=(i,)) for i in range(o.boards)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()

    run(o.elf, 0.1, 0)  # loading the libraries is no part of either figure
    serial = timed(one_by_one)
    parallel = timed(in_threads)
    if at_once != in_a_row:
        raise SystemExit("bench: boards in threads ran other cycle counts than in a row")
    ratio = parallel / serial
    print(f"boards in threads: {o.boards} boards of {o.seconds:g} virtual s: {parallel:.2f} s at "
          f"once / {serial:.2f} s in a row = {ratio:.3f} (ideal {1 / o.boards:.3f} on "
          f"{o.boards} free cores; {os.cpu_count()} here)")
    if o.json:
        with open(o.json) as f:
            doc = json.load(f)
        doc["figures"]["boards_in_threads"] = {
            "figure": "boards in threads", "value": f"{ratio:.3f}", "target": "report",
            "status": "ok", "boards": o.boards, "virtual_seconds": o.seconds,
            "parallel_wall_seconds": parallel, "serial_wall_seconds": serial, "ratio": ratio,
            "cpu_count": os.cpu_count()}
        with open(o.json, "w") as f:
            json.dump(doc, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
