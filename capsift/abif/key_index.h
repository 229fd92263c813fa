// SPDX-License-Identifier: MIT
// The index of the loaded keys: the highest start of every search key that the read
// sequence asks for, found in one backward sweep over the loaded bytes that records
// every key it passes, so that a sample costs at most one pass over its file instead
// of one pass per missing key. The input buffer tells the index when its bytes are
// replaced or cleared (the index then starts again at the next lookup) and which
// loaded bytes a write changed; a lookup then looks again at the starts whose bytes
// changed, so that it answers exactly as the plain backward loop over the current
// bytes would.
#pragma once

#include <cstdint>

namespace capsift {

// True when the key is one of the indexed keys (an 8-byte key of the key tables, or
// the 4-byte dye count key); `start` is then the highest start among the first
// `count` loaded bytes at which the key bytes match, -1 when there is none.
bool indexed_highest_match(int32_t count, const char* key, int key_length, int64_t& start);

// The loaded bytes were replaced or cleared.
void forget_key_index();

// A write gave the loaded byte at `offset` a new value.
void note_input_byte_changed(int64_t offset);

}  // namespace capsift
