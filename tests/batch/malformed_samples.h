// SPDX-License-Identifier: MIT
// Mutations of whole sample files for the malformed-file batch test: the directory
// entries of an ABIF image as its header locates them, and raw edits of their fields.
// The same code serves built and real files, since both are edited as bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace batch_test {

constexpr uint64_t kEntryBytes = 28;
constexpr uint64_t kCountField = 12;   // element count, from the start of an entry
constexpr uint64_t kSizeField = 16;    // data size
constexpr uint64_t kOffsetField = 20;  // data offset, or the data itself when small

inline uint32_t be32_at(const std::vector<uint8_t>& bytes, uint64_t at) {
    uint32_t value = 0;
    for (uint64_t i = 0; i < 4; ++i) {
        value = (value << 8) | (at + i < bytes.size() ? bytes[at + i] : 0u);
    }
    return value;
}

inline void set_be32(std::vector<uint8_t>& bytes, uint64_t at, uint32_t value) {
    for (uint64_t i = 0; i < 4 && at + i < bytes.size(); ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * (3 - i)));
    }
}

struct DirectoryEntry {
    uint64_t position = 0;  // of the entry's first byte in the file
    std::string name;       // the 4-byte tag name
    int32_t number = 0;
};

// The entries of the directory that the header's "tdir" entry (bytes 6 to 33) points
// at; the header keeps the entry count at byte 18 and the directory offset at byte 26.
// Entries that would reach past the end of the file are left out.
inline std::vector<DirectoryEntry> directory_entries(const std::vector<uint8_t>& bytes) {
    std::vector<DirectoryEntry> entries;
    uint64_t count = be32_at(bytes, 18);
    uint64_t start = be32_at(bytes, 26);
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t at = start + i * kEntryBytes;
        if (at + kEntryBytes > bytes.size()) {
            break;
        }
        DirectoryEntry entry;
        entry.position = at;
        entry.name.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                          bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
        entry.number = static_cast<int32_t>(be32_at(bytes, at + 4));
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace batch_test
