// SPDX-License-Identifier: MIT
// Loading a sample file's directory alone, for a reader that needs only a few of its
// entries (the survey of a run folder's standards). Instruments write the directory at the
// end of the file; the load reads the bytes from the directory to the end, and of every
// entry that a caller names the bytes that its data field points at, and floors the index
// of the loaded keys at the directory. A key that the backward search finds above the
// floor is the one that it finds in the whole file, since nothing above the floor differs
// from the file; a key that it does not find there may lie below, and marks the floor
// reached (abif/key_index.h), and the caller then loads the file whole. A file whose header
// is not plain (no signature at byte 0, a directory that begins in the header or ends past
// the file) is not loaded so at all.
#pragma once

#include <bit>
#include <cstdint>

#include "abif/search_keys.h"

namespace capsift {

// Entries whose data a reader reads: `bytes` bytes from the offset in the data field on,
// whatever the entry's data size says.
struct EntryData {
    const SearchKey* keys;
    int32_t key_count;
    int32_t bytes;
};

// True when the directory of the file at `path` and the data of the entries in
// `data[0..n)` found above it are loaded, with `count` the file's size; false when the
// file is to be loaded whole. The data offsets are read as the decoders for hosts of
// `order` read them.
template <std::endian order>
[[nodiscard]] bool load_directory_part(const char* path, const char* signature,
                                       const EntryData* data, int n, int32_t& count);

}  // namespace capsift
