// SPDX-License-Identifier: MIT
// The input buffer that holds the current sample file, and the only way the reader
// looks at it: bounded reads that yield zero for every byte outside the loaded bytes,
// with offsets in 64 bits so that no offset taken from a file can overflow or reach
// past the buffer. On top of them sit the host-order decodings: the big-endian-host
// variant copies the file's bytes into the host value in file order, the
// little-endian-host variant in reverse order; on its own kind of host each yields
// the big-endian value of the file bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "record/limits.h"
#include "record/sample_types.h"
#include "system/file_services.h"

namespace capsift {

// One input buffer: the whole current sample file, from offset 0, and zero beyond it. A
// run's first thread reads into one of static storage; each worker of a parallel run has
// one of its own, made once at the start of the run.
struct InputBuffer {
    uint8_t bytes[MAX_INPUT_BYTE_NUMBER];
    int64_t high_water;  // the most bytes that a file has put in: the pages below are mapped
    int64_t filled;      // the bytes that the last file loaded put in, or more
};

// The bytes of the calling thread's input buffer. Read-only: only the loaders below and
// `set_input_byte` write them. Initialised without code (constinit), so that every read
// of it is a plain access of the thread's storage.
extern thread_local constinit const uint8_t* buf;

// An input buffer for a worker, zeroed (its pages are mapped as files fill them); null
// when the memory is not there. Released by free_input_buffer.
InputBuffer* make_input_buffer();
void free_input_buffer(InputBuffer* buffer);

// From now on the calling thread loads into and reads from `buffer`.
void use_input_buffer(InputBuffer& buffer);

// What read_ABI_file gives for a file that it loaded but that is cut short: it begins
// with the signature, and is shorter than the ABIF header or ends before the directory
// entries that the header gives. The file is decoded as far as it goes.
inline constexpr int16_t LOADED_DAMAGED = 4;

// Loads the file at `path` into the input buffer and stores the number of bytes read
// in `count`; what an earlier file left beyond them is set back to zero, so that zeros
// follow a file that was read, whatever was loaded before it. 0 loaded, 1 cannot open or
// read (or no regular file), 2 too large, 3 no `signature` in the text up to the first
// zero byte, LOADED_DAMAGED loaded but cut short. Every refusal, and a file cut short, is
// reported in the run log.
[[nodiscard]] int16_t read_ABI_file(const char* path, const char* signature, int32_t& count);

// The ABIF header: the signature, a 2-byte version and the directory entry of the
// directory, which gives where the directory begins and how many 28-byte entries it has.
inline constexpr int32_t ABIF_HEADER_SIZE = 34;

struct DirectoryPlace {
    int64_t offset;
    int64_t end;  // the offset plus the size of its entries
};

// Where the directory lies, as the header at `header` (ABIF_HEADER_SIZE bytes) gives it.
DirectoryPlace directory_place(const uint8_t* header);

// Whether the loaded bytes are a file cut short, as LOADED_DAMAGED says.
bool is_cut_short(int32_t count, const char* signature);

// Begins loading parts of a file of `size` bytes (less than the buffer) in place of the
// whole file: what an earlier file left stays until a part is loaded over it, so only the
// parts loaded are the file's bytes, and zeros need not follow them.
void begin_part_loads(int64_t size);

// Loads the `n` bytes of `file` from `offset` on to the same offset of the buffer, within
// the size that begin_part_loads was given; false when the read fails or comes short.
[[nodiscard]] bool load_file_part(const ReadableFile& file, int64_t offset, int64_t n);

// Puts bytes that are already in memory into the input buffer, as loading a file of
// these bytes would, after clearing the whole buffer; bytes beyond the buffer are
// dropped. Returns the number of bytes loaded. For the tests of the reader.
[[nodiscard]] int32_t load_input_bytes(const uint8_t* bytes, int64_t size);

// Sets the first `n` bytes of the input buffer back to zero.
void inic_static_input_buf(int32_t n);

// True when `offset` lies within the first `count` loaded bytes.
inline bool within_loaded(int64_t offset, int32_t count) {
    return offset >= 0 && offset < count && offset < MAX_INPUT_BYTE_NUMBER;
}

// The `n` loaded bytes from `offset` on, for a decoder that reads a whole array at
// once; null unless every one of them lies within the first `count` loaded bytes.
inline const uint8_t* loaded_bytes(int64_t offset, int64_t n, int32_t count) {
    const bool inside =
        n >= 0 && offset >= 0 && offset <= count - n && offset <= MAX_INPUT_BYTE_NUMBER - n;
    return inside ? buf + offset : nullptr;
}

inline uint8_t input_byte(int64_t offset, int32_t count) {
    return within_loaded(offset, count) ? buf[offset] : 0;
}

// The one writer of the loaded bytes: writes one byte when it lies within them (a
// byte outside is dropped) and reports a changed byte to the index of the loaded
// keys, which stays exact so.
void set_input_byte(int64_t offset, int32_t count, uint8_t value);

// Copies the `n` bytes from `offset` on into `to`, each as input_byte reads it: in
// one piece when all of them are loaded. For a decoder of fixed-size records, which
// then reads its fields from the copy.
inline void copy_input_bytes(int64_t offset, int64_t n, int32_t count, uint8_t* to) {
    if (const uint8_t* whole = loaded_bytes(offset, n, count); whole != nullptr) {
        std::memcpy(to, whole, static_cast<std::size_t>(n));
        return;
    }
    for (int64_t i = 0; i < n; ++i) {
        to[i] = input_byte(offset + i, count);
    }
}

// The big-endian values of bytes in memory.
inline uint16_t be16_at(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

inline uint32_t be32_at(const uint8_t* bytes) {
    return static_cast<uint32_t>(be16_at(bytes)) << 16 | be16_at(bytes + 2);
}

inline uint16_t input_be16(int64_t offset, int32_t count) {
    const uint8_t bytes[2] = {input_byte(offset, count), input_byte(offset + 1, count)};
    return be16_at(bytes);
}

inline uint32_t input_be32(int64_t offset, int32_t count) {
    return static_cast<uint32_t>(input_be16(offset, count)) << 16 | input_be16(offset + 2, count);
}

inline constexpr uint16_t swap_bytes(uint16_t v) {
    return static_cast<uint16_t>(v << 8 | v >> 8);
}

inline constexpr uint32_t swap_bytes(uint32_t v) {
    return static_cast<uint32_t>(swap_bytes(static_cast<uint16_t>(v))) << 16 |
           swap_bytes(static_cast<uint16_t>(v >> 16));
}

// A big-endian 16-bit value of the file as a decoder built for hosts of order
// `host_order` sees it (see below).
template <std::endian host_order>
constexpr uint16_t as_host_order(uint16_t big_endian) {
    return host_order == std::endian::native ? big_endian : swap_bytes(big_endian);
}

// The file's bytes as seen by a decoder built for hosts of order `host_order`: the
// big-endian value when this host has that order, the byte-swapped value otherwise
// (exactly what copying the bytes in that variant's order gives here).
template <std::endian host_order>
uint16_t host_u16(int64_t offset, int32_t count) {
    return as_host_order<host_order>(input_be16(offset, count));
}

template <std::endian host_order>
constexpr uint32_t as_host_order(uint32_t big_endian) {
    return host_order == std::endian::native ? big_endian : swap_bytes(big_endian);
}

template <std::endian host_order>
uint32_t host_u32(int64_t offset, int32_t count) {
    return as_host_order<host_order>(input_be32(offset, count));
}

template <std::endian host_order>
int16_t host_i16(int64_t offset, int32_t count) {
    return static_cast<int16_t>(host_u16<host_order>(offset, count));
}

template <std::endian host_order>
int32_t host_i32(int64_t offset, int32_t count) {
    return static_cast<int32_t>(host_u32<host_order>(offset, count));
}

template <std::endian host_order>
float host_f32(int64_t offset, int32_t count) {
    return std::bit_cast<float>(host_u32<host_order>(offset, count));
}

// An ABIF date: the year (16-bit), the month and the day.
template <std::endian host_order>
AbiDate host_date(int64_t offset, int32_t count) {
    return {host_i16<host_order>(offset, count), input_byte(offset + 2, count),
            input_byte(offset + 3, count)};
}

// An ABIF time: hour, minute, second and hundredths, a byte each.
inline AbiTime input_time(int64_t offset, int32_t count) {
    return {input_byte(offset, count), input_byte(offset + 1, count), input_byte(offset + 2, count),
            input_byte(offset + 3, count)};
}

}  // namespace capsift
