// SPDX-License-Identifier: MIT
// The load of a file's directory and of the data that a few of its entries point at.
// The header is read apart, only to find the directory; whatever a decoder may read of an
// entry's data is loaded wherever it lies (in the header too), clipped to the file.
#include "abif/directory_load.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "abif/input_buffer.h"
#include "abif/key_index.h"
#include "abif/tag_lookup.h"

namespace capsift {

namespace {

// Where the directory begins, or -1 when the header is not plain: the whole load then
// judges the file (a signature elsewhere than at byte 0, a file cut short).
int64_t plain_directory_start(const ReadableFile& file, const char* signature) {
    uint8_t header[ABIF_HEADER_SIZE];
    const std::size_t length = std::strlen(signature);
    if (file.size < ABIF_HEADER_SIZE || file.size >= MAX_INPUT_BYTE_NUMBER ||
        length > ABIF_HEADER_SIZE ||
        read_file_at(file, 0, header, ABIF_HEADER_SIZE) != ABIF_HEADER_SIZE ||
        std::memcmp(header, signature, length) != 0) {
        return -1;
    }
    const DirectoryPlace directory = directory_place(header);
    const bool plain = directory.offset >= ABIF_HEADER_SIZE && directory.end <= file.size;
    return plain ? directory.offset : -1;
}

// The parts of the file still to load, gathered so that parts that lie close together
// (the records of one kind of entry mostly do) are read in one call.
constexpr int kPendingParts = 8;      // more have the file loaded whole
constexpr int64_t kJoinedGap = 4096;  // fewer bytes between two parts are read with them

struct PendingParts {
    int64_t first[kPendingParts];
    int64_t end[kPendingParts];
    int count = 0;
};

// Sorts the parts by their first byte, joins those close together and loads them.
bool load_pending(const ReadableFile& file, PendingParts& parts) {
    for (int i = 1; i < parts.count; ++i) {
        for (int j = i; j > 0 && parts.first[j] < parts.first[j - 1]; --j) {
            std::swap(parts.first[j], parts.first[j - 1]);
            std::swap(parts.end[j], parts.end[j - 1]);
        }
    }
    bool loaded = true;
    for (int i = 0; i < parts.count && loaded;) {
        int64_t end = parts.end[i];
        int j = i + 1;
        for (; j < parts.count && parts.first[j] <= end + kJoinedGap; ++j) {
            end = std::max(end, parts.end[j]);
        }
        loaded = load_file_part(file, parts.first[i], end - parts.first[i]);
        i = j;
    }
    parts.count = 0;
    return loaded;
}

// Adds the part of [from, from + bytes) that lies in the file below `floor`.
bool add_below(int64_t from, int64_t bytes, int64_t floor, PendingParts& parts) {
    const int64_t first = std::max<int64_t>(from, 0);
    const int64_t end = std::min(from + bytes, floor);
    if (first >= end) {
        return true;
    }
    if (parts.count == kPendingParts) {
        return false;
    }
    parts.first[parts.count] = first;
    parts.end[parts.count] = end;
    ++parts.count;
    return true;
}

template <std::endian order>
bool add_entry_data(const EntryData& data, int32_t count, int64_t floor, PendingParts& parts) {
    for (int32_t k = 0; k < data.key_count; ++k) {
        int64_t entry = 0;
        if (get_position_reverse_order(count, data.keys[k].text, KEY_LENGTH, entry) == 0 &&
            !add_below(entry_field<order>(entry, ENTRY_DATA_FIELD, count), data.bytes, floor,
                       parts)) {
            return false;
        }
    }
    return true;
}

template <std::endian order>
bool load_opened(const ReadableFile& file, const char* signature, const EntryData* data, int n,
                 int32_t& count) {
    const int64_t directory = plain_directory_start(file, signature);
    if (directory < 0) {
        return false;
    }
    begin_part_loads(file.size);
    if (!load_file_part(file, directory, file.size - directory)) {
        return false;
    }
    count = static_cast<int32_t>(file.size);
    // The data loaded lies below the floor, where the index does not look: what it has
    // seen stays true.
    set_key_floor(directory);
    PendingParts parts;
    for (int i = 0; i < n; ++i) {
        if (!add_entry_data<order>(data[i], count, directory, parts)) {
            return false;
        }
    }
    if (!load_pending(file, parts)) {
        return false;
    }
    // Keys that the entries above did not find are the decoders' to look up.
    set_key_floor_reached(false);
    return true;
}

}  // namespace

template <std::endian order>
bool load_directory_part(const char* path, const char* signature, const EntryData* data, int n,
                         int32_t& count) {
    ReadableFile file;
    if (!open_for_reading(path, file)) {
        return false;
    }
    const bool loaded = load_opened<order>(file, signature, data, n, count);
    close_readable_file(file);
    return loaded;
}

template bool load_directory_part<std::endian::big>(const char*, const char*, const EntryData*, int,
                                                    int32_t&);
template bool load_directory_part<std::endian::little>(const char*, const char*, const EntryData*,
                                                       int, int32_t&);

}  // namespace capsift
