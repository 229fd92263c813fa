#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Acceptance check of capsift on real ABIF sample files against Biopython's reader.

Usage: real_samples_check.py CAPSIFT_BINARY REAL_SAMPLES_FOLDER

Every file of the folder (one level of subfolders, README files aside) is run through
capsift in single-file mode, in a fresh temporary working directory, and its output
files and run log are compared with what Biopython's "abi" reader decodes from the
same file (record.annotations["abif_raw"]) and with the directory entries' own
fields. Compared: the raw, analysed and capillary traces value by value, the dye
count, the dye texts (SdSM, DyeN, DyeS, DyeZ, SMPL) with the dye-name rule's run-log
lines, the machine data (MCHN, DySN, CMNT, StdA, MODL, TUBE and the machine numbers),
the run tracking, the peak table record by record (decoded here from the PEAK
entries, which Biopython leaves undecoded) and the presence of all seven output files.

Wherever capsift's reader legitimately differs from Biopython, the difference follows
one of the named reader rules below; each check line names the rules it relied on.
Where a rule refuses an entry, the check expects the run-log messages that the rule
gives and the output that follows from it.

Prints one line per file and per check. Exit status: 0 when everything agrees, 1 on
any disagreement, 77 (skipped) when Biopython or the folder is absent.
"""

import os
import re
import struct
import subprocess
import sys
import tempfile

SKIPPED = 77

# The reader's rules, by which capsift differs from a reader that walks the directory
# and honours element types.
RULE_SIGNATURE = ("a file without the four characters ABIF before its first zero byte is "
                  "refused: one run-log message, no output file")
RULE_NO_DYE_COUNT = ("a file without a readable Dye# is decoded with 0 dyes, in a batch as "
                     "alone: no per-dye entry is read")
RULE_DYE_COUNT_MAX = ("a dye count above 5 is reported and the sample is decoded with its "
                      "first 5 dyes")
RULE_TRACE_LIMIT = ("traces of 30,000 or more scans are refused (element count below 30000, "
                    "data size below 60000 bytes)")
RULE_TRACE_STOP = ("the trace decoders stop at the first dye whose entry is missing or "
                   "refused; the scan count then stays 0 and the trace file is empty")
RULE_CAPILLARY_LIMIT = ("capillary channels of 1,000 or more points are refused (element "
                        "count below 1000, data size below 2000 bytes); a refused channel stays "
                        "zero")
RULE_SCAN_COUNT = ("the number of scans written is the element count of the last entry read; "
                   "with 1-byte elements the rows end in zeros past the data")
RULE_ENCODED = ("an entry of an element type from 20 to 1023 (left unassigned by the format; "
                "HID files store encoded data so) is refused with one run-log message and "
                "nothing of it is stored, as if it were missing")
RULE_TYPE_IGNORED = ("any other element type is not compared with the decoder's: a trace is "
                     "read as 16-bit big-endian numbers and a text as its bytes")
RULE_TEXT_WIDTH = ("dye and event texts of 65 or more bytes and SdSM entries of 5 or more "
                   "bytes are refused and stay empty")
RULE_MACHINE_TEXT_WIDTH = ("MCHN entries of 16 or more bytes (15 characters after a length "
                           "byte) and DySN, CMNT, StdA, MODL, TUBE entries of 5 or more bytes "
                           "are refused and stay empty")
RULE_LENGTH_PREFIX = ("a first byte equal to the number of bytes after it is a length byte and "
                      "is dropped, whatever the element type; any other first byte is kept")
RULE_TEXT_END = "a text ends at its first zero byte"
RULE_MACHINE_BYTES = ("in machine texts the byte 0xAA becomes A, and a byte from 0x80 on ends "
                      "the text")
RULE_MACHINE_NUMBERS = ("InSc, InVt, Tmpr are the whole 4-byte data field and the other "
                        "machine numbers its first two bytes, whatever the element type")
RULE_TRACKING_CARRY = ("a missing RUND or RUNT entry gives its slot the date or time of the "
                       "slot before it (zero for the first)")
RULE_HUNDREDTHS = ("run times keep the hundredths of a second that the entry holds "
                   "(Biopython drops them)")
RULE_MISSING = "a missing entry is reported as not found and its field stays empty or zero"
RULE_DYE_NAMES = ("the DyeN texts Bn Joda, PAT, UND and ER are reported as known wrong dye "
                  "names, one run-log line each; the text is written unchanged")
RULE_PEAK_LIMIT = ("PEAK entries of 3,000 or more records are refused; the peak count comes "
                   "from the data size (96 bytes a record), whatever the element count")
RULE_PEAK_LABEL = ("peak labels keep only the bytes from 0 to z; any other byte ends the "
                   "printed label")
RULE_BACKWARD_SEARCH = ("an entry is found by its 8 key bytes searched from the end of the "
                        "file: the occurrence nearest the end wins, even outside the directory")

# Reader limits: a value at or above the limit is refused. The trace limits count 16-bit
# values; the data size is bounded by the bytes of that many.
TRACE_LIMIT = 30000
CAPILLARY_LIMIT = 1000
TRACE_ELEMENT_BYTES = 2
FIRST_UNASSIGNED_TYPE, LAST_UNASSIGNED_TYPE = 20, 1023
DYE_TEXT_WIDTH = 65
SDSM_WIDTH = 5
MAX_DYES = 5

RAW_KEYS = (1, 2, 3, 4, 105)
ANALYSED_KEYS = (9, 10, 11, 12, 205)
CAPILLARY_KEYS = (5, 6, 7, 8)
DYE_TEXTS = (("SdSM", SDSM_WIDTH, "SDSM"), ("DyeN", DYE_TEXT_WIDTH, "DYEN"),
             ("DyeS", DYE_TEXT_WIDTH, "DYES"), ("DyeZ", DYE_TEXT_WIDTH, "DYEZ"),
             ("SMPL", DYE_TEXT_WIDTH, "SMPL"))
MACHINE_TEXTS = (("MCHN", 16), ("DySN", 5), ("CMNT", 5), ("StdA", 5), ("MODL", 5), ("TUBE", 5))
MACHINE_NUMBERS = (("InSc", 4), ("InVt", 4), ("Tmpr", 4), ("LANE", 2), ("LNTD", 2),
                   ("NAVG", 2), ("OFFS", 2), ("TRKI", 2), ("NLNE", 2))

# Biopython's unpacking of the element types whose values it decodes.
BIOPYTHON_FORMATS = {1: "b", 2: "s", 3: "H", 4: "h", 5: "i", 7: "f", 8: "d", 13: "B"}
PSTRING, CSTRING = 18, 19

MSG_NOT_FOUND = "Couldn't find the %s tag.\n"
MSG_TOO_BIG = "The size of %s tag is too big.\n"
MSG_POINTER = "The pointer is probably invalid in %s.\n"
MSG_ENCODED = "The data of %s tag is in a form that cannot be read.\n"
DYE_NAME_MESSAGES = {
    b"Bn Joda": "Vetrules: The 'Bn Joda' keyword is meaningless. It can be 'LIZ'.\n",
    b"PAT": "Vetrules: The 'PAT' should be 'PET'.\n",
    b"UND": "Vetrules: The 'UND' should be '6FAM'.\n",
    b"ER": "Vetrules: The 'ER' should be '6FAM'.\n",
}
PEAK_LIMIT = 3000
PEAK_RECORD = 96
OUTPUT_SUFFIXES = ("_ScanData", "_RawData", "_PeakData", "_StatData", "_CapData", "_MtoData",
                   "_DyeData")
MSG_DYE_COUNT = "The number of color (Dye#) is too large. The MAX_COLOR_NUMBER constant is 5.\n"


class SampleFile:
    """The bytes of one sample file, read as the reader reads them, and its directory."""

    def __init__(self, path):
        with open(path, "rb") as handle:
            self.data = handle.read()
        self.directory = self._walk_directory()

    def _walk_directory(self):
        """Entry position of every tag in the header's directory (last one wins)."""
        if self.data[:4] != b"ABIF" or len(self.data) < 30:
            return {}
        count = self.u32(18)
        offset = self.u32(26)
        positions = {}
        for index in range(count):
            position = offset + 28 * index
            if position + 28 > len(self.data):
                break
            positions[self.data[position:position + 8]] = position
        return positions

    def byte(self, offset):
        return self.data[offset] if 0 <= offset < len(self.data) else 0

    def bytes_at(self, offset, length):
        return bytes(self.byte(offset + i) for i in range(length))

    def u32(self, offset):
        return struct.unpack(">I", self.bytes_at(offset, 4))[0]

    def i32(self, offset):
        return struct.unpack(">i", self.bytes_at(offset, 4))[0]

    def i16(self, offset):
        return struct.unpack(">h", self.bytes_at(offset, 2))[0]

    def find(self, key):
        """Entry position of the key's last occurrence; an occurrence at byte 0 is absent."""
        position = self.data.rfind(key)
        return position if position > 0 else None

    def in_directory(self, key, position):
        return self.directory.get(key) == position

    def element_type(self, position):
        return struct.unpack(">H", self.bytes_at(position + 8, 2))[0]

    def encoded(self, position):
        return FIRST_UNASSIGNED_TYPE <= self.element_type(position) <= LAST_UNASSIGNED_TYPE

    def has_signature(self):
        return b"ABIF" in self.data.split(b"\0", 1)[0]


