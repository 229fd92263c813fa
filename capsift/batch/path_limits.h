// SPDX-License-Identifier: MIT
// What the batch driver does with a path that would not fit its 255-byte buffer:
// the entry is skipped, never truncated, and the whole path is named on standard
// output so that the user can find the file that was left out.
#pragma once

#include <cstdint>

namespace capsift {

// Prints "The path is too long, skipped: " with the directory, the name and the
// tail joined (the tail is "" or "/").
void report_path_too_long(const char* directory, const char* name, const char* tail = "");

// Raises a run counter by one; a counter at its largest value stays there instead
// of overflowing.
inline void raise_counter(int32_t& counter) {
    if (counter < INT32_MAX) {
        ++counter;
    }
}

}  // namespace capsift
