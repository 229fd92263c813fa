// SPDX-License-Identifier: MIT
// A size standard of the user's: a text of fragment sizes in base pairs, one a line;
// blank lines and lines that start with "#" are left out, and so is a UTF-8 byte-order
// mark at its start. The sizes must rise, and there must be enough of them to size by and
// no more than a standard holds; no line is longer than MAX_SIZES_LINE bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "sizing/size_standards.h"

namespace capsift {

enum class SizesFileError : int16_t {
    none = 0,
    not_a_size,     // a line that is no positive number of base pairs (`line` says which)
    do_not_rise,    // a size not above the one before (`line` says which)
    wrong_count,    // fewer than MIN_FILE_SIZES, or more than MAX_STANDARD_FRAGMENTS
    line_too_long,  // a line longer than MAX_SIZES_LINE (`line` says which)
};

inline constexpr int32_t MIN_FILE_SIZES = 4;
inline constexpr int32_t MAX_SIZES_LINE = 4096;  // bytes, its line end aside

// Reads the sizes of `text` into out.sizes and out.count (the name is left alone).
// `line` is the number, from 1, of the line that is refused; 0 otherwise.
SizesFileError parse_sizes(std::string_view text, StandardFragments& out, int32_t& line);

}  // namespace capsift
