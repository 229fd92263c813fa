// SPDX-License-Identifier: MIT
// The index of the loaded keys: the highest start of every search key that the read
// sequence asks for, found in one backward sweep over the loaded bytes that records
// every key it passes, so that a sample costs at most one pass over its file instead
// of one pass per missing key. The input buffer tells the index when its bytes are
// replaced or cleared (the index then starts again at the next lookup) and which
// loaded bytes a write changed; a lookup then looks again at the starts whose bytes
// changed, so that it answers exactly as the plain backward loop over the current
// bytes would. That loop is here too: it compares the last key byte first, then the
// others, at every candidate start from the highest down, and stops at the first
// match; the index takes it for the few starts that a write may have changed, the
// reference lookup for the whole file.
#pragma once

#include <cstdint>
#include <cstring>

#include "abif/input_buffer.h"

namespace capsift {

// True when the key is one of the indexed keys (an 8-byte key of the key tables, or
// the 4-byte dye count key); `start` is then the highest start among the first
// `count` loaded bytes at which the key bytes match, -1 when there is none.
bool indexed_highest_match(int32_t count, const char* key, int key_length, int64_t& start);

// The loaded bytes were replaced or cleared; a floor is lifted.
void forget_key_index();

// For a file loaded only from `floor` up (beside a few bytes below it that hold no key that
// counts): the index starts again and never looks at a start below `floor`. A lookup of a
// key that is not found above it answers "none" and marks the floor reached, since the
// key may lie below; so does every lookup once writes changed the loaded bytes.
void set_key_floor(int64_t floor);
int64_t key_floor();  // 0 without a floor
bool key_floor_reached();
void set_key_floor_reached(bool reached);

// A write gave the loaded byte at `offset` a new value.
void note_input_byte_changed(int64_t offset);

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
