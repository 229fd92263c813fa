#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Acceptance check of capsift's run report ("-report"), opened in a real browser.

Usage: report_check.py CAPSIFT_BINARY REAL_SAMPLES_FOLDER MAKE_EXAMPLE_RUN ARTEFACT_FOLDER
                       [REAL_RUNS_FOLDER]

The example run (batch mode), the real samples (recursive mode) and a real kit run (its
alleles called with "-alleles Cofiler"), each where its folder is there, are extracted
with "-size auto", "-summary" and "-report". Each report is checked
as a file (one file that names nothing outside itself: no link, no source, no address
but the SVG namespace) and then opened in headless Chromium, which the check starts
itself with a fresh profile, as a person would open it: the page must write nothing to
the browser's console (no error, no warning), and the page the browser built must have
a well in the plate view for every sample of the summary table, an electropherogram
for every sample that was read with a trace for each of its dyes, and, for every sized
sample, a mark for each matched standard fragment; with "-alleles" a label over every
called allele, and a genotype table with a line per sample. A screenshot of the plate view and
one of a sample alone (the address report.html#s1) are saved in the artefact folder.

Chromium is found on PATH (chromium, chromium-browser) or named by the environment
variable CAPSIFT_CHROMIUM; without it the check says so and is skipped (exit status 77);
CI installs it. As root, Chromium is started with --no-sandbox, which it needs there.

Exit status: 0 when everything holds, 1 otherwise, 77 when skipped.
"""

import csv
import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL " + what)


def find_chromium():
    named = os.environ.get("CAPSIFT_CHROMIUM")
    if named:
        return named if shutil.which(named) else None
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name)
        if found:
            return found
    return None


def chromium_command(chromium, profile):
    command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--user-data-dir=" + profile, "--hide-scrollbars"]
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    return command


def open_in_chromium(chromium, temp, page, extra):
    """Chromium's standard output and the console lines it logged, with a profile of its own."""
    profile = tempfile.mkdtemp(dir=temp, prefix="profile-")
    command = chromium_command(chromium, profile) + ["--enable-logging=stderr", "--v=0",
                                                     *extra, "file://" + page]
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            timeout=120, check=False)
    console = [line for line in result.stderr.splitlines() if ":CONSOLE" in line]
    check(result.returncode == 0, f"{page}: chromium exited with {result.returncode}")
    return result.stdout, console


class BuiltPage(html.parser.HTMLParser):
    """What the browser built: per sample section, its wells, traces and fragment marks."""

    def __init__(self):
        super().__init__()
        self.sections = []
        self.wells = 0
        self.current = None
        self.in_table = False
        self.table_rows = 0

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        classes = (attributes.get("class") or "").split()
        if tag == "section" and "sample" in classes:
            self.current = {"file": attributes.get("data-file"), "dir": attributes.get("data-dir"),
                            "status": attributes.get("data-status"), "svg": 0, "traces": set(),
                            "fragments": 0, "alleles": 0, "labels": 0}
            self.sections.append(self.current)
        elif tag == "button" and "well" in classes and self.current is None and not self.in_table:
            self.wells += 1
        elif tag == "table":
            self.in_table = True
        elif tag == "tr" and self.in_table:
            self.table_rows += 1
        elif self.current is not None and tag == "b" and "allele" in classes:
            self.current["alleles"] += 1
        elif self.current is not None and tag == "rect" and "called" in classes:
            self.current["labels"] += 1
        elif self.current is not None and tag == "svg" and attributes.get("role") == "img":
            self.current["svg"] += 1
        elif self.current is not None and tag == "path" and "trace" in classes:
            self.current["traces"].add(attributes.get("data-dye"))
        elif self.current is not None and tag == "path" and "fragment" in classes:
            self.current["fragments"] += 1

    def handle_endtag(self, tag):
        if tag == "section":
            self.current = None
        elif tag == "table":
            self.in_table = False


def check_self_contained(page):
    with open(page, encoding="utf-8") as text:
        content = text.read()
    addresses = set(re.findall(r"[a-z]+://[^\s'\"<>)]*", content))
    check(addresses <= {"http://www.w3.org/2000/svg"}, f"{page}: names {addresses}")
    for pattern in (r"<link\b", r"\bsrc\s*=", r"\bhref\s*=", r"url\(", r"@import", r"<iframe",
                    r"\bfetch\(", r"XMLHttpRequest", r"<img\b"):
        check(re.search(pattern, content) is None, f"{page}: holds {pattern}")