def key_of(name, number):
    return name.encode("latin-1") + struct.pack(">I", number)


def found_entry(sample, key, tag, check, messages):
    """Position of the entry the reader reads for a key; None when it is missing or of an
    encoded type, and then the run-log message that says so is added to `messages`."""
    position = sample.find(key)
    if position is None:
        messages.append(MSG_NOT_FOUND % tag)
        return None
    if sample.encoded(position):
        check.rule(rule_name(RULE_ENCODED))
        messages.append(MSG_ENCODED % tag)
        return None
    return position


def check_pos(value, loaded, limit, tag):
    messages = []
    if value >= limit:
        messages.append(MSG_TOO_BIG % tag)
    if value < 0 or value > loaded:
        messages.append(MSG_POINTER % tag)
    return messages


def check_size(value, loaded, tag):
    return [MSG_POINTER % tag] if value < 0 or value > loaded else []


def counted_fields(sample, position, limit, tag, size_limit=None):
    """Element count and data size of an entry, checked against the limit and the size
    limit (the limit unless given) in turn; the size is None when the count is refused
    already."""
    loaded = len(sample.data)
    count = sample.i32(position + 12)
    refusal = check_pos(count, loaded, limit, tag)
    if refusal:
        return count, None, refusal
    size = sample.i32(position + 16)
    return count, size, check_pos(size, loaded, limit if size_limit is None else size_limit, tag)


