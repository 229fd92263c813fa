#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Acceptance check of capsift's summary table, read back with Python's csv module.

Usage: summary_table_check.py CAPSIFT_BINARY REAL_SAMPLES_FOLDER MAKE_EXAMPLE_RUN

The real sample files are extracted in batch mode (each folder, and the ".ab1" files of
one folder, some of which do not load), recursive mode and tranche mode (three samples
per tranche directory), and the example run in batch mode, all with "-summary" and
"-strict"; a missing input folder is tried too. Each table is read with csv.reader and
csv.DictReader, tab-separated and with the readers' default quoting, as a spreadsheet
or a data-frame reader would read it, and checked:
every line holds all the columns; the samples are numbered as the trace file numbers
them and name the same files; every status is one of the defined ones; an extracted
sample has all seven files, and its scan count is the line count of its raw-data file;
the run-log lines of the samples follow each other and with the two time stamps make
up the whole run log; the exit status is 2 exactly when a line is not "extracted".

Then a run of many generated samples is killed in the middle, and the table it leaves
must hold only whole lines. The example run, the missing folder and the killed run need
no real samples and are checked also when the folder is absent; the real samples are
then left out, and the check says so.

Exit status: 0 when everything holds, 1 otherwise.
"""

import csv
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

COLUMNS = ["number", "input", "output", "status", "model", "instrument", "dyes", "dye_names",
           "raw_scans", "analysed_scans", "capillary_points", "peaks", "run_date",
           "files_written", "log_first", "log_last", "log_lines", "sample_name", "well"]
SAMPLE_STATUSES = {"extracted", "incomplete", "not_loaded", "skipped"}
DIRECTORY_STATUSES = {"not_opened", "not_visited"}
SUFFIXES = ["_RawData", "_ScanData", "_PeakData", "_StatData", "_CapData", "_MtoData",
            "_DyeData"]
RUN_DATE = re.compile(r"\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}")

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL " + what)


def read_table(path):
    with open(path, newline="", encoding="utf-8") as table:
        rows = list(csv.reader(table, delimiter="\t"))
    with open(path, newline="", encoding="utf-8") as table:
        records = list(csv.DictReader(table, delimiter="\t"))
    check(rows and rows[0] == COLUMNS, f"{path}: header")
    for row in rows:
        check(len(row) == len(COLUMNS), f"{path}: {len(row)} fields in {row}")
    return records


def count_lines(path):
    with open(path, "rb") as text:
        return text.read().count(b"\n")


def check_samples(records, work, label):
    samples = [r for r in records if r["status"] in SAMPLE_STATUSES]
    with open(os.path.join(work, "trace.txt"), encoding="utf-8") as trace:
        traced = trace.read().splitlines()
    numbered = [r for r in samples if r["number"]]
    check([int(r["number"]) for r in numbered] == list(range(1, len(numbered) + 1)),
          f"{label}: samples numbered 1 to {len(numbered)}")
    check(traced == [f"{r['number']} started file: {os.path.basename(r['input'])} stopped."
                     for r in numbered], f"{label}: the trace file numbers the same samples")
    for r in records:
        check(r["status"] in SAMPLE_STATUSES | DIRECTORY_STATUSES, f"{label}: status {r}")
        check(r["run_date"] == "" or RUN_DATE.fullmatch(r["run_date"]) is not None,
              f"{label}: run date {r['run_date']}")
        if r["status"] == "extracted":
            raw = os.path.join(work, r["output"])
            base = raw[: -len("_RawData.dat")]
            check(all(os.path.isfile(base + s + ".dat") for s in SUFFIXES),
                  f"{label}: the seven files of {r['input']}")
            check(r["files_written"] == "7", f"{label}: files written of {r['input']}")
            check_against_files(r, base, label)


def file_text(path):
    with open(path, encoding="utf-8", errors="replace") as text:
        return text.read()


# The fields of an extracted sample as its own output files show them.
def check_against_files(r, base, label):
    name = f"{label}: {r['input']}"
    check(int(r["raw_scans"]) == count_lines(base + "_RawData.dat"), f"{name}: raw scans")
    check(int(r["analysed_scans"]) == count_lines(base + "_ScanData.dat"), f"{name}: analysed")
    check(int(r["capillary_points"]) == count_lines(base + "_CapData.dat") - 1,
          f"{name}: capillary points")
    check(int(r["peaks"]) == count_lines(base + "_PeakData.dat") - 1, f"{name}: peaks")
    machine = file_text(base + "_MtoData.dat")
    check(f"MACHSPEC_MODL:{r['model']}\t" in machine, f"{name}: model")
    check(f"MACHSPEC_MCHN:{r['instrument']}\t" in machine, f"{name}: instrument")
    dyes = file_text(base + "_DyeData.dat").split("DYEN:\n", 1)[1].split("\n", 1)[0]
    names = dyes.split("\t")[:-1]
    check(int(r["dyes"]) == len(names) and r["dye_names"] == ",".join(names),
          f"{name}: dyes and dye names")
    start = re.search(r"Electrophoresis tracking:\n[^\n]*\n[^\t]*\tdate:(\d+)/(\d+)/(\d+)"
                      r"\ttime:(\d+):(\d+):(\d+)", machine)
    if r["run_date"]:
        y, mo, d, h, mi, sec = (int(v) for v in start.groups())
        check(r["run_date"] == f"{y:04}-{mo:02}-{d:02}T{h:02}:{mi:02}:{sec:02}",
              f"{name}: run date")


def check_run_log(records, work, label):
    expected_first = 2
    total = 0
    for r in records:
        if r["log_lines"] in ("", "0"):
            check(r["log_first"] == "" and r["log_last"] == "", f"{label}: empty range {r}")
            continue
        check(int(r["log_first"]) == expected_first, f"{label}: log lines of {r['input']}")
        check(int(r["log_last"]) - int(r["log_first"]) + 1 == int(r["log_lines"]),
              f"{label}: log range of {r['input']}")
        expected_first = int(r["log_last"]) + 1
        total += int(r["log_lines"])
    check(total + 2 == count_lines(os.path.join(work, "log.txt")),
          f"{label}: the samples' run-log lines and the two stamps make the run log")


def run_mode(capsift, label, args):
    with tempfile.TemporaryDirectory() as work:
        result = subprocess.run([capsift] + args + ["-odpath", "out", "-summary", "t.tsv",
                                                    "-strict"],
                                cwd=work, stdout=subprocess.DEVNULL, check=False)
        records = read_table(os.path.join(work, "t.tsv"))
        check(len(records) > 0, f"{label}: lines")
        check_samples(records, work, label)
        check_run_log(records, work, label)
        troubled = any(r["status"] != "extracted" for r in records)
        check(result.returncode == (2 if troubled else 0),
              f"{label}: exit status {result.returncode}")
        statuses = sorted({r["status"] for r in records})
        print(f"ok {label}: {len(records)} lines, statuses {', '.join(statuses)}")


def check_example_run(capsift, make_example_run):
    with tempfile.TemporaryDirectory() as folder:
        example = os.path.join(folder, "input")
        subprocess.run([make_example_run, example], stdout=subprocess.DEVNULL, check=True)
        run_mode(capsift, "example run", ["-batch", "-idpath", example])


def check_killed_run(capsift, make_example_run):
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([make_example_run, os.path.join(work, "in"), "--samples", "400"],
                       stdout=subprocess.DEVNULL, check=True)
        table = os.path.join(work, "t.tsv")
        run = subprocess.Popen([capsift, "-batch", "-idpath", "in", "-odpath", "out",
                                "-summary", table], cwd=work, stdout=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while run.poll() is None and time.monotonic() < deadline:
            if os.path.exists(table) and count_lines(table) > 10:
                run.send_signal(signal.SIGKILL)
                break
            time.sleep(0.001)
        run.wait()
        with open(table, "rb") as f:
            data = f.read()
        check(data.endswith(b"\n"), "killed run: the table ends with a whole line")
        records = read_table(table)
        check([int(r["number"]) for r in records] == list(range(1, len(records) + 1)),
              "killed run: the lines of the finished samples, in order")
        killed = run.returncode == -signal.SIGKILL
        print(f"ok killed run: {len(records)} of 400 samples in the table"
              f"{'' if killed else ' (the run ended before it could be killed)'}")


def check_real_samples(capsift, samples):
    for folder in sorted(os.listdir(samples)):
        if os.path.isdir(os.path.join(samples, folder)):
            run_mode(capsift, f"batch {folder}", ["-batch", "-idpath",
                                                  os.path.join(samples, folder)])
    run_mode(capsift, "batch .ab1", ["-batch", "-ifext", ".ab1", "-idpath",
                                     os.path.join(samples, "biopython__biopython")])
    run_mode(capsift, "recursive", ["-r", "-idpath", samples])
    run_mode(capsift, "tranche", ["-trn", "-trnn", "3", "-idpath", samples])


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 1
    capsift, samples, make_example_run = (os.path.abspath(a) if a else a for a in sys.argv[1:])
    if samples and os.path.isdir(samples):
        check_real_samples(capsift, samples)
    else:
        print(f"left out: the real samples, no folder at {samples!r}"
              " (set the CMake variable CAPSIFT_REAL_SAMPLES)")
    with tempfile.TemporaryDirectory() as empty:
        run_mode(capsift, "missing folder", ["-batch", "-idpath", os.path.join(empty, "missing")])
    check_example_run(capsift, make_example_run)
    check_killed_run(capsift, make_example_run)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
