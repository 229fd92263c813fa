// SPDX-License-Identifier: MIT
// The plain backward byte loop of the tag lookup. It compares the last key byte
// first, then the others, at every candidate start from the highest down, and stops
// at the first match; the index of the loaded keys uses it for the few starts that a
// write into the buffer may have changed, and the reference lookup for the whole file.
#pragma once

#include <cstdint>
#include <cstring>

#include "abif/input_buffer.h"

namespace capsift {

// The bytes that a search looks at: the loaded bytes, never more than the buffer.
inline int64_t searched_bytes(int32_t count) {
    return count < MAX_INPUT_BYTE_NUMBER ? count : MAX_INPUT_BYTE_NUMBER;
}

// The highest start from `highest` down to `lowest` at which the `key_length` key
// bytes (at least one) match the input buffer; -1 when none does. The caller keeps
// every compared byte within the buffer.
inline int64_t highest_match(const char* key, int key_length, int64_t lowest, int64_t highest) {
    const uint8_t last = static_cast<uint8_t>(key[key_length - 1]);
    for (int64_t start = highest; start >= lowest; --start) {
        if (buf[start + key_length - 1] == last &&
            std::memcmp(buf + start, key, static_cast<size_t>(key_length - 1)) == 0) {
            return start;
        }
    }
    return -1;
}

}  // namespace capsift
