#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""capsift at a terminal, as a person sees it: the real program in a real terminal (tmux),
over a tree of enough samples that its progress line is drawn several times. Checks what
the terminal was sent (every drawing of the progress line: several, at most ten a second,
none as wide as the terminal) and what the screen shows at the end (the closing line; the
subdirectory names that the walk prints on standard output in the middle of the run, each
on a line of its own, never mixed with the progress line; no progress line left), for a run
on one thread and for one of four ("-j 4"). Then the
same run with standard error redirected to a file: nothing new on standard error, and
standard output as when no terminal is there at all. Last a "-strict" run that sizes
fragments over a folder in which some samples have flat traces: the closing line counts
the samples not sized, and the status is 2.

Usage: terminal_check.py CAPSIFT MAKE_EXAMPLE_RUN
Exit status 77 (skipped) when tmux is not installed."""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

COLUMNS = 100
# Samples per folder of the tree: the root and two subfolders.
SAMPLES_PER_FOLDER = 4000
STAMP = re.compile(r"^\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}$")

passed = []
failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what)
    (passed if condition else failures).append(what)


class Terminal:
    """A tmux server of its own with one window of COLUMNS columns, running sh."""

    def __init__(self, directory):
        self.socket = "capsift-terminal-check-%d" % os.getpid()
        self.raw = os.path.join(directory, "terminal-bytes")
        self.tmux("new-session", "-d", "-x", str(COLUMNS), "-y", "50", "sh")
        self.tmux("pipe-pane", "-o", "cat > '%s'" % self.raw)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null"] + list(args),
                              check=True, capture_output=True, text=True).stdout

    def type_line(self, line):
        self.tmux("send-keys", "-l", line)
        self.tmux("send-keys", "Enter")

    def screen(self):
        """The lines on the screen, without the blanks that cleared a line at their end."""
        return [line.rstrip(" ") for line in self.tmux("capture-pane", "-p", "-J").splitlines()]

    def sent(self):
        if not os.path.exists(self.raw):
            return ""
        with open(self.raw, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)


def run_in_terminal(terminal, work, command, done):
    """Types the command line, waits for it to end and returns its duration in seconds."""
    started = time.monotonic()
    terminal.type_line("cd '%s' && %s; echo $? > %s" % (work, command, done))
    deadline = started + 120
    while not os.path.exists(os.path.join(work, done)) and time.monotonic() < deadline:
        time.sleep(0.02)
    elapsed = time.monotonic() - started
    time.sleep(0.3)  # the last bytes reach the pane and its pipe
    return elapsed


def make_tree(root, make_example_run):
    """The example run's samples, linked under new names, in the root and two subfolders."""
    example = os.path.join(root, "example")
    subprocess.run([make_example_run, example], check=True, capture_output=True)
    samples = sorted(os.listdir(example))
    tree = os.path.join(root, "tree")
    for folder in ("", "plate2", "plate3"):
        os.makedirs(os.path.join(tree, folder), exist_ok=True)
        for i in range(SAMPLES_PER_FOLDER):
            sample = samples[i % len(samples)]
            os.link(os.path.join(example, sample),
                    os.path.join(tree, folder, "%05d_%s" % (i, sample)))
    return tree


def flatten_traces(path):
    """Zeroes every trace (DATA entry) of an ABIF file: nothing in it can be sized."""
    with open(path, "r+b") as f:
        image = bytearray(f.read())
        (count,) = struct.unpack_from(">i", image, 18)
        (offset,) = struct.unpack_from(">i", image, 26)
        for k in range(count):
            name, _, _, _, _, size, at = struct.unpack_from(">4sihhiii", image, offset + 28 * k)
            if name == b"DATA" and size > 4:
                image[at:at + size] = bytes(size)
        f.seek(0)
        f.write(image)


def make_unsizable_folder(root, make_example_run, samples, flat):
    """The example run's samples, the first `flat` of `samples` with flat traces."""
    folder = os.path.join(root, "plate-flat")
    subprocess.run([make_example_run, folder], check=True, capture_output=True)
    names = sorted(os.listdir(folder))
    for i in range(len(names), samples):
        shutil.copy(os.path.join(folder, names[i % len(names)]),
                    os.path.join(folder, "%03d_%s" % (i, names[i % len(names)])))
    for name in sorted(os.listdir(folder))[:flat]:
        flatten_traces(os.path.join(folder, name))
    return folder


def without_stamps(text):
    return [line for line in text.splitlines() if not STAMP.match(line)]


