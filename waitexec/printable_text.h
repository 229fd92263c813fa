// SPDX-License-Identifier: MIT
// Text from the command line, written so that a terminal shows it and does not act on it.
#pragma once

#include <cstdio>

// Writes text to out with every control character shown as "\xHH" for each of its bytes: the
// bytes below 0x20, 0x7F, and the C1 controls U+0080 to U+009F as UTF-8 encodes them (0xC2 0x80
// to 0xC2 0x9F), which terminals would take for the start of an escape sequence or a command.
// Every other byte is written unchanged.
void write_printable(std::FILE* out, const char* text);
