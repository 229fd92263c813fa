// SPDX-License-Identifier: MIT
// The backward search for a directory entry, the test of its element type and the
// range checks of the entry readers. A key found in an entry's data counts as much as
// one in the directory, and the one nearest the end of the file wins; the directory
// itself is never read.
#include "abif/tag_lookup.h"

#include "abif/key_index.h"
#include "run/message_print.h"
#include "run/messages.h"

namespace capsift {

namespace {

bool reference_lookup = false;

// A match at byte 0 counts as absent.
int16_t found_at(int64_t start, int64_t& position) {
    position = start > 0 ? start : 0;
    return position == 0 ? 1 : 0;
}

}  // namespace

int16_t reference_position_reverse_order(int32_t count, const char* key, int key_length,
                                         int64_t& position) {
    if (key_length <= 0) {
        return found_at(0, position);
    }
    int64_t last_start = searched_bytes(count) - key_length;
    return found_at(highest_match(key, key_length, 0, last_start), position);
}

int16_t get_position_reverse_order(int32_t count, const char* key, int key_length,
                                   int64_t& position) {
    int64_t start = -1;
    if (!reference_lookup && indexed_highest_match(count, key, key_length, start)) {
        return found_at(start, position);
    }
    if (key_floor() > 0) {
        // Below a floor the loaded bytes are not the file's: the answer is not known.
        set_key_floor_reached(true);
        return found_at(0, position);
    }
    return reference_position_reverse_order(count, key, key_length, position);
}

void use_reference_lookup(bool on) {
    reference_lookup = on;
}

int16_t search_entry(int32_t count, const SearchKey& key, int16_t tag_index, int64_t& position) {
    if (get_position_reverse_order(count, key.text, KEY_LENGTH, position) != 0) {
        log_message(tagerror::not_found, tags[tag_index]);
        return 1;
    }
    return check_type(position, count, tag_index);
}

int16_t check_type(int64_t entry, int32_t count, int16_t tag_index) {
    uint16_t type = input_be16(entry + ENTRY_ELEMENT_TYPE, count);
    if (type >= FIRST_UNASSIGNED_TYPE && type <= LAST_UNASSIGNED_TYPE) {
        log_message(typeerror::unreadable_form, tags[tag_index]);
        return 1;
    }
    return 0;
}

bool pos_accepted(int64_t value, int32_t count, int32_t limit) {
    return value < limit && value >= 0 && value <= count;
}

int16_t check_pos(int64_t value, int32_t count, int32_t limit, int16_t tag_index) {
    int16_t refused = 0;
    if (value >= limit) {
        log_message(tagerror::size_too_big, tags[tag_index]);
        refused = 1;
    }
    if (check_size(value, count, tag_index) != 0) {
        refused = 1;
    }
    return refused;
}

int16_t check_size(int64_t value, int32_t count, int16_t tag_index) {
    if (value < 0 || value > count) {
        log_message(tagerror::pointer_invalid, tags[tag_index]);
        return 1;
    }
    return 0;
}

}  // namespace capsift
