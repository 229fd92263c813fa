// The backward search for a directory entry and the range checks of the entry
// readers. The search looks at every loaded byte and builds no index: a key found in
// an entry's data counts as much as one in the directory, and the one nearest the
// end of the file wins.
#include "abif/tag_lookup.h"

#include <cstring>

#include "run/message_print.h"
#include "run/messages.h"

namespace capsift {

int16_t get_position_reverse_order(int32_t count, const char* key, int key_length,
                                   int64_t& position) {
    position = 0;
    int64_t loaded = count < MAX_INPUT_BYTE_NUMBER ? count : MAX_INPUT_BYTE_NUMBER;
    if (key_length <= 0) {
        return 1;
    }
    const uint8_t last = static_cast<uint8_t>(key[key_length - 1]);
    for (int64_t e = loaded - 1; e >= key_length - 1; --e) {
        if (buf[e] == last && std::memcmp(buf + e - key_length + 1, key, key_length - 1) == 0) {
            position = e - key_length + 1;
            break;
        }
    }
    return position == 0 ? 1 : 0;
}

int16_t search_entry(int32_t count, const SearchKey& key, int16_t tag_index, int64_t& position) {
    if (get_position_reverse_order(count, key.text, KEY_LENGTH, position) != 0) {
        log_message(tagerrormsg[0], tags[tag_index]);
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
        log_message(tagerrormsg[2], tags[tag_index]);
        refused = 1;
    }
    if (check_size(value, count, tag_index) != 0) {
        refused = 1;
    }
    return refused;
}

int16_t check_size(int64_t value, int32_t count, int16_t tag_index) {
    if (value < 0 || value > count) {
        log_message(tagerrormsg[5], tags[tag_index]);
        return 1;
    }
    return 0;
}

}  // namespace capsift
