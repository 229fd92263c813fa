// SPDX-License-Identifier: MIT
// The reading of a text of sizes, line by line, without allocating: a size is a decimal
// number with an optional fraction ("35", "250.5"), blanks around it allowed, and the
// line ends of every platform ("\n", "\r\n") taken.
#include "sizing/sizes_file.h"

#include <charconv>
#include <cmath>

#include "run/bounded_text.h"

namespace capsift {

namespace {

constexpr double LARGEST_SIZE = 1000000;  // base pairs; larger is no fragment of a standard
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// A size in base pairs, or false.
bool read_size(std::string_view s, double& size) {
    if (s.empty() || !((s[0] >= '0' && s[0] <= '9') || s[0] == '.')) {
        return false;
    }
    std::from_chars_result r = std::from_chars(s.data(), s.data() + s.size(), size);
    bool whole = r.ec == std::errc{} && r.ptr == s.data() + s.size();
    return whole && std::isfinite(size) && size > 0 && size <= LARGEST_SIZE;
}

}  // namespace

SizesFileError parse_sizes(std::string_view text, StandardFragments& out, int32_t& line) {
    out.count = 0;
    out.left_out_count = 0;
    out.below_range = 0;
    out.above_range = 0;
    line = 0;
    bool too_many = false;
    if (text.starts_with(BYTE_ORDER_MARK)) {
        text.remove_prefix(BYTE_ORDER_MARK.size());
    }
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view whole = text.substr(0, end);
        std::string_view row = trim_blanks(whole);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++line;
        if (whole.size() > static_cast<size_t>(MAX_SIZES_LINE) + (whole.ends_with('\r') ? 1 : 0)) {
            return SizesFileError::line_too_long;
        }
        if (row.empty() || row[0] == '#') {
            continue;
        }
        double size = 0;
        if (!read_size(row, size)) {
            return SizesFileError::not_a_size;
        }
        if (out.count == MAX_STANDARD_FRAGMENTS) {
            too_many = true;
            continue;
        }
        if (out.count > 0 && !(size > out.sizes[out.count - 1])) {
            return SizesFileError::do_not_rise;
        }
        out.sizes[out.count++] = size;
    }
    line = 0;
    return too_many || out.count < MIN_FILE_SIZES ? SizesFileError::wrong_count
                                                  : SizesFileError::none;
}

}  // namespace capsift