def data_offset(sample, position, size, tag):
    """Data offset of an entry and the messages refusing it or its data end."""
    offset = sample.i32(position + 20)
    loaded = len(sample.data)
    return offset, check_size(offset, loaded, tag) or check_size(offset + size, loaded, tag)


def trace_extent(sample, position, limit, tag):
    """Element count, data size and data offset of a trace entry, or the messages refusing
    it."""
    count, size, refusal = counted_fields(sample, position, limit, tag,
                                          limit * TRACE_ELEMENT_BYTES)
    if refusal:
        return None, refusal
    offset, refusal = data_offset(sample, position, size, tag)
    return (None, refusal) if refusal else ((count, size, offset), [])


class Check:
    """Outcome of one check of one file: agreement, the rules used, or the disagreements."""

    def __init__(self, name):
        self.name = name
        self.rules = []
        self.faults = []
        self.notes = []

    def rule(self, rule_name):
        if rule_name not in self.rules:
            self.rules.append(rule_name)

    def fault(self, text):
        self.faults.append(text)

    def line(self, file_name):
        verdict = "DISAGREE: " + "; ".join(self.faults) if self.faults else "agree"
        details = ""
        if self.notes:
            details += " (" + ", ".join(self.notes) + ")"
        if self.rules:
            details += " [rules: " + ", ".join(self.rules) + "]"
        return "%s: %s: %s%s" % (file_name, self.name, verdict, details)


def rule_name(rule_text):
    for name, value in globals().items():
        if name.startswith("RULE_") and value == rule_text:
            return name
    return rule_text


class Outcome:
    """Output files and run log of one capsift run on one sample file."""

    def __init__(self, out_dir, base, log_text, status):
        self.out_dir = out_dir
        self.base = base
        self.log_lines = log_text.splitlines(keepends=True)
        self.status = status

    def file(self, suffix):
        path = os.path.join(self.out_dir, self.base + suffix + ".dat")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as handle:
            return handle.read()

    def messages_naming(self, tag):
        pattern = re.compile(r"(?<![A-Za-z_#])" + re.escape(tag) + r"(?![A-Za-z_#])")
        return [line for line in self.log_lines if pattern.search(line)]


def run_capsift(binary, folder, name, work_dir):
    out_dir = os.path.join(work_dir, "out")
    os.mkdir(out_dir)
    status = subprocess.run([binary, "-iABI", name, "-idpath", folder, "-odpath", out_dir,
                             "-traceoff"], cwd=work_dir, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, check=False).returncode
    log_path = os.path.join(work_dir, "log.txt")
    log_text = ""
    if os.path.exists(log_path):
        with open(log_path, "rb") as handle:
            log_text = handle.read().decode("latin-1")
    base = name.split(".fsa", 1)[0]
    return Outcome(out_dir, base, log_text, status)


