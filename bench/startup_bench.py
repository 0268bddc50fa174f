"""Start-up of the release program against the bare WebKitGTK window, alternating in one run.

  startup_bench.py ROUNDS [NAME=PROGRAM ...]

Each round starts every program once, in an order that rotates from round to round, and
measures from the spawn to its ready line on standard output: the program's first open_root
line ("user NAME on os linux"), the bare window's "ready" at load-finished. Beside the wall
time it takes the CPU time (user and system, every thread) that the program and its WebKit
processes have used by then, which the other work on a shared machine disturbs much less.
Further NAME=PROGRAM pairs are timed the same way, as other builds of the program.
"""

import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

BUILD = Path(os.environ.get("TARNWICK_BUILD", Path(__file__).resolve().parents[1] / "build"))
TICKS = os.sysconf("SC_CLK_TCK")
TARGET = 1.05


def process_table():
    """{pid: (parent pid, CPU ticks so far)} of every process."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        table[int(entry)] = (int(fields[1]), int(fields[11]) + int(fields[12]))
    return table


def tree_of(root, table):
    """The pids of `root` and all its descendants."""
    tree, todo = set(), [root]
    while todo:
        pid = todo.pop()
        if pid in tree or pid not in table:
            continue
        tree.add(pid)
        todo.extend(child for child, (parent, _) in table.items() if parent == pid)
    return tree


def start_once(command, home):
    """(wall ms, CPU ms) from spawning `command` to its ready line."""
    # Without a session bus: a tarnwick already running there would take the window.
    environment = {key: value for key, value in os.environ.items()
                   if key != "DBUS_SESSION_BUS_ADDRESS"}
    environment["HOME"] = home
    started = time.monotonic()
    process = subprocess.Popen(
        command, cwd=home, env=environment, stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, start_new_session=True)
    try:
        while True:
            line = process.stdout.readline()
            if not line:
                raise RuntimeError(f"{command[0]} ended before its ready line")
            if line.startswith((b"user ", b"ready")):
                wall = (time.monotonic() - started) * 1000
                table = process_table()
                tree = tree_of(process.pid, table)
                cpu = sum(table[pid][1] for pid in tree) * 1000 / TICKS
                return wall, cpu, tree
    finally:
        end(process)


def end(process):
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()


def wait_gone(pids, timeout=10):
    """Waits until the processes of a finished start have gone, so that the next start has
    the machine to itself."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        alive = [pid for pid in pids if os.path.exists(f"/proc/{pid}")]
        if not alive:
            return
        for pid in alive:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        time.sleep(0.05)


def main(rounds, extra):
    programs = [("program", [str(BUILD / "tarnwick")]),
                ("bare window", [str(BUILD / "bench" / "bench_bare_window")])]
    programs += [(name, [path]) for name, path in (pair.split("=", 1) for pair in extra)]
    wall = {name: [] for name, _ in programs}
    cpu = {name: [] for name, _ in programs}
    with tempfile.TemporaryDirectory(prefix="tarnwick-bench-start-") as home:
        for round_index in range(rounds):
            for k in range(len(programs)):
                name, command = programs[(k + round_index) % len(programs)]
                elapsed, used, tree = start_once(command, home)
                wall[name].append(elapsed)
                cpu[name].append(used)
                wait_gone(tree)
                time.sleep(0.2)
    bare_wall, bare_cpu = wall["bare window"], cpu["bare window"]
    print(f"start-up, {rounds} rounds alternating (spawn to the program's first open_root line,"
          " or to the bare window's load-finished)")
    for name, _ in programs:
        ratios = [ours / bare for ours, bare in zip(wall[name], bare_wall)]
        cpu_ratios = [ours / bare for ours, bare in zip(cpu[name], bare_cpu)]
        print(f"  {name + ':':13} median {statistics.median(wall[name]):6.0f} ms wall,"
              f" {statistics.median(cpu[name]):6.0f} ms CPU")
        if name != "bare window":
            target = f" (target at most {TARGET})" if name == "program" else ""
            print(f"    median of per-round ratios to the bare window: wall"
                  f" {statistics.median(ratios):.2f}{target}, CPU {statistics.median(cpu_ratios):.2f}")


if __name__ == "__main__":
    main(int(sys.argv[1]), sys.argv[2:])
