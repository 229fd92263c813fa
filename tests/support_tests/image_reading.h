// SPDX-License-Identifier: MIT
// A minimal reading of built images for the support tests: big-endian fields and a walk of the
// directory that the header's tdir entry points at. It trusts the image (these are our own files)
// and exists only to look at what the builder and the generator wrote.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace support_test {

using Bytes = std::vector<uint8_t>;

inline uint16_t be16(const Bytes& bytes, uint64_t at) {
    return static_cast<uint16_t>(bytes.at(at) << 8 | bytes.at(at + 1));
}

inline uint32_t be32(const Bytes& bytes, uint64_t at) {
    return static_cast<uint32_t>(be16(bytes, at)) << 16 | be16(bytes, at + 2);
}

struct EntryView {
    uint64_t at = 0;  // position of the 28-byte entry
    std::string name;
    int32_t number = 0;
    uint16_t type = 0;
    uint16_t element_size = 0;
    uint32_t count = 0;
    uint32_t size = 0;
    uint32_t field = 0;  // data offset, or the data itself for 4 bytes or less
};

inline EntryView entry_at(const Bytes& bytes, uint64_t at) {
    EntryView entry;
    entry.at = at;
    entry.name.assign(bytes.begin() + at, bytes.begin() + at + 4);
    entry.number = static_cast<int32_t>(be32(bytes, at + 4));
    entry.type = be16(bytes, at + 8);
    entry.element_size = be16(bytes, at + 10);
    entry.count = be32(bytes, at + 12);
    entry.size = be32(bytes, at + 16);
    entry.field = be32(bytes, at + 20);
    return entry;
}

// The entries of the directory named by the tdir entry at byte 6.
inline std::vector<EntryView> directory(const Bytes& bytes) {
    const EntryView tdir = entry_at(bytes, 6);
    std::vector<EntryView> entries;
    for (uint32_t i = 0; i < tdir.count; ++i) {
        entries.push_back(entry_at(bytes, tdir.field + 28ULL * i));
    }
    return entries;
}

inline std::optional<EntryView> find_entry(const Bytes& bytes, std::string_view name,
                                           int32_t number) {
    for (const EntryView& entry : directory(bytes)) {
        if (entry.name == name && entry.number == number) {
            return entry;
        }
    }
    return std::nullopt;
}

// The data bytes of an entry: the left-aligned field for 4 bytes or less, else the data block.
inline Bytes entry_data(const Bytes& bytes, const EntryView& entry) {
    if (entry.size <= 4) {
        Bytes field(bytes.begin() + entry.at + 20, bytes.begin() + entry.at + 24);
        field.resize(entry.size);
        return field;
    }
    return Bytes(bytes.begin() + entry.field, bytes.begin() + entry.field + entry.size);
}

// Number of places where `needle` occurs in `bytes`.
inline size_t occurrences(const Bytes& bytes, const Bytes& needle) {
    size_t count = 0;
    auto from = bytes.begin();
    while ((from = std::search(from, bytes.end(), needle.begin(), needle.end())) != bytes.end()) {
        ++count;
        ++from;
    }
    return count;
}

}  // namespace support_test
