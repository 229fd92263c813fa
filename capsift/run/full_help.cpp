// SPDX-License-Identifier: MIT
// The full help text. Its option lines are made from the option table, one line (or more,
// wrapped) per row, with the other words of a row on its line: an option added to the table
// is in the help at once. Lines are wrapped at 79 columns, the options' texts indented
// under one another.
#include "run/full_help.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include "run/option_table.h"
#include "run/parameters.h"

namespace capsift {

namespace {

constexpr std::size_t kWidth = 79;
// Where the option texts start, and a text too long to start there.
constexpr std::size_t kTextColumn = 24;
constexpr std::size_t kNarrowColumn = 6;

constexpr const char* kIntroduction[] = {
    "",
    "Usage: capsift [OPTION]...",
    "  capsift -iABI FILE [-idpath DIR] [-odpath DIR]   one sample",
    "  capsift -batch -idpath DIR -odpath DIR           every sample of a run folder",
    "  capsift -r -idpath DIR -odpath DIR               every run folder of a tree",
    "  capsift -trn [-trnn N] -idpath DIR -odpath DIR   a tree, in tranches of N",
    "",
    "Every sample gives up to seven text files in the output directory; the run log",
    "./log.txt and the trace file go to the working directory (one run at a time).",
    "",
    "Options:",
};

constexpr const char* kClosing[] = {
    "",
    "Exit status:",
    "  0  the run ended, also when samples could not be read or written (their",
    "     problems are in the run log); after the help, the usage text, the version",
    "  1  the trace file, the run log or the summary table cannot be opened or",
    "     written, a table or -otrace names the run log, another of the run's",
    "     files, a file or a sample that the run reads or a file that it writes",
    "     for a sample, a file that the run reads or a sample is a file that it",
    "     writes for a sample, another run is using the working directory, a",
    "     malformed -files value, no memory; with -strict, an unrecognized",
    "     argument or a refused value (missing, empty or too long)",
    "  2  with -strict: a sample was not extracted, a directory was not opened or",
    "     not visited, or no sample was found to process",
    "",
    "Manual: man capsift (in the Windows download: manual/capsift.html)",
};

// A line of the help being put together, written out when it is full.
struct HelpLine {
    std::FILE* stream;
    char text[TEXT_BUFFER_SIZE * 2];
    std::size_t size = 0;
};

void end_line(HelpLine& line) {
    line.text[line.size++] = '\n';
    std::fwrite(line.text, 1, line.size, line.stream);
    line.size = 0;
}

void add(HelpLine& line, std::string_view text) {
    std::size_t room = sizeof line.text - 1 - line.size;
    std::size_t taken = text.size() < room ? text.size() : room;
    text.copy(line.text + line.size, taken);
    line.size += taken;
}

void pad_to(HelpLine& line, std::size_t column) {
    while (line.size < column) {
        line.text[line.size++] = ' ';
    }
}

// Adds the words of the text, going on at the text column of a new line where a word would
// pass the width.
void add_wrapped(HelpLine& line, std::string_view text) {
    while (!text.empty()) {
        std::size_t end = text.find(' ');
        std::string_view word = text.substr(0, end);
        bool at_start = line.size == kTextColumn;
        if (!at_start && line.size + 1 + word.size() > kWidth) {
            end_line(line);
            pad_to(line, kTextColumn);
            at_start = true;
        }
        if (!at_start) {
            add(line, " ");
        }
        add(line, word);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

// Adds the text without breaking it, on a new line where it does not fit this one: at the
// text column, or further left when it does not fit there either.
void add_unbroken(HelpLine& line, std::string_view text) {
    if (line.size + 1 + text.size() <= kWidth) {
        add(line, " ");
    } else {
        end_line(line);
        pad_to(line, kTextColumn + text.size() <= kWidth ? kTextColumn : kNarrowColumn);
    }
    add(line, text);
}

void add_option_word(HelpLine& line, const OptionRow& row) {
    add(line, row.word);
    if (row.value != nullptr) {
        add(line, " ");
        add(line, row.value);
    }
}

// The line of the row at `i`, with the words of the rows after it that have no text of
// their own.
void print_option(HelpLine& line, std::size_t i) {
    const OptionRow& row = option_table[i];
    add(line, "  ");
    add_option_word(line, row);
    for (std::size_t next = i + 1; next < std::size(option_table); ++next) {
        if (option_table[next].meaning != nullptr) {
            break;
        }
        add(line, ", ");
        add_option_word(line, option_table[next]);
    }
    if (line.size + 1 >= kTextColumn) {
        end_line(line);
    }
    pad_to(line, kTextColumn);
    add_wrapped(line, row.meaning);
    if (row.default_text != nullptr) {
        char text[TEXT_BUFFER_SIZE];
        std::snprintf(text, sizeof text, "(default: %s)", row.default_text);
        add_unbroken(line, text);
    }
    end_line(line);
}

void print_lines(HelpLine& line, const char* const* lines, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        add(line, lines[i]);
        end_line(line);
    }
}

}  // namespace

bool asks_for_full_help(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option_table[HELP_LONG].word) == 0) {
            return true;
        }
    }
    return false;
}

void print_full_help(std::FILE* stream, const char* version) {
    HelpLine line{stream, {}};
    add(line, "capsift ");
    add(line, version);
    add(line, ": extracts the sample files of capillary genetic analysers (ABIF,");
    end_line(line);
    add(line, ".fsa) into plain text files: traces, peaks, statistics, run and dye data.");
    end_line(line);
    print_lines(line, kIntroduction, std::size(kIntroduction));
    for (std::size_t i = 0; i < std::size(option_table); ++i) {
        if (option_table[i].meaning != nullptr) {
            print_option(line, i);
        }
    }
    print_lines(line, kClosing, std::size(kClosing));
}

}  // namespace capsift
