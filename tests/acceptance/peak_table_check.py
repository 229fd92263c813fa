#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Acceptance check of capsift's peak table ("-peaks"), read as a data scientist reads it.

Usage: peak_table_check.py CAPSIFT_BINARY REAL_SAMPLES_FOLDER MAKE_EXAMPLE_RUN

The example run is extracted with and without "-size auto", and the real samples (in
recursive mode, when the folder is there) with "-size auto", each with "-peaks". Every
table is loaded with pandas (read_csv with sep="\\t") and with R (read.delim), the two
one-liners of the README, and each column must come out as one type: the texts as text,
the dye, position, height, area, begin and end as integers, the sizes as numbers (an
empty cell a missing value, never text), and the off-scale mark as an integer with
"-size"; without it, where the instrument's peaks carry neither, the off-scale mark and
the standard fragment are columns of missing values (R's logical NA). The row count must
be the table's line count less the header.

Needs python3-pandas and R (r-base-core); without either the check says so and is
skipped (exit status 77).

Exit status: 0 when everything holds, 1 otherwise, 77 when skipped.
"""

import os
import shutil
import subprocess
import sys
import tempfile

TEXT = ["input", "sample", "well", "dye_name"]
INTEGER = ["dye", "position", "height", "area", "begin", "end"]
NUMBER = ["size", "standard_size"]
COLUMNS = ["input", "sample", "well", "dye", "dye_name", "position", "size", "height", "area",
           "begin", "end", "off_scale", "standard_size"]

# R's classes of the columns, in the table's order, printed one per line.
R_SCRIPT = 'd <- read.delim(commandArgs(TRUE)[1]); cat(nrow(d), sapply(d, class), sep="\\n")'

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL " + what)


def run_capsift(binary, work, args):
    result = subprocess.run([binary, *args], cwd=work, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, check=False)
    check(result.returncode == 0, f"{work}: capsift exited with {result.returncode}")
    return os.path.join(work, "peaks.tsv")


def data_lines(path):
    with open(path, "rb") as table:
        return table.read().count(b"\n") - 1


def check_pandas(path, sized):
    import pandas  # pylint: disable=import-outside-toplevel
    frame = pandas.read_csv(path, sep="\t")
    check(list(frame.columns) == COLUMNS, f"{path}: pandas columns {list(frame.columns)}")
    check(len(frame) == data_lines(path) and len(frame) > 0, f"{path}: pandas rows {len(frame)}")
    kinds = {column: frame[column].dtype.kind for column in frame.columns}
    for column in INTEGER + (["off_scale"] if sized else []):
        check(kinds[column] == "i", f"{path}: pandas {column} is {frame[column].dtype}")
    for column in NUMBER + ([] if sized else ["off_scale"]):
        check(kinds[column] in "if", f"{path}: pandas {column} is {frame[column].dtype}")
    for column in TEXT:
        check(kinds[column] == "O" or frame[column].isna().all(),
              f"{path}: pandas {column} is {frame[column].dtype}")


def check_r(path, sized):
    result = subprocess.run(["Rscript", "-e", R_SCRIPT, path], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, check=False)
    check(result.returncode == 0, f"{path}: R said {result.stderr.strip()}")
    lines = result.stdout.split()
    if len(lines) != len(COLUMNS) + 1:
        check(False, f"{path}: R printed {lines}")
        return
    check(int(lines[0]) == data_lines(path), f"{path}: R rows {lines[0]}")
    classes = dict(zip(COLUMNS, lines[1:]))
    for column in INTEGER + (["off_scale"] if sized else []):
        check(classes[column] == "integer", f"{path}: R {column} is {classes[column]}")
    for column in ["size"] + (["standard_size"] if sized else []):
        check(classes[column] in ("numeric", "integer"), f"{path}: R {column} is {classes[column]}")
    for column in [] if sized else ["off_scale", "standard_size"]:
        check(classes[column] == "logical", f"{path}: R {column} is {classes[column]}")
    for column in ["input", "dye_name"]:
        check(classes[column] == "character", f"{path}: R {column} is {classes[column]}")


def main():
    binary, real_samples, make_example = sys.argv[1:4]
    try:
        import pandas  # noqa: F401 pylint: disable=import-outside-toplevel,unused-import
    except ImportError:
        print("skipped: pandas is not installed (Debian's python3-pandas)")
        return 77
    if shutil.which("Rscript") is None:
        print("skipped: R is not installed (Debian's r-base-core)")
        return 77
    with tempfile.TemporaryDirectory() as temp:
        example = os.path.join(temp, "example")
        os.makedirs(example)
        subprocess.run([make_example, os.path.join(example, "input")], check=True,
                       stdout=subprocess.DEVNULL)
        runs = [("example, sized", example,
                 ["-batch", "-idpath", "input", "-odpath", "out-sized", "-size", "auto",
                  "-peaks", "peaks.tsv"], True)]
        plain = os.path.join(temp, "plain")
        shutil.copytree(os.path.join(example, "input"), os.path.join(plain, "input"))
        runs.append(("example, instrument's peaks", plain,
                     ["-batch", "-idpath", "input", "-odpath", "out", "-peaks", "peaks.tsv"],
                     False))
        if os.path.isdir(real_samples):
            real = os.path.join(temp, "real")
            os.makedirs(real)
            runs.append(("real samples", real,
                         ["-r", "-idpath", os.path.abspath(real_samples) + "/", "-odpath", "out/",
                          "-size", "auto", "-peaks", "peaks.tsv"], True))
        else:
            print(f"note: no real samples in {real_samples}; the example run alone is checked")
        for label, work, args, sized in runs:
            print(f"checking {label}")
            path = run_capsift(binary, work, args)
            check_pandas(path, sized)
            check_r(path, sized)
    print("FAILED" if failures else "OK")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
