// SPDX-License-Identifier: MIT
// Text into fixed buffers without overflow and without silent truncation: a text
// that does not fit is refused and the destination is left as it was. Also the word
// lookup in the fixed word tables (option words, known dye names), the run counters
// (trace, tranche and summary numbers) that stop at their largest value, and the few
// text comparisons that the readers of text files and names share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace capsift {

// Joins the parts into `destination` (capacity bytes, terminator included).
// Returns 0 when it fitted, 1 (destination unchanged) when it did not.
[[nodiscard]] int join_texts(char* destination, std::size_t capacity,
                             std::initializer_list<std::string_view> parts);

// Appends the parts to the text already in `destination`; 0 or 1 as above.
[[nodiscard]] int append_texts(char* destination, std::size_t capacity,
                               std::initializer_list<std::string_view> parts);

// Whether the text and the terminator fit a buffer of `capacity` bytes.
inline bool fits(std::string_view text, std::size_t capacity) {
    return text.size() < capacity;
}

// Position of the first table word equal to the argument, or -1; the table ends
// with an empty word, which is never compared.
int32_t get_valid_token(const char* argument, const char* const* table);

// Position of the first table word equal to the text, or -1.
int16_t search_string(const char* text, const char* const* table);

// The text without the blanks, tabs and carriage returns around it (a line of a text file
// read on any platform).
std::string_view trim_blanks(std::string_view text);

// Whether the texts are equal, or `text` holds `word`, with ASCII letters in any case.
bool equal_any_case(std::string_view a, std::string_view b);
bool holds_any_case(std::string_view text, std::string_view word);

// Raises a run counter by one; a counter at its largest value stays there instead
// of overflowing.
inline void raise_counter(int32_t& counter) {
    if (counter < INT32_MAX) {
        ++counter;
    }
}

}  // namespace capsift
