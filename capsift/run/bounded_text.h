// SPDX-License-Identifier: MIT
// Text into fixed buffers without overflow and without silent truncation: a text
// that does not fit is refused and the destination is left as it was.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace capsift {

// Joins the parts into `destination` (capacity bytes, terminator included).
// Returns 0 when it fitted, 1 (destination unchanged) when it did not.
int join_texts(char* destination, std::size_t capacity,
               std::initializer_list<std::string_view> parts);

// Appends the parts to the text already in `destination`; 0 or 1 as above.
int append_texts(char* destination, std::size_t capacity,
                 std::initializer_list<std::string_view> parts);

// Whether the text and the terminator fit a buffer of `capacity` bytes.
inline bool fits(std::string_view text, std::size_t capacity) {
    return text.size() < capacity;
}

}  // namespace capsift
