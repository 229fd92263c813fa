// SPDX-License-Identifier: MIT
// Drawing of the terminal line. The line is put together in a small buffer and written
// in one call, then standard error is flushed, so that a drawing never waits behind other
// output nor arrives in pieces.
#include "run/terminal_line.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace capsift {

namespace {

// Columns of the line on the screen now; 0 when none is shown. The run's thread draws
// the line; in a parallel run, the worker that commits a sample with text for standard
// output clears it.
std::atomic<std::size_t> shown_width{0};

// The widest line drawn: terminals are rarely wider, and a wider one gets a line this
// long.
constexpr std::size_t kWidestLine = 512;

void write_line(std::string_view text, std::size_t blanks, bool back_to_start) {
    char line[1 + kWidestLine + kWidestLine + 1];
    std::size_t size = 0;
    line[size++] = '\r';
    text = text.substr(0, std::min(text.size(), kWidestLine));
    size = std::copy(text.begin(), text.end(), line + size) - line;
    blanks = std::min(blanks, kWidestLine);
    size = std::fill_n(line + size, blanks, ' ') - line;
    if (back_to_start) {
        line[size++] = '\r';
    }
    std::fwrite(line, 1, size, stderr);
    std::fflush(stderr);
}

}  // namespace

void show_terminal_line(std::string_view text) {
    std::size_t width = std::min(text.size(), kWidestLine);
    std::size_t shown = shown_width.exchange(width);
    write_line(text, shown > width ? shown - width : 0, false);
}

void clear_terminal_line() {
    std::size_t shown = shown_width.exchange(0);
    if (shown != 0) {
        write_line({}, shown, true);
    }
}

}  // namespace capsift