def expect_messages(check, outcome, tag, expected):
    actual = outcome.messages_naming(tag)
    if actual != expected:
        check.fault("run log for %s: expected %r, found %r" % (tag, expected, actual))


# ---- dye count -------------------------------------------------------------------

def dye_count(sample, check):
    """The number of dyes the reader decodes, and the run-log messages naming Dye#."""
    messages = []
    position = found_entry(sample, b"Dye#", "Dye#", check, messages)
    if position is None:
        check.rule(rule_name(RULE_NO_DYE_COUNT))
        return 0, messages
    value = sample.i16(position + 20)
    if value < 0 or value > MAX_DYES:
        check.rule(rule_name(RULE_DYE_COUNT_MAX))
        return min(value, MAX_DYES), [MSG_DYE_COUNT]
    return value, []


def check_dye_count(sample, bio, outcome):
    check = Check("dye count")
    dyes, messages = dye_count(sample, check)
    bio_count = bio.get("Dye#1")
    position = sample.find(b"Dye#")
    file_count = sample.i16(position + 20) if position is not None else None
    if bio_count != file_count:
        check.fault("Dye# entry %r, Biopython %r" % (file_count, bio_count))
    expect_messages(check, outcome, "Dye#", messages)
    dye_file = outcome.file("_DyeData")
    if dye_file is None:
        check.fault("no dye data file")
    else:
        lines = dye_file.split(b"\n")
        written = lines[1].count(b"\t") if len(lines) > 1 and lines[0] == b"AOFF:" else None
        if written != dyes:
            check.fault("dye data file holds %r dyes, expected %d" % (written, dyes))
    check.notes.append("Biopython %r, decoded %d" % (bio_count, dyes))
    return check, dyes


# ---- traces ----------------------------------------------------------------------

def biopython_trace(sample, bio, key_name, position, check):
    """The values of one trace as Biopython decodes them, when it decodes them."""
    key = key_of("DATA", key_name)
    value = bio.get("DATA%d" % key_name)
    if not sample.in_directory(key, position):
        check.rule(rule_name(RULE_BACKWARD_SEARCH))
        return None
    if sample.element_type(position) != 4 or value is None:
        check.rule(rule_name(RULE_TYPE_IGNORED))
        return None
    return list(value) if isinstance(value, tuple) else [value]


