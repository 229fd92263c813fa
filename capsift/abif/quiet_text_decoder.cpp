// SPDX-License-Identifier: MIT
// The quiet text decoder: the tag lookup and the text rules of the other text entries, with
// the checks made silently.
#include "abif/quiet_text_decoder.h"

#include "abif/input_buffer.h"
#include "abif/search_keys.h"
#include "abif/tag_lookup.h"
#include "abif/text_entries.h"

namespace capsift {

template <std::endian order>
void get_quiet_text(int32_t count, const SearchKey& key, int32_t width, char* text) {
    // Emptied before any check, so each early return below leaves an empty text.
    text[0] = 0;
    int64_t entry = 0;
    if (get_position_reverse_order(count, key.text, KEY_LENGTH, entry) != 0) {
        return;
    }
    // The type is read as big-endian in both instantiations, unlike the count and size below,
    // which follow `order`.
    uint16_t type = input_be16(entry + ENTRY_ELEMENT_TYPE, count);
    if (type >= FIRST_UNASSIGNED_TYPE && type <= LAST_UNASSIGNED_TYPE) {
        return;
    }
    int32_t elements = entry_field<order>(entry, ENTRY_ELEMENT_COUNT, count);
    int32_t size = entry_field<order>(entry, ENTRY_DATA_SIZE, count);
    if (!pos_accepted(elements, count, width) || !pos_accepted(size, count, width)) {
        return;
    }
    // Data of at most INLINE_DATA_SIZE bytes sits in the data field itself; for longer data that
    // field holds an offset.
    int64_t from = entry + ENTRY_DATA_FIELD;
    if (size > INLINE_DATA_SIZE) {
        from = entry_field<order>(entry, ENTRY_DATA_FIELD, count);
        // The sum is 64-bit, so a large offset cannot wrap past the check. With 1000 bytes loaded
        // and a size of 10, offset 990 passes and 991 is refused.
        if (from < 0 || from + size > count) {
            return;
        }
    }
    // The limit of width - 1 keeps one byte of the field for the terminator.
    copy_entry_text(from, from + size, size, count, width - 1, TextBytes::as_stored, text);
}

// The template body is visible only here, so callers link against these two instantiations.
template void get_quiet_text<std::endian::big>(int32_t, const SearchKey&, int32_t, char*);
template void get_quiet_text<std::endian::little>(int32_t, const SearchKey&, int32_t, char*);

}  // namespace capsift
