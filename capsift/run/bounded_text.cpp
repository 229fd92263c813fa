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

std::string_view trim_blanks(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

namespace {

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_at(std::string_view text, size_t at, std::string_view word) {
    for (size_t k = 0; k < word.size(); ++k) {
        if (ascii_lower(text[at + k]) != ascii_lower(word[k])) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool equal_any_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && same_at(a, 0, b);
}

bool holds_any_case(std::string_view text, std::string_view word) {
    for (size_t at = 0; at + word.size() <= text.size(); ++at) {
        if (same_at(text, at, word)) {
            return true;
        }
    }
    return false;
}

}  // namespace capsift
