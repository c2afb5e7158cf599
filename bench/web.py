#!/usr/bin/env python3
"""`make bench`'s figures for corvale-sim --web, measured by a headless client (an event-stream
reader): the panel frames per second it receives while the board runs in real time (the
product uploads about 31 a second), and the board's speed as fast as possible with that client
attached, as a ratio to the same board run headless (target at least 0.9). The ratio compares
processor time per virtual second (the web process's every thread, the headless run's own), which
other work on the machine disturbs far less than wall time; both wall-clock speeds are printed
beside it. The same ratio in host instructions (callgrind, when valgrind is installed): the
product under the page's Session (corvale-session-run, a frame event each virtual second) against
corvale-sim --headless, each the difference of two runs past the time the kept rows fill, which
repeats exactly. Prints the rows and adds the figures to the bench's JSON file."""

import argparse
import json
import os
import re
import resource
import shutil
import subprocess
from concurrent.futures import ThreadPoolExecutor
import time
import urllib.request


def serve(sim, elf, *args):
    proc = subprocess.Popen([sim, "--web", "0", *args, elf], stdout=subprocess.PIPE, text=True)
    match = re.search(r"http://127\.0\.0\.1:\d+/", proc.stdout.readline())
    if not match:
        proc.kill()
        raise SystemExit("bench: corvale-sim --web printed no URL")
    return proc, match.group(0)


def cpu_seconds(pid):
    """Processor time (user and system, every thread) a process has used so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def frames(url, wall_seconds):
    """The frame events a reader receives in `wall_seconds`, with the wall time of each."""
    got = []
    with urllib.request.urlopen(url + "api/events", timeout=10) as stream:
        start = time.perf_counter()
        while time.perf_counter() - start < wall_seconds:
            line = stream.readline().decode()
            if line.startswith("data: ") and '"frames"' in line:
                got.append((time.perf_counter(), json.loads(line[6:])))
    return got


def measure(sim, elf, wall_seconds, *args, windows=1):
    """The frames of each of `windows` reads and the processor time the server used in each."""
    proc, url = serve(sim, elf, *args)
    try:
        frames(url, 0.5)  # the page's first look; the board settles into its pace
        out = []
        for _ in range(windows):
            cpu = cpu_seconds(proc.pid)
            got = frames(url, wall_seconds)
            out.append((got, cpu_seconds(proc.pid) - cpu))
        return out
    finally:
        proc.terminate()
        proc.wait(timeout=10)


def headless(sim, elf, virtual):
    """Virtual seconds per processor second and per wall second of a headless run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run([sim, "--headless", "--fast", "--seconds", str(virtual), elf], check=True,
                   stdout=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime
    return virtual / cpu, virtual / wall


# Virtual seconds of the callgrind runs: past the minute the kept rows and frame records take to
# fill, so the difference is the steady state a page sees.
CALLGRIND_SECONDS = (62, 82)


def instructions(command):
    """Host instructions callgrind counts for a command."""
    out = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                          *command], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True, check=True).stderr
    match = re.search(r"Collected : (\d+)", out)
    if not match:
        raise SystemExit(f"bench: callgrind printed no count for {command[0]}")
    return int(match.group(1))


def instructions_per_second(commands):
    """Host instructions per virtual second of each command (a function of the seconds)."""
    jobs = [command(s) for command in commands for s in CALLGRIND_SECONDS]
    with ThreadPoolExecutor(len(jobs)) as pool:
        counts = list(pool.map(instructions, jobs))
    span = CALLGRIND_SECONDS[1] - CALLGRIND_SECONDS[0]
    return [(counts[2 * i + 1] - counts[2 * i]) / span for i in range(len(commands))]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("elf")
    parser.add_argument("--sim", default="build/host/corvale-sim")
    parser.add_argument("--wall", type=float, default=5.0, help="seconds each figure reads")
    parser.add_argument("--session-run", default="build/host/corvale-session-run")
    parser.add_argument("--json", help="bench JSON file to add the figures to")
    o = parser.parse_args()
    figures = {}

    live, _ = measure(o.sim, o.elf, o.wall)[0]
    uploads = live[-1][1]["frames"] - live[0][1]["frames"]
    fps = uploads / (live[-1][0] - live[0][0])
    print(f"web frames: {fps:.1f} panel frames per second to a client in real time "
          f"({len(live)} events in {o.wall:g} s; target at least 30)")

    # Medians of three: other work on the machine moves single figures by a tenth or more.
    runs = measure(o.sim, o.elf, o.wall, "--fast", windows=3)
    web = sorted(((f[-1][1]["t"] - f[0][1]["t"]) / cpu,
                  (f[-1][1]["t"] - f[0][1]["t"]) / (f[-1][0] - f[0][0])) for f, cpu in runs)[1]
    virtual = round(max(10.0, web[1] * o.wall))
    alone = sorted(headless(o.sim, o.elf, virtual) for _ in range(3))[1]
    ratio = web[0] / alone[0]
    web_speed, headless_speed = web[1], alone[1]
    print(f"web speed: {web[0]:.0f} virtual s per processor s with a client "
          f"attached / {alone[0]:.0f} headless = {ratio:.2f} (target at least "
          f"0.9; wall clock: {web_speed:.0f}x and {headless_speed:.0f}x real time)")
    if shutil.which("valgrind") and os.path.exists(o.session_run):
        session, alone_ir = instructions_per_second([
            lambda s: [o.session_run, "--seconds", str(s), o.elf],
            lambda s: [o.sim, "--headless", "--fast", "--seconds", str(s), o.elf]])
        ir_ratio = alone_ir / session
        print(f"web cost: {session / 1e6:.2f}M host instructions per virtual s under the page's "
              f"Session / {alone_ir / 1e6:.2f}M headless: speed ratio {ir_ratio:.3f} (target at "
              f"least 0.9; callgrind)")
        figures["web_instruction_ratio"] = {
            "figure": "web speed with a client / headless, in host instructions",
            "value": f"{ir_ratio:.3f}", "target": ">= 0.9",
            "status": "ok" if ir_ratio >= 0.9 else "below target",
            "session_instructions_per_virtual_s": session,
            "headless_instructions_per_virtual_s": alone_ir}
    if o.json:
        with open(o.json) as f:
            doc = json.load(f)
        doc["figures"].update(figures)
        doc["figures"]["web_frames_per_second"] = {
            "figure": "web frames per second", "value": f"{fps:.1f}", "target": ">= 30",
            "status": "ok" if fps >= 30 else "below target", "events": len(live)}
        doc["figures"]["web_speed_ratio"] = {
            "figure": "web speed with a client / headless", "value": f"{ratio:.2f}",
            "target": ">= 0.9", "status": "ok" if ratio >= 0.9 else "below target",
            "web_virtual_s_per_cpu_s": web[0], "headless_virtual_s_per_cpu_s": alone[0],
            "web_speed": web_speed, "headless_speed": headless_speed}
        with open(o.json, "w") as f:
            json.dump(doc, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
