// SPDX-License-Identifier: MIT
// Bounded joining of texts into the fixed buffers of the file-name set, and the
// lookup of a word in a word table.
#include "run/bounded_text.h"

#include <cstring>

namespace capsift {

namespace {

std::size_t total_length(std::initializer_list<std::string_view> parts) {
    std::size_t length = 0;
    for (std::string_view part : parts) {
        length += part.size();
    }
    return length;
}

// Writes the parts from `at` on; the caller has checked that they fit. The parts may
// overlap the destination (a directory appended to itself), so they are moved.
void write_parts(char* at, std::initializer_list<std::string_view> parts) {
    std::size_t total = total_length(parts);
    char* end = at + total;
    *end = '\0';
    // Back to front, so that a part read from the destination is not overwritten first.
    for (auto part = std::rbegin(parts); part != std::rend(parts); ++part) {
        end -= part->size();
        std::memmove(end, part->data(), part->size());
    }
}

}  // namespace

int join_texts(char* destination, std::size_t capacity,
               std::initializer_list<std::string_view> parts) {
    if (total_length(parts) >= capacity) {
        return 1;
    }
    write_parts(destination, parts);
    return 0;
}

int append_texts(char* destination, std::size_t capacity,
                 std::initializer_list<std::string_view> parts) {
    std::size_t used = std::strlen(destination);
    if (used + total_length(parts) >= capacity) {
        return 1;
    }
    write_parts(destination + used, parts);
    return 0;
}

int32_t get_valid_token(const char* argument, const char* const* table) {
    for (int32_t i = 0; table[i][0] != '\0'; ++i) {
        if (std::strcmp(argument, table[i]) == 0) {
            return i;
        }
    }
    return -1;
}

int16_t search_string(const char* text, const char* const* table) {
    return static_cast<int16_t>(get_valid_token(text, table));
}

}  // namespace capsift
