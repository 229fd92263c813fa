// SPDX-License-Identifier: MIT
// The one line that capsift may keep on standard error while a run goes on (its progress,
// when standard error is a terminal). It is drawn in place, after a carriage return, and
// cleared with blanks, so that it needs no control sequence of any terminal (a Windows
// console shows it as it is). Every text printed to standard output clears it first, so that
// the two never mix on one line of the screen.
#pragma once

#include <string_view>

namespace capsift {

// Draws the text over the line shown, blanking what the shown line had beyond it. The
// text holds no line end and fits the terminal's width; the caller sees to both.
void show_terminal_line(std::string_view text);

// Blanks the line shown and returns to its start; nothing when no line is shown.
void clear_terminal_line();

}  // namespace capsift
