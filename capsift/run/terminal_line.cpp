// SPDX-License-Identifier: MIT
// Drawing of the terminal line. The line is put together in a small buffer and written
// in one call, then standard error is flushed, so that a drawing never waits behind other
// output nor arrives in pieces.
#include "run/terminal_line.h"

#include <algorithm>
#include <cstdio>

namespace capsift {

namespace {

// Columns of the line on the screen now; 0 when none is shown.
std::size_t shown_width = 0;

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
    write_line(text, shown_width > width ? shown_width - width : 0, false);
    shown_width = width;
}

void clear_terminal_line() {
    if (shown_width == 0) {
        return;
    }
    write_line({}, shown_width, true);
    shown_width = 0;
}

}  // namespace capsift