def entry_trace(sample, size, offset):
    return [sample.i16(offset + 2 * i) for i in range((size + 1) // 2)]


def expected_trace_rows(sample, bio, keys, dyes, limit, tag, check, stop_at_first):
    """Rows of values the reader stores, the scan count written and the messages."""
    rows, messages, scans = {}, [], None
    for row, number in enumerate(keys[:max(dyes, 0)]):
        position = found_entry(sample, key_of("DATA", number), tag, check, messages)
        if position is None:
            if stop_at_first:
                check.rule(rule_name(RULE_TRACE_STOP))
                return rows, messages, 0
            check.rule(rule_name(RULE_MISSING))
            continue
        extent, refusal = trace_extent(sample, position, limit, tag)
        if extent is None:
            messages.extend(refusal)
            check.rule(rule_name(RULE_TRACE_LIMIT if stop_at_first else RULE_CAPILLARY_LIMIT))
            if stop_at_first:
                check.rule(rule_name(RULE_TRACE_STOP))
                return rows, messages, 0
            continue
        count, size, offset = extent
        values = biopython_trace(sample, bio, number, position, check)
        if values is None:
            values = entry_trace(sample, size, offset)
        rows[row] = values
        scans = count
    return rows, messages, scans if scans is not None else 0


def parse_numbers(text, header):
    lines = text.split(b"\n")
    if header is not None:
        if not lines or lines[0] != header:
            return None
        lines = lines[1:]
    if lines and lines[-1] == b"":
        lines = lines[:-1]
    try:
        return [[int(field) for field in line.split(b"\t")] for line in lines]
    except ValueError:
        return None


def compare_rows(check, table, rows, scans, columns):
    if table is None:
        check.fault("output file missing or not numeric")
        return
    if len(table) != scans:
        check.fault("%d lines, expected %d" % (len(table), scans))
        return
    for row, values in rows.items():
        if scans > len(values):
            check.rule(rule_name(RULE_SCAN_COUNT))
    for scan, line in enumerate(table):
        expected = [scan] + [rows[c][scan] if c in rows and scan < len(rows[c]) else 0
                             for c in range(columns)]
        if line != expected:
            check.fault("line %d is %r, expected %r" % (scan, line, expected))
            return


def check_traces(sample, bio, outcome, dyes, label, suffix, keys, tag):
    check = Check(label)
    rows, messages, scans = expected_trace_rows(sample, bio, keys, dyes, TRACE_LIMIT, tag,
                                                check, True)
    expect_messages(check, outcome, tag, messages)
    text = outcome.file(suffix)
    compare_rows(check, parse_numbers(text, None) if text is not None else None, rows, scans,
                 max(dyes, 1))
    check.notes.append("%d dyes x %d scans" % (len(rows), scans))
    return check


def check_capillary(sample, bio, outcome):
    check = Check("capillary traces")
    rows, messages, scans = expected_trace_rows(sample, bio, CAPILLARY_KEYS, 4, CAPILLARY_LIMIT,
                                                "MACHOPCOND_PATTERN", check, False)
    expect_messages(check, outcome, "MACHOPCOND_PATTERN", messages)
    text = outcome.file("_CapData")
    header = b"index\tvolts\tmAmps\twatts\tcelsius"
    compare_rows(check, parse_numbers(text, header) if text is not None else None, rows, scans,
                 4)
    check.notes.append("%d channels x %d points" % (len(rows), scans))
    return check


# ---- texts -----------------------------------------------------------------------

def biopython_bytes(value, element_type, count):
    """Biopython's decoded value of an entry as bytes, or None when it decodes none."""
    if value is None:
        return None
    if isinstance(value, bytes):
        return value
    code = BIOPYTHON_FORMATS.get(element_type)
    if code is None:
        return None
    values = value if isinstance(value, tuple) else (value,)
    return struct.pack(">%d%s" % (count, code), *values)


def text_source(sample, position, width, tag, held_in_entry):
    """The bytes the reader copies a text from, or None when it leaves the text empty."""
    _, size, refusal = counted_fields(sample, position, width, tag)
    if size is None:
        return None, refusal
    if size <= 4 and held_in_entry:
        return sample.bytes_at(position + 20, max(size, 0)), refusal
    if not refusal:
        offset, refusal = data_offset(sample, position, size, tag)
        if not refusal:
            return sample.bytes_at(offset, size), []
    return None, refusal


def expected_text(sample, bio, name, number, width, tag, machine, check, held_in_entry=True):
    """The text the reader stores for one entry, derived from Biopython's value."""
    key = key_of(name, number)
    missing = []
    position = found_entry(sample, key, tag, check, missing)
    if position is None:
        check.rule(rule_name(RULE_MISSING))
        return b"", missing
    source, messages = text_source(sample, position, width, tag, held_in_entry)
    if source is None:
        check.rule(rule_name(RULE_MACHINE_TEXT_WIDTH if machine else RULE_TEXT_WIDTH))
        return b"", messages
    element_type = sample.element_type(position)
    text = biopython_bytes(bio.get("%s%d" % (name, number)), element_type,
                           sample.i32(position + 12))
    if not sample.in_directory(key, position):
        check.rule(rule_name(RULE_BACKWARD_SEARCH))
        text = None
    if text is None or element_type not in (2, PSTRING, CSTRING):
        check.rule(rule_name(RULE_TYPE_IGNORED))
    if text is None:
        text = source
    elif element_type == PSTRING:
        text = source[:1] + text  # Biopython drops the first byte of a pString
    elif element_type == CSTRING:
        text = text + source[-1:]  # and the last byte of a cString
    if source and (struct.unpack("b", source[:1])[0] + 1 == len(source)):
        text = text[1:]
        if element_type != PSTRING:
            check.rule(rule_name(RULE_LENGTH_PREFIX))
    elif element_type == PSTRING:
        check.rule(rule_name(RULE_LENGTH_PREFIX))
    text = text[:width - 1]
    if machine and any(b >= 0x80 for b in text):
        check.rule(rule_name(RULE_MACHINE_BYTES))
        text = bytes(0x41 if b == 0xAA else (0 if b >= 0x80 else b) for b in text)
    if b"\0" in text and element_type != CSTRING:
        check.rule(rule_name(RULE_TEXT_END))
    return text.split(b"\0", 1)[0], messages


def dye_text_line(dye_file, label):
    lines = dye_file.split(b"\n")
    marker = label.encode() + b":"
    if marker not in lines:
        return None
    line = lines[lines.index(marker) + 1]
    fields = line.split(b"\t")
    return fields[:-1] if fields and fields[-1] == b"" else None


def check_dye_texts(sample, bio, outcome, dyes):
    checks = []
    dye_file = outcome.file("_DyeData")
    for name, width, label in DYE_TEXTS:
        check = Check("dye texts %s" % name)
        tag = name + "_PATTERN"
        expected, messages = [], []
        for dye in range(max(dyes, 0)):
            text, found = expected_text(sample, bio, name, dye + 1, width, tag, False, check)
            expected.append(text)
            messages.extend(found)
        expect_messages(check, outcome, tag, messages)
        actual = dye_text_line(dye_file, label) if dye_file is not None else None
        if actual != expected:
            check.fault("dye data file %r, expected %r" % (actual, expected))
        if name == "DyeN":
            expect_dye_name_rule(check, outcome, expected)
        check.notes.append(b", ".join(expected).decode("latin-1") or "none")
        checks.append(check)
    return checks


def expect_dye_name_rule(check, outcome, dye_names):
    """The run-log lines of the dye-name rule, in dye order."""
    expected = [DYE_NAME_MESSAGES[text] for text in dye_names if text in DYE_NAME_MESSAGES]
    if expected:
        check.rule(rule_name(RULE_DYE_NAMES))
    actual = [line for line in outcome.log_lines if line in DYE_NAME_MESSAGES.values()]
    if actual != expected:
        check.fault("dye-name rule: expected %r, found %r" % (expected, actual))


# ---- peak table ------------------------------------------------------------------

def peak_extent(sample, position, tag):
    """Data offset and record count of a PEAK entry, or the messages refusing it."""
    loaded = len(sample.data)
    refusal = check_pos(sample.i32(position + 12), loaded, PEAK_LIMIT, tag)
    if refusal:
        return None, refusal
    size = sample.i32(position + 16)
    refusal = check_size(size, loaded, tag)
    if refusal:
        return None, refusal
    offset = sample.i32(position + 20)
    refusal = check_size(offset, loaded, tag) or check_pos(size // PEAK_RECORD, loaded,
                                                           PEAK_LIMIT, tag)
    return (None, refusal) if refusal else ((offset, size // PEAK_RECORD), [])


def peak_label(raw, check):
    kept = bytes(b if 0x30 <= b <= 0x7A else 0 for b in raw)
    label = kept.split(b"\0", 1)[0]
    if label != raw.split(b"\0", 1)[0]:
        check.rule(rule_name(RULE_PEAK_LABEL))
    return label


def peak_line(sample, dye, index, start, check):
    """One line of the peak file, decoded from the 96 bytes of the record."""
    r = sample.bytes_at(start, PEAK_RECORD)
    numbers = struct.unpack(">ihiihhiifh", r[:32])
    return b"%d %d %d %d %d %d %d %d %d %d %s %d %s" % (
        dye, index, *numbers[:8], b"%f" % numbers[8], numbers[9],
        peak_label(r[32:], check))


def check_peaks(sample, outcome, dyes):
    check = Check("peak table")
    tag = "PEAK_PATTERN"
    lines, messages = [], []
    for dye in range(max(dyes, 0)):
        position = found_entry(sample, key_of("PEAK", dye + 1), tag, check, messages)
        if position is None:
            check.rule(rule_name(RULE_MISSING))
            continue
        extent, refusal = peak_extent(sample, position, tag)
        if extent is None:
            check.rule(rule_name(RULE_PEAK_LIMIT))
            messages.extend(refusal)
            continue
        offset, records = extent
        lines.extend(peak_line(sample, dye, k, offset + PEAK_RECORD * k, check)
                     for k in range(records))
    expect_messages(check, outcome, tag, messages)
    text = outcome.file("_PeakData")
    expected = [b"dyeCnt index position height beginPos endPos beginHI endHI area volume "
                b"fragSize isEdited label"] + lines
    actual = text.split(b"\n")[:-1] if text is not None else None
    if actual != expected:
        bad = next((i for i, pair in enumerate(zip(actual or [], expected))
                    if pair[0] != pair[1]), None)
        check.fault("peak file differs (%r lines, expected %d; first difference at line %r)"
                    % (len(actual) if actual is not None else None, len(expected), bad))
    check.notes.append("%d peaks" % len(lines))
    return check


def check_output_set(outcome):
    check = Check("output files")
    missing = [suffix for suffix in OUTPUT_SUFFIXES if outcome.file(suffix) is None]
    if missing:
        check.fault("missing %s" % ", ".join(missing))
    return check


def machine_fields(machine_file):
    """The labelled values of the machine lines, by label."""
    fields = {}
    for line in machine_file.split(b"\n")[1:6]:
        parts = re.split(rb"(?:^|\t)MACHSPEC_([A-Za-z]{4}):", line)
        for index in range(1, len(parts) - 1, 2):
            fields[parts[index].decode()] = parts[index + 1]
    return fields


def check_machine_texts(sample, bio, outcome):
    check = Check("machine texts")
    machine_file = outcome.file("_MtoData")
    fields = machine_fields(machine_file) if machine_file is not None else {}
    shown = []
    for name, width in MACHINE_TEXTS:
        tag = "MACHSPEC_%s_PATTERN" % name
        text, messages = expected_text(sample, bio, name, 1, width, tag, True, check)
        expect_messages(check, outcome, tag, messages)
        if fields.get(name) != text:
            check.fault("%s is %r, expected %r" % (name, fields.get(name), text))
        shown.append("%s=%s" % (name, text.decode("latin-1")))
    check.notes.append(" ".join(shown))
    return check


def expected_machine_number(sample, bio, name, width, check):
    key = key_of(name, 1)
    tag = "MACHSPEC_%s_PATTERN" % name
    missing = []
    position = found_entry(sample, key, tag, check, missing)
    if position is None:
        check.rule(rule_name(RULE_MISSING))
        return 0, missing
    from_entry = sample.i32(position + 20) if width == 4 else sample.i16(position + 20)
    value = bio.get("%s1" % name)
    expected_type = 5 if width == 4 else 4
    if not sample.in_directory(key, position) or sample.element_type(position) != expected_type \
            or not isinstance(value, int):
        check.rule(rule_name(RULE_MACHINE_NUMBERS))
        return from_entry, []
    return value, []


def check_machine_numbers(sample, bio, outcome):
    check = Check("machine numbers")
    machine_file = outcome.file("_MtoData")
    fields = machine_fields(machine_file) if machine_file is not None else {}
    for name, width in MACHINE_NUMBERS:
        value, messages = expected_machine_number(sample, bio, name, width, check)
        expect_messages(check, outcome, "MACHSPEC_%s_PATTERN" % name, messages)
        if fields.get(name) != str(value).encode():
            check.fault("%s is %r, expected %d" % (name, fields.get(name), value))
    return check


def biopython_date_time(value, element_type, wanted_type, separator):
    if element_type != wanted_type or not isinstance(value, str):
        return None
    return [int(part) for part in value.split(separator)]


def expected_dates_times(sample, bio, name, wanted_type, separator, check):
    """Date or time of the four tracking slots, with the messages naming the entries."""
    slots, messages, scratch = [], [], None
    tag = name + "_PATTERN"
    for number in range(1, 5):
        key = key_of(name, number)
        position = found_entry(sample, key, tag, check, messages)
        if position is None:
            check.rule(rule_name(RULE_TRACKING_CARRY))
        else:
            field = sample.bytes_at(position + 20, 4)
            parts = biopython_date_time(bio.get("%s%d" % (name, number)),
                                        sample.element_type(position), wanted_type, separator)
            if parts is None or not sample.in_directory(key, position):
                check.rule(rule_name(RULE_TYPE_IGNORED))
                parts = ([struct.unpack(">h", field[:2])[0], field[2], field[3]]
                         if name == "RUND" else list(field[:3]))
            if name == "RUNT":
                parts = parts + [field[3]]
                if field[3]:
                    check.rule(rule_name(RULE_HUNDREDTHS))
            scratch = parts
        slots.append(scratch if scratch is not None else [0] * (3 if name == "RUND" else 4))
    return slots, messages


TRACKING_LINE = re.compile(rb"^(.*)\tdate:(-?\d+)/(\d+)/(\d+)\ttime:(\d+):(\d+):(\d+):(\d+)$")


def tracking_slots(machine_file):
    """Event text, date and time of the four slots of the machine data file."""
    lines = machine_file.split(b"\n")
    if b"Electrophoresis tracking:" not in lines:
        return None
    start = lines.index(b"Electrophoresis tracking:") + 1
    slots = []
    for slot in range(4):
        event, stamp = lines[start + 2 * slot], TRACKING_LINE.match(lines[start + 2 * slot + 1])
        if stamp is None:
            return None
        numbers = [int(part) for part in stamp.groups()[1:]]
        slots.append((event, numbers[:3], numbers[3:]))
    return slots


def check_tracking(sample, bio, outcome):
    check = Check("run tracking")
    dates, date_messages = expected_dates_times(sample, bio, "RUND", 10, "-", check)
    times, time_messages = expected_dates_times(sample, bio, "RUNT", 11, ":", check)
    expect_messages(check, outcome, "RUND_PATTERN", date_messages)
    expect_messages(check, outcome, "RUNT_PATTERN", time_messages)
    events, event_messages = [], []
    for number in range(1, 5):
        text, found = expected_text(sample, bio, "EVNT", number, DYE_TEXT_WIDTH, "EVNT_PATTERN",
                                    False, check, held_in_entry=False)
        events.append(text)
        event_messages.extend(found)
    expect_messages(check, outcome, "EVNT_PATTERN", event_messages)
    machine_file = outcome.file("_MtoData")
    actual = tracking_slots(machine_file) if machine_file is not None else None
    expected = [(events[k], dates[k], times[k]) for k in range(4)]
    if actual != expected:
        check.fault("machine data file %r, expected %r" % (actual, expected))
    check.notes.append(", ".join(event.decode("latin-1") for event in events))
    return check


# ---- per file --------------------------------------------------------------------

def check_refused_file(sample, bio_error, outcome):
    check = Check("not an ABIF file")
    check.rule(rule_name(RULE_SIGNATURE))
    if bio_error is None:
        check.fault("Biopython reads the file, capsift's signature rule refuses it")
    expect_messages(check, outcome, "ABIF", [MSG_NOT_FOUND % "ABIF"])
    written = os.listdir(outcome.out_dir)
    if written:
        check.fault("output files written: %r" % written)
    check.notes.append("Biopython: %s" % bio_error)
    return check


def check_file(binary, folder, name, seqio):
    path = os.path.join(folder, name)
    sample = SampleFile(path)
    bio, bio_error = {}, None
    try:
        bio = seqio.read(path, "abi").annotations["abif_raw"]
    except (OSError, ValueError) as error:
        bio_error = "%s: %s" % (type(error).__name__, error)
    with tempfile.TemporaryDirectory(prefix="capsift-real-") as work_dir:
        outcome = run_capsift(binary, os.path.dirname(path), os.path.basename(path), work_dir)
        checks = []
        if outcome.status != 0:
            status = Check("exit status")
            status.fault("capsift ended with status %d" % outcome.status)
            checks.append(status)
        if not sample.has_signature():
            checks.append(check_refused_file(sample, bio_error, outcome))
            return checks
        if bio_error is not None:
            failed = Check("Biopython")
            failed.fault("Biopython cannot read the file: %s" % bio_error)
            checks.append(failed)
            return checks
        checks.append(check_output_set(outcome))
        count_check, dyes = check_dye_count(sample, bio, outcome)
        checks.append(count_check)
        checks.append(check_traces(sample, bio, outcome, dyes, "raw traces", "_RawData",
                                   RAW_KEYS, "RAW_PATTERN"))
        checks.append(check_traces(sample, bio, outcome, dyes, "analysed traces", "_ScanData",
                                   ANALYSED_KEYS, "ANAL_PATTERN"))
        checks.append(check_capillary(sample, bio, outcome))
        checks.append(check_peaks(sample, outcome, dyes))
        checks.extend(check_dye_texts(sample, bio, outcome, dyes))
        checks.append(check_machine_texts(sample, bio, outcome))
        checks.append(check_machine_numbers(sample, bio, outcome))
        checks.append(check_tracking(sample, bio, outcome))
        return checks


def sample_names(folder):
    names = []
    for sub in sorted(os.listdir(folder)):
        sub_path = os.path.join(folder, sub)
        if os.path.isdir(sub_path):
            names.extend(os.path.join(sub, entry) for entry in sorted(os.listdir(sub_path))
                         if not entry.lower().startswith("readme"))
    return names


def main(argv):
    if len(argv) != 3:
        print("usage: real_samples_check.py CAPSIFT_BINARY REAL_SAMPLES_FOLDER")
        return 1
    binary, folder = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    try:
        from Bio import SeqIO
    except ImportError:
        print("skipped: Biopython is not installed for %s (install python3-biopython, or set the"
              " CMake variable CAPSIFT_PYTHON3 to a python3 that has it)" % sys.executable)
        return SKIPPED
    if not os.path.isdir(folder):
        print("skipped: no real-samples folder at %s (set the CMake variable CAPSIFT_REAL_SAMPLES)"
              % folder)
        return SKIPPED
    if not os.access(binary, os.X_OK):
        print("capsift binary not found: %s" % binary)
        return 1
    disagreements = 0
    for name in sample_names(folder):
        for check in check_file(binary, folder, name, SeqIO):
            print(check.line(name))
            disagreements += 1 if check.faults else 0
    print("%d disagreement(s)" % disagreements)
    return 1 if disagreements else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
