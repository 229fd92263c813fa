// SPDX-License-Identifier: MIT
// The index of the loaded keys. The keys live in a small open-addressing table built
// at compile time. The sweep goes down from the end of the loaded bytes only as far
// as the keys asked for so far need, 64 starts at a time: a block in which no start
// can begin a key is passed over whole; in the others, eight starts at a time, the
// starts whose first two bytes could begin a key are tested against a filter of the
// keys' first two bytes, the few that pass are looked up in the table, and the
// highest start of each key is kept. With the directory at the end of the file, a
// sample whose entries are all there is answered from its last few kilobytes; the
// missing keys cost the rest of the file once between them, not once each. Nothing
// is allocated: the table and the kept starts are fixed arrays, the starts one set per
// thread.
#include "abif/key_index.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "abif/input_buffer.h"
#include "abif/search_keys.h"

namespace capsift {

namespace {

inline constexpr int SLOTS = 256;  // at most half of them used
inline constexpr int PREFIXES = 1 << 16;
inline constexpr int CHANGED_RANGES = 8;  // more ranges make the next lookup sweep again

static_assert(DYECNT_KEY_LENGTH <= KEY_LENGTH);

// The 8 bytes at `text` as the host reads them from memory.
constexpr uint64_t key_value(const char* text) {
    uint64_t value = 0;
    for (int i = 0; i < KEY_LENGTH; ++i) {
        int shift = std::endian::native == std::endian::little ? 8 * i : 8 * (KEY_LENGTH - 1 - i);
        value |= static_cast<uint64_t>(static_cast<uint8_t>(text[i])) << shift;
    }
    return value;
}

uint64_t value_at(const void* bytes) {
    uint64_t value = 0;
    std::memcpy(&value, bytes, KEY_LENGTH);
    return value;
}

constexpr int home_slot(uint64_t value) {
    return static_cast<int>((value * UINT64_C(0x9E3779B97F4A7C15)) >> 56);
}

constexpr int prefix_of(uint8_t first, uint8_t second) {
    return first << 8 | second;
}

struct KeyTable {
    uint64_t value[SLOTS];
    bool used[SLOTS];
    uint64_t prefix_bits[PREFIXES / 64];  // bit set: some key begins with these two bytes
};

constexpr void add_prefix(KeyTable& table, const char* key) {
    int prefix = prefix_of(static_cast<uint8_t>(key[0]), static_cast<uint8_t>(key[1]));
    table.prefix_bits[prefix / 64] |= UINT64_C(1) << (prefix % 64);
}

constexpr void add_key(KeyTable& table, const SearchKey& key) {
    uint64_t value = key_value(key.text);
    int slot = home_slot(value);
    while (table.used[slot] && table.value[slot] != value) {
        slot = (slot + 1) % SLOTS;
    }
    table.used[slot] = true;
    table.value[slot] = value;
    add_prefix(table, key.text);
}

constexpr KeyTable make_key_table() {
    KeyTable table{};
    for_each_search_key([&table](const SearchKey& key) { add_key(table, key); });
    add_prefix(table, dyecntpattern);
    return table;
}

constexpr KeyTable key_table = make_key_table();

// The slot of an 8-byte key, -1 when it is not in the table.
int slot_of(uint64_t value) {
    for (int slot = home_slot(value); key_table.used[slot]; slot = (slot + 1) % SLOTS) {
        if (key_table.value[slot] == value) {
            return slot;
        }
    }
    return -1;
}

// Loaded bytes [first, end) that writes changed since the index was started.
struct ChangedRange {
    int64_t first;
    int64_t end;
};

inline constexpr int DYECNT_SLOT = SLOTS;

struct IndexState {
    bool started = false;
    int32_t count = 0;           // the loaded byte count the index was started for
    int64_t low = 0;             // every start from here up has been looked at
    int64_t floor = 0;           // the sweep never looks at a start below this one
    bool floor_reached = false;  // a lookup went unanswered because of the floor
    int64_t highest[SLOTS + 1];  // per slot: the highest start seen, -1 for none
    ChangedRange changed[CHANGED_RANGES];
    int changed_count = 0;
};

// Each thread reads its own input buffer, and keeps its own index of it.
thread_local constinit IndexState state{};

void start_index(int32_t count) {
    for (int64_t& start : state.highest) {
        start = -1;
    }
    state.low = std::max<int64_t>(searched_bytes(count) - DYECNT_KEY_LENGTH + 1, state.floor);
    state.started = true;
    state.count = count;
    state.changed_count = 0;
}

bool may_start_key(int64_t start) {
    int prefix = prefix_of(buf[start], buf[start + 1]);
    return (key_table.prefix_bits[prefix / 64] >> (prefix % 64) & 1) != 0;
}

// Keeps the highest start of each key: the sweep goes down a word at a time, but
// meets the starts within a word in any order.
void record_start(int64_t start, int64_t loaded) {
    int slot = -1;
    if (start + KEY_LENGTH <= loaded) {
        slot = slot_of(value_at(buf + start));
    }
    if (slot < 0 && std::memcmp(buf + start, dyecntpattern, DYECNT_KEY_LENGTH) == 0) {
        slot = DYECNT_SLOT;
    }
    if (slot >= 0 && start > state.highest[slot]) {
        state.highest[slot] = start;
    }
}

void look_at(int64_t start, int64_t loaded) {
    if (may_start_key(start)) {
        record_start(start, loaded);
    }
}

// Every key begins with two bytes from 0x40 to 0x7F (letters); the sweep looks for
// such pairs a word at a time.
inline constexpr int WORD = 8;
inline constexpr uint64_t EVERY_BYTE = ~uint64_t{0} / 255;

constexpr bool is_letter_range(char c) {
    return (static_cast<uint8_t>(c) & 0xC0) == 0x40;
}

constexpr bool keys_begin_with_letter_pairs() {
    bool all = is_letter_range(dyecntpattern[0]) && is_letter_range(dyecntpattern[1]);
    for_each_search_key([&all](const SearchKey& key) {
        all = all && is_letter_range(key.text[0]) && is_letter_range(key.text[1]);
    });
    return all;
}
static_assert(keys_begin_with_letter_pairs());

// The top bit of every byte of `word` that, with the byte at the same place in
// `next` (the word one byte further on), lies from 0x40 to 0x7F.
constexpr uint64_t letter_pairs(uint64_t word, uint64_t next) {
    return (word & next) << 1 & ~(word | next) & EVERY_BYTE * 0x80;
}

// The starts from `first` to `first` + WORD - 1 (the byte after them is loaded too).
void sweep_word(int64_t first, int64_t loaded) {
    uint64_t flags = letter_pairs(value_at(buf + first), value_at(buf + first + 1));
    for (; flags != 0; flags &= flags - 1) {
        int byte = std::countr_zero(flags) / 8;
        look_at(first + (std::endian::native == std::endian::little ? byte : WORD - 1 - byte),
                loaded);
    }
}

// The sweep passes over most of a file a block at a time, with a test that every
// start of a key passes: its first two bytes are a letter pair, and either its tag
// number is below 2^16 (bytes 4 and 5 zero, as in every 8-byte key) or it begins
// with the dye count key's "Dy". The test takes 16 starts at once, in a vector of the
// compiler's own vector types that fits one register of every 64-bit processor
// (SSE2, NEON); only a block that passes is swept a word at a time.
inline constexpr int BLOCK = 8 * WORD;
inline constexpr int BLOCK_READ = BLOCK + 5;  // bytes the test of a block reads

constexpr bool keys_have_small_tag_numbers() {
    bool all = true;
    for_each_search_key(
        [&all](const SearchKey& key) { all = all && key.text[4] == 0 && key.text[5] == 0; });
    return all;
}
static_assert(keys_have_small_tag_numbers());

// Sixteen bytes, one per start; every operation works on each byte alone.
using StartBytes = uint8_t __attribute__((vector_size(16)));
inline constexpr int STARTS = sizeof(StartBytes);
static_assert(BLOCK % STARTS == 0 && STARTS % WORD == 0);

StartBytes start_bytes(const uint8_t* at) {
    StartBytes bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
}

// True when a start from `block` to `block` + BLOCK - 1 may begin a key; with
// `dye_count_wanted` false, any key but the dye count key, whose highest start the
// sweep has then seen above the block already. Bytes past the loaded ones can only
// make it say yes. The top bit of `letters` is set for a letter pair; a comparison
// gives all bits or none.
template <bool dye_count_wanted>
bool block_may_hold_key(const uint8_t* block) {
    StartBytes found{};
#pragma GCC unroll 4
    for (int k = 0; k < BLOCK; k += STARTS) {
        const StartBytes first = start_bytes(block + k);
        const StartBytes second = start_bytes(block + k + 1);
        const StartBytes both = first & second;
        const StartBytes letters = (both + both) & ~(first | second);
        auto wanted = (start_bytes(block + k + 4) | start_bytes(block + k + 5)) == 0;
        if constexpr (dye_count_wanted) {
            wanted |= (first == static_cast<uint8_t>(dyecntpattern[0])) &
                      (second == static_cast<uint8_t>(dyecntpattern[1]));
        }
        found |= letters & std::bit_cast<StartBytes>(wanted);
    }
    uint64_t any = 0;
    for (int i = 0; i < STARTS; i += WORD) {
        any |= value_at(reinterpret_cast<const uint8_t*>(&found) + i);
    }
    return (any & EVERY_BYTE * 0x80) != 0;
}

// The lowest `low` reached by going down from `low` a block at a time, never below the
// floor, while the block below cannot hold a wanted key.
template <bool dye_count_wanted>
int64_t pass_blocks_without_key(int64_t low, int64_t floor) {
    const int64_t lowest_top = floor + BLOCK;
    while (low >= lowest_top && !block_may_hold_key<dye_count_wanted>(buf + low - BLOCK)) {
        low -= BLOCK;
    }
    return low;
}

// One step down the loaded bytes above the floor: the blocks that cannot hold a wanted
// key and then the next block, a word or a single start.
void sweep_step(int64_t loaded) {
    const int64_t floor = state.floor;
    if (state.low - BLOCK >= floor && state.low - BLOCK + BLOCK_READ <= MAX_INPUT_BYTE_NUMBER) {
        state.low = state.highest[DYECNT_SLOT] < 0
                        ? pass_blocks_without_key<true>(state.low, floor)
                        : pass_blocks_without_key<false>(state.low, floor);
        if (state.low - BLOCK >= floor) {
            state.low -= BLOCK;
            for (int64_t first = state.low + BLOCK - WORD; first >= state.low; first -= WORD) {
                sweep_word(first, loaded);
            }
        }
    } else if (state.low - WORD >= floor) {
        state.low -= WORD;
        sweep_word(state.low, loaded);
    } else {
        look_at(--state.low, loaded);
    }
}

// Goes on down the loaded bytes until the key of `slot` is seen or the floor is reached;
// a key not seen above a floor may lie below it.
void sweep_until_seen(int slot) {
    const int64_t loaded = searched_bytes(state.count);
    while (state.highest[slot] < 0 && state.low > state.floor) {
        sweep_step(loaded);
    }
    state.floor_reached = state.floor_reached || (state.highest[slot] < 0 && state.floor > 0);
}

int64_t highest_seen(int slot) {
    sweep_until_seen(slot);
    return state.highest[slot];
}

// The starts whose `key_length` key bytes include a changed byte.
struct Window {
    int64_t lowest;
    int64_t highest;
};

Window changed_window(const ChangedRange& range, int key_length) {
    return {std::max<int64_t>(range.first - key_length + 1, 0),
            std::min(range.end - 1, searched_bytes(state.count) - key_length)};
}

bool in_changed_window(int64_t start, int key_length) {
    for (int i = 0; i < state.changed_count; ++i) {
        Window w = changed_window(state.changed[i], key_length);
        if (start >= w.lowest && start <= w.highest) {
            return true;
        }
    }
    return false;
}

// Looks again at the starts whose bytes changed. A seen start among them that no
// longer matches, with no match above it, starts the index again: it keeps no lower
// start.
int64_t highest_after_changes(int slot, const char* key, int key_length) {
    int64_t found = -1;
    for (int i = 0; i < state.changed_count; ++i) {
        Window w = changed_window(state.changed[i], key_length);
        if (w.lowest <= w.highest) {
            found = std::max(found, highest_match(key, key_length, w.lowest, w.highest));
        }
    }
    if (state.highest[slot] < 0 && found < state.low) {
        sweep_until_seen(slot);
    }
    int64_t seen = state.highest[slot];
    if (seen > found && in_changed_window(seen, key_length)) {
        start_index(state.count);
        return highest_seen(slot);
    }
    return std::max(found, seen);
}

// The slot of an indexed key, -1 for any other key.
int slot_of_key(const char* key, int key_length) {
    if (key_length == KEY_LENGTH) {
        return slot_of(value_at(key));
    }
    if (key_length == DYECNT_KEY_LENGTH && std::memcmp(key, dyecntpattern, key_length) == 0) {
        return DYECNT_SLOT;
    }
    return -1;
}

}  // namespace

bool indexed_highest_match(int32_t count, const char* key, int key_length, int64_t& start) {
    int slot = slot_of_key(key, key_length);
    if (slot < 0) {
        return false;
    }
    if (!state.started || state.count != count) {
        start_index(count);
    }
    if (state.changed_count > 0 && state.floor > 0) {
        // The changes are not followed below a floor.
        state.floor_reached = true;
        start = -1;
        return true;
    }
    start = state.changed_count == 0 ? highest_seen(slot)
                                     : highest_after_changes(slot, key, key_length);
    return true;
}

void forget_key_index() {
    state.started = false;
    state.floor = 0;
    state.floor_reached = false;
}

void set_key_floor(int64_t floor) {
    state.started = false;
    state.floor = std::max<int64_t>(floor, 0);
    state.floor_reached = false;
}

int64_t key_floor() {
    return state.floor;
}

bool key_floor_reached() {
    return state.floor_reached;
}

void set_key_floor_reached(bool reached) {
    state.floor_reached = reached;
}

void note_input_byte_changed(int64_t offset) {
    if (!state.started) {
        return;
    }
    if (state.changed_count > 0 && state.changed[state.changed_count - 1].end == offset) {
        ++state.changed[state.changed_count - 1].end;
    } else if (state.changed_count < CHANGED_RANGES) {
        state.changed[state.changed_count++] = {offset, offset + 1};
    } else {
        state.started = false;
    }
}

}  // namespace capsift