def check_built_page(page, dom, summary, alleles):
    built = BuiltPage()
    built.feed(dom)
    samples = [row for row in summary if row["number"] != ""]
    check(len(built.sections) == len(samples),
          f"{page}: {len(built.sections)} sections for {len(samples)} samples")
    check(built.wells == len(samples), f"{page}: {built.wells} wells for {len(samples)} samples")
    for row, section in zip(samples, built.sections):
        what = f"{page}: {row['input']}"
        check(row["input"].endswith(section["file"] or "\0"), f"{what}: section {section['file']}")
        if row["status"] not in ("extracted", "incomplete", "damaged"):
            continue
        check(section["svg"] == 1, f"{what}: {section['svg']} electropherograms")
        dyes = {str(d) for d in range(int(row["dyes"]))}
        check(section["traces"] == dyes, f"{what}: traces of dyes {sorted(section['traces'])}")
        if row["sizing"] == "sized":
            matched = int(row["standard_fragments"].split("/")[0])
            check(section["fragments"] == matched,
                  f"{what}: {section['fragments']} fragments marked, {matched} matched")
        check(section["labels"] == section["alleles"],
              f"{what}: {section['labels']} alleles labelled of {section['alleles']}")
    if alleles:
        check(sum(s["alleles"] for s in built.sections) > 0, f"{page}: no allele called")
        check(built.table_rows == len(samples) + 1,
              f"{page}: {built.table_rows} lines in the genotype table for {len(samples)} samples")


def screenshots(chromium, temp, page, artefacts, label):
    for name, address, size in (("plate", page, "1280,1000"), ("sample", page + "#s1", "1280,700")):
        picture = os.path.join(artefacts, f"report-{label}-{name}.png")
        open_in_chromium(chromium, temp, address,
                         ["--window-size=" + size, "--screenshot=" + picture])
        check(os.path.isfile(picture) and os.path.getsize(picture) > 0, f"{picture}: not written")


def check_run(chromium, temp, binary, work, args, artefacts, label, alleles=False):
    print(f"checking {label}")
    result = subprocess.run([binary, *args, "-size", "auto", "-summary", "summary.tsv",
                             "-report", "report.html"], cwd=work, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, check=False)
    check(result.returncode == 0, f"{label}: capsift exited with {result.returncode}")
    page = os.path.join(work, "report.html")
    with open(os.path.join(work, "summary.tsv"), newline="", encoding="utf-8") as table:
        summary = list(csv.DictReader(table, delimiter="\t"))
    check_self_contained(page)
    dom, console = open_in_chromium(chromium, temp, page, ["--dump-dom"])
    check(console == [], f"{page}: the console says {console}")
    check_built_page(page, dom, summary, alleles)
    screenshots(chromium, temp, page, artefacts, label)


def main():
    binary, real_samples, make_example, artefacts = sys.argv[1:5]
    real_runs = sys.argv[5] if len(sys.argv) > 5 else ""
    chromium = find_chromium()
    if chromium is None:
        print("skipped: no Chromium found (install Debian's chromium, or name it in "
              "CAPSIFT_CHROMIUM)")
        return 77
    os.makedirs(artefacts, exist_ok=True)
    with tempfile.TemporaryDirectory() as temp:
        example = os.path.join(temp, "example")
        os.makedirs(example)
        subprocess.run([make_example, os.path.join(example, "input")], check=True,
                       stdout=subprocess.DEVNULL)
        check_run(chromium, temp, binary, example,
                  ["-batch", "-idpath", "input", "-odpath", "out"], artefacts, "example")
        if os.path.isdir(real_samples):
            real = os.path.join(temp, "real")
            os.makedirs(real)
            check_run(chromium, temp, binary, real,
                      ["-r", "-idpath", os.path.abspath(real_samples) + "/", "-odpath", "out/"],
                      artefacts, "real")
        else:
            print(f"note: no real samples in {real_samples}; they are not checked")
        kit_run = os.path.join(real_runs, "cofiler-strbase")
        if real_runs and os.path.isdir(kit_run):
            calls = os.path.join(temp, "calls")
            os.makedirs(calls)
            check_run(chromium, temp, binary, calls,
                      ["-batch", "-idpath", os.path.abspath(kit_run) + "/", "-odpath", "out/",
                       "-alleles", "Cofiler"], artefacts, "alleles", alleles=True)
        else:
            print(f"note: no real kit run in {kit_run}; the report's calls are not checked")
    print(f"screenshots in {artefacts}")
    print("FAILED" if failures else "OK")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
