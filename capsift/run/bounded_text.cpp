// SPDX-License-Identifier: MIT
// Bounded joining of texts into the fixed buffers of the file-name set.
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

}  // namespace capsift
