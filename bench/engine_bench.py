#!/usr/bin/env python3
"""End-to-end timings of the engine over generated waters, as whole processes.

Each case runs the engine on a file of waters from tools/gen_waters.py (pH 6 to 8.8,
hardness 10 to 300 mg/L as CaCO3, DOC 0.2 to 20 mg C/L or none, 5 to 25 degrees C) with
the copper / fathead minnow parameter file, RUNS times after one warm-up run, timed by
the kernel's accounting of the finished process. It prints the wall and user seconds of
the whole process (start-up, loading, reading, solving, writing) as minimum and median,
the median wall time per water, and the peak resident memory of one more run under
/usr/bin/time -v. The memory section runs the same kind of file at 100 and at 2000
waters: a run that streams keeps the peak flat.

    python3 bench/engine_bench.py --engine build/engine/VESK_ROV8 [--runs 5] [--quick]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MODEL = os.path.join(ROOT, "data", "Model", "Cu_Fathead_Minnow_1_1_01.dat")
DATABASE = os.path.join(ROOT, "data", "Model", "VESK_Organic.db")
GENERATOR = os.path.join(ROOT, "tools", "gen_waters.py")
TIME = "/usr/bin/time"

# (label, waters, generator flags, engine options)
CASES = [
    ("speciation, DOC-free", 2000, ["--doc-free"], "/QQ"),
    ("speciation with DOC", 2000, [], "/QQ"),
    ("LC50 with DOC, /A4", 1000, ["--toxicity"], "/A4/QQ"),
    ("LC50 with DOC, /D", 1000, ["--toxicity"], "/D/QQ"),
]
MEMORY = [
    ("speciation, DOC-free", ["--doc-free"], "/QQ"),
    ("LC50 with DOC, /A4", ["--toxicity"], "/A4/QQ"),
]


def generate(folder, name, count, flags):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(subprocess.run([sys.executable, GENERATOR, str(count)] + flags,
                               check=True, capture_output=True).stdout)
    return name


def run_once(engine, folder, input_name, options):
    """One whole run: (wall s, user s) from the kernel's accounting of the finished
    process (wait4), with a wall clock finer than /usr/bin/time's."""
    cmd = [engine, os.path.basename(MODEL), input_name, options]
    start = time.perf_counter()
    p = subprocess.Popen(cmd, cwd=folder, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        sys.exit(f"engine failed on {input_name} {options} (status {p.returncode})")
    return wall, usage.ru_utime


def peak_memory(engine, folder, input_name, options):
    """Peak resident memory of one run in KiB, as /usr/bin/time -v reports it."""
    cmd = [TIME, "-v", engine, os.path.basename(MODEL), input_name, options]
    p = subprocess.run(cmd, cwd=folder, capture_output=True, text=True)
    if p.returncode != 0:
        sys.exit(f"engine failed on {input_name} {options}:\n{p.stderr}")
    for line in p.stderr.splitlines():
        key, _, value = line.strip().rpartition(": ")
        if key == "Maximum resident set size (kbytes)":
            return int(value)
    sys.exit("no peak memory in the output of /usr/bin/time -v")


def measure(engine, folder, input_name, options, runs):
    run_once(engine, folder, input_name, options)  # warm-up: page cache, CPU clock
    results = [run_once(engine, folder, input_name, options) for _ in range(runs)]
    return [r[0] for r in results], [r[1] for r in results]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", required=True)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--quick", action="store_true", help="a tenth of the waters, 3 runs")
    a = ap.parse_args()
    engine = os.path.abspath(a.engine)
    runs = 3 if a.quick else a.runs
    scale = 10 if a.quick else 1

    folder = tempfile.mkdtemp(prefix="vesk_bench_")
    try:
        for f in (MODEL, DATABASE):
            shutil.copy(f, folder)
        print(f"Whole-process timings, {runs} runs after one warm-up; engine {a.engine}")
        print(f"{'case':24} {'waters':>6} {'wall min':>9} {'wall med':>9} {'user med':>9}"
              f" {'ms/water':>9} {'peak MiB':>9}")
        for n, (label, count, flags, options) in enumerate(CASES):
            count //= scale
            name = generate(folder, f"case{n}.txt", count, flags)
            wall, user = measure(engine, folder, name, options, runs)
            peak = peak_memory(engine, folder, name, options)
            med = statistics.median(wall)
            print(f"{label:24} {count:6d} {min(wall):9.3f} {med:9.3f} "
                  f"{statistics.median(user):9.3f} {1000 * med / count:9.4f} {peak / 1024:9.1f}")

        print()
        print("Peak memory against the number of waters (MiB)")
        for n, (label, flags, options) in enumerate(MEMORY):
            peaks = []
            for count in (100, 2000):
                name = generate(folder, f"memory{n}_{count}.txt", count, flags)
                peaks.append(peak_memory(engine, folder, name, options) / 1024)
            print(f"{label:24} 100: {peaks[0]:6.1f}   2000: {peaks[1]:6.1f}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
