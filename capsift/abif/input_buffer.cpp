// SPDX-License-Identifier: MIT
// Loading of one sample file into the input buffer. The whole file goes into the
// thread's buffer, made before the run (the static one for the run's first thread), so
// that every decoder reads it in place and nothing is allocated per sample; a file must
// be smaller than the buffer, and its text up to the first zero byte must carry the ABIF
// signature. Of the header, only a file that begins with the signature is judged: one
// that ends before its directory is cut short.
#include "abif/input_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "abif/key_index.h"
#include "abif/search_keys.h"
#include "run/message_print.h"
#include "run/messages.h"
#include "system/file_services.h"

namespace capsift {

namespace {

InputBuffer first_thread_buffer;
// The calling thread's buffer, which only the loaders below write.
thread_local InputBuffer* loading = &first_thread_buffer;

bool has_signature(int32_t count, const char* signature) {
    const char* text = reinterpret_cast<const char*>(buf);
    const void* zero = std::memchr(text, 0, static_cast<size_t>(count));
    size_t length = zero == nullptr ? static_cast<size_t>(count)
                                    : static_cast<size_t>(static_cast<const char*>(zero) - text);
    return std::string_view(text, length).find(signature) != std::string_view::npos;
}

// Sets the bytes from `loaded` up to what the files before put in back to zero.
void clear_beyond(InputBuffer& buffer, int64_t loaded) {
    if (buffer.filled > loaded) {
        std::memset(buffer.bytes + loaded, 0, static_cast<size_t>(buffer.filled - loaded));
    }
    buffer.filled = loaded;
}

// The directory entry of the directory in the header: its entry count lies at byte 18
// and its data offset at byte 26.
constexpr int64_t kEntryCountAt = 18;
constexpr int64_t kDirectoryOffsetAt = 26;
constexpr int64_t kEntrySize = 28;

}  // namespace

thread_local constinit const uint8_t* buf = first_thread_buffer.bytes;

InputBuffer* make_input_buffer() {
    return static_cast<InputBuffer*>(std::calloc(1, sizeof(InputBuffer)));
}

void free_input_buffer(InputBuffer* buffer) {
    std::free(buffer);
}

void use_input_buffer(InputBuffer& buffer) {
    forget_key_index();
    loading = &buffer;
    buf = buffer.bytes;
}

DirectoryPlace directory_place(const uint8_t* header) {
    const int64_t entries = be32_at(header + kEntryCountAt);
    const int64_t offset = be32_at(header + kDirectoryOffsetAt);
    return {offset, offset + entries * kEntrySize};
}

bool is_cut_short(int32_t count, const char* signature) {
    std::size_t length = std::strlen(signature);
    if (count < static_cast<int32_t>(length) || std::memcmp(buf, signature, length) != 0) {
        return false;
    }
    return count < ABIF_HEADER_SIZE || directory_place(buf).end > count;
}

int16_t read_ABI_file(const char* path, const char* signature, int32_t& count) {
    forget_key_index();
    int64_t got = read_file_into(path, loading->bytes, MAX_INPUT_BYTE_NUMBER, loading->high_water);
    if (got < 0) {
        // A read that failed part of the way may have put bytes anywhere below the high
        // water mark: the next load clears them.
        loading->filled = std::max(loading->filled, loading->high_water);
        log_message(ioerror::cannot_open_input, path);
        return 1;
    }
    clear_beyond(*loading, got);
    count = static_cast<int32_t>(got);
    if (count >= MAX_INPUT_BYTE_NUMBER) {
        log_message(ioerror::change_constant, name_of(tagconstant::MAX_INPUT_BYTE_NUMBER));
        return 2;
    }
    if (!has_signature(count, signature)) {
        log_message(tagerror::not_found, tags[TAG_ABIF]);
        return 3;
    }
    if (is_cut_short(count, signature)) {
        log_message(loaderror::cut_short, path);
        return LOADED_DAMAGED;
    }
    return 0;
}

void begin_part_loads(int64_t size) {
    forget_key_index();
    // Nothing reads the bytes from `size` on: what an earlier file left there stays, and
    // is cleared by the next whole load.
    loading->filled = std::max(loading->filled, size);
}

bool load_file_part(const ReadableFile& file, int64_t offset, int64_t n) {
    if (offset < 0 || n < 0 || offset > loading->filled - n) {
        return false;
    }
    // The high water mark stays: the pages below a part may not be mapped.
    return read_file_at(file, offset, loading->bytes + offset, n) == n;
}

int32_t load_input_bytes(const uint8_t* bytes, int64_t size) {
    inic_static_input_buf(MAX_INPUT_BYTE_NUMBER);
    int64_t kept = size < MAX_INPUT_BYTE_NUMBER ? size : MAX_INPUT_BYTE_NUMBER;
    if (kept > 0) {
        std::memcpy(loading->bytes, bytes, static_cast<size_t>(kept));
    }
    loading->filled = kept > 0 ? kept : 0;
    return static_cast<int32_t>(kept > 0 ? kept : 0);
}

void inic_static_input_buf(int32_t n) {
    forget_key_index();
    if (n > 0) {
        std::memset(loading->bytes, 0,
                    static_cast<size_t>(n < MAX_INPUT_BYTE_NUMBER ? n : MAX_INPUT_BYTE_NUMBER));
    }
}

void set_input_byte(int64_t offset, int32_t count, uint8_t value) {
    if (within_loaded(offset, count) && loading->bytes[offset] != value) {
        loading->bytes[offset] = value;
        note_input_byte_changed(offset);
    }
}

}  // namespace capsift
