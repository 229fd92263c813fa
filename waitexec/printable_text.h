// SPDX-License-Identifier: MIT
// Text from the command line, written so that a terminal shows it and does not act on it.
#pragma once

#include <cstdio>

// Writes text to out with every control character shown as "\xHH" for each of its bytes: the
// bytes below 0x20, 0x7F, and the C1 controls U+0080 to U+009F, both as UTF-8 encodes them (0xC2
// 0x80 to 0xC2 0x9F) and as lone bytes 0x80 to 0x9F outside any valid UTF-8 sequence (an 8-bit
// terminal takes 0x9B for the start of an escape sequence), which terminals would act on.
// Every other byte is written unchanged, valid UTF-8 included.
void write_printable(std::FILE* out, const char* text);