def check_on_terminal(terminal, root, command, total, label):
    """One run at the terminal: its drawings, and the screen at its end."""
    work = os.path.join(root, "on-terminal" + label.replace(" ", ""))
    os.makedirs(work)
    before = len(terminal.sent())
    terminal.tmux("send-keys", "-R")
    terminal.tmux("clear-history")
    elapsed = run_in_terminal(terminal, work, command, "done")
    sent = terminal.sent()[before:]
    screen = terminal.screen()
    drawings = [piece for piece in sent.split("\r") if "samples/s" in piece]
    lines = [d.rstrip(" ") for d in drawings]
    print("  %s%d drawings in %.2f s, the last: %s" % (label, len(lines), elapsed, lines[-1:]))
    check(len(set(lines)) >= 3, label + "the progress line is drawn several times, each anew")
    check(len(lines) <= 10 * elapsed + 1, label + "at most ten drawings a second")
    check(all(len(d) < COLUMNS for d in drawings), label + "no drawing as wide as the terminal")
    check(all(re.match(r"capsift: \d+ of \d+ samples found so far, \d+ with a problem, "
                       r"[\d.]+ samples/s, \d+:\d\d elapsed$", line) for line in lines),
          label + "every drawing tells samples finished of found, problems, rate, time, "
          "and nothing else lands on it")
    closing = "capsift: %d samples: %d extracted; run log ./log.txt; summary s.tsv" % (
        total, total)
    check(closing in screen, label + "the closing line is on the screen")
    check(screen.count("plate2") == 1 and screen.count("plate3") == 1,
          label + "the subdirectory names printed in the middle of the run stand on lines of "
          "their own")
    check(not any("samples/s" in line for line in screen),
          label + "no progress line is left on the screen")
    check(open(os.path.join(work, "done")).read().strip() == "0", label + "status 0")


def main():
    capsift, make_example_run = (os.path.abspath(path) for path in sys.argv[1:3])
    if shutil.which("tmux") is None:
        print("skipped: tmux is not installed (Debian package tmux)")
        return 77
    root = tempfile.mkdtemp(prefix="capsift-terminal-")
    terminal = None
    try:
        tree = make_tree(root, make_example_run)
        total = 3 * SAMPLES_PER_FOLDER
        arguments = "-r -idpath '%s' -odpath out -files 0000010 -summary s.tsv" % tree
        command = "'%s' %s" % (capsift, arguments)
        terminal = Terminal(root)

        check_on_terminal(terminal, root, command, total, "")
        # Four workers commit their samples while the run's thread draws: nothing they
        # print lands on the progress line. They write every file of each sample, so that
        # the run lasts about as long as the first.
        check_on_terminal(terminal, root, command.replace("-files 0000010", "") + " -j 4", total,
                          "-j 4: ")

        # The same run, standard error to a file: nothing reaches it, nothing new reaches
        # the terminal, and standard output is as with no terminal at all.
        redirected = os.path.join(root, "stderr-to-file")
        os.makedirs(redirected)
        before = len(terminal.sent())
        run_in_terminal(terminal, redirected, command + " 2> err.txt", "done")
        sent = terminal.sent()[before:]
        check(os.path.getsize(os.path.join(redirected, "err.txt")) == 0,
              "standard error redirected to a file: the file stays empty")
        check("samples/s" not in sent and "capsift: %d samples" % total not in sent,
              "standard error redirected to a file: no progress or closing line on the "
              "terminal")
        both = os.path.join(root, "stdout-too")
        os.makedirs(both)
        run_in_terminal(terminal, both, command + " > out.txt 2> err.txt", "done")
        plain = os.path.join(root, "no-terminal")
        os.makedirs(plain)
        alone = subprocess.run(["sh", "-c", command], cwd=plain, capture_output=True,
                               text=True, stdin=subprocess.DEVNULL)
        check(without_stamps(open(os.path.join(both, "out.txt")).read()) ==
              without_stamps(alone.stdout) and alone.stderr == "" and
              os.path.getsize(os.path.join(both, "err.txt")) == 0,
              "standard output and error as in a run without a terminal")

        # Under -size, a sample that is not sized is a problem of the run.
        flat_folder = make_unsizable_folder(root, make_example_run, 24, 6)
        unsized = os.path.join(root, "not-sized")
        os.makedirs(unsized)
        run_in_terminal(terminal, unsized, "'%s' -strict -batch -size auto -idpath '%s' "
                        "-odpath out -files 0000010 -summary s.tsv" % (capsift, flat_folder),
                        "done")
        check("capsift: 24 samples: 24 extracted, 6 not sized; run log ./log.txt; summary "
              "s.tsv" in terminal.screen(),
              "under -size, the closing line counts the samples not sized")
        check(open(os.path.join(unsized, "done")).read().strip() == "2",
              "-strict: status 2 for samples not sized")
    finally:
        if terminal is not None:
            terminal.close()
        shutil.rmtree(root, ignore_errors=True)
    print("%d passed, %d failed" % (len(passed), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
