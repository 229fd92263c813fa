// SPDX-License-Identifier: MIT
// The layout of the run's time stamps, for the tests that find them in the run log and on
// standard output: the 24 characters of the C library's ctime layout, "Thu Dec 31 04:28:06 2026",
// the day of the month padded with a blank.
#pragma once

#include <cctype>
#include <cstddef>
#include <string_view>

namespace capsift_test {

// A is an upper-case letter, a a lower-case one, 9 a digit and _ a blank or a digit.
inline constexpr std::string_view time_stamp_layout = "Aaa Aaa _9 99:99:99 9999";

// Whether text is one time stamp, without its line feed.
inline bool is_time_stamp(std::string_view text) {
    if (text.size() != time_stamp_layout.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const char want = time_stamp_layout[i];
        const bool fits = want == 'A'   ? std::isupper(c) != 0
                          : want == 'a' ? std::islower(c) != 0
                          : want == '9' ? std::isdigit(c) != 0
                          : want == '_' ? (c == ' ' || std::isdigit(c) != 0)
                                        : c == static_cast<unsigned char>(want);
        if (!fits) {
            return false;
        }
    }
    return true;
}

}  // namespace capsift_test
