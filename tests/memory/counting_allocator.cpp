// SPDX-License-Identifier: MIT
// The replaced allocation functions of the memory tests. glibc lets a program
// replace malloc and its kin and still reach its own allocator through the
// __libc_ entry points. The C library's code is told by the executable segment of
// the loaded libc.so.
#include "counting_allocator.h"

#if !defined(__SANITIZE_ADDRESS__)

#include <link.h>
#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

struct CodeRange {
    uintptr_t begin = 0;
    uintptr_t end = 0;
};

std::atomic<int64_t> program_calls{0};
std::atomic<int64_t> library_calls{0};
std::atomic<int64_t> live_blocks{0};
std::atomic<int64_t> live_bytes{0};

int find_c_library(dl_phdr_info* object, size_t, void* found) {
    if (object->dlpi_name == nullptr || std::strstr(object->dlpi_name, "/libc.so") == nullptr) {
        return 0;
    }
    auto* range = static_cast<CodeRange*>(found);
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0) {
            range->begin = object->dlpi_addr + segment.p_vaddr;
            range->end = range->begin + segment.p_memsz;
        }
    }
    return 1;
}

// Found at the first reading of the counts, not from inside an allocation that the
// loader itself may make; until then every call counts as the program's.
CodeRange c_library_code;

std::atomic<size_t> refused_from{0};

bool is_library_call(const void* caller) {
    auto at = reinterpret_cast<uintptr_t>(caller);
    return at >= c_library_code.begin && at < c_library_code.end;
}

// Whether an allocation of `size` bytes by `caller` is to fail.
bool refused(size_t size, const void* caller) {
    size_t from = refused_from.load();
    return from > 0 && size >= from && !is_library_call(caller);
}

// Counts a block that an allocation call returned, and hands it on.
void* counted(void* block, const void* caller) {
    if (block == nullptr) {
        return nullptr;
    }
    (is_library_call(caller) ? library_calls : program_calls)++;
    live_blocks++;
    live_bytes += static_cast<int64_t>(malloc_usable_size(block));
    return block;
}

void count_release(void* block) {
    if (block != nullptr) {
        live_blocks--;
        live_bytes -= static_cast<int64_t>(malloc_usable_size(block));
    }
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
    if (refused(size, __builtin_return_address(0))) {
        errno = ENOMEM;
        return nullptr;
    }
    return counted(__libc_malloc(size), __builtin_return_address(0));
}

void* calloc(size_t count, size_t size) {
    return counted(__libc_calloc(count, size), __builtin_return_address(0));
}

void* realloc(void* old_block, size_t size) {
    if (refused(size, __builtin_return_address(0))) {
        errno = ENOMEM;
        return nullptr;
    }
    count_release(old_block);
    void* block = __libc_realloc(old_block, size);
    // A failed resize keeps the old block.
    counted(block != nullptr || size == 0 ? block : old_block, __builtin_return_address(0));
    return block;
}

void* memalign(size_t alignment, size_t size) {
    return counted(__libc_memalign(alignment, size), __builtin_return_address(0));
}

void* aligned_alloc(size_t alignment, size_t size) {
    return counted(__libc_memalign(alignment, size), __builtin_return_address(0));
}

int posix_memalign(void** result, size_t alignment, size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) {
        return EINVAL;
    }
    void* block = counted(__libc_memalign(alignment, size), __builtin_return_address(0));
    if (block == nullptr) {
        return ENOMEM;
    }
    *result = block;
    return 0;
}

void free(void* block) {
    count_release(block);
    __libc_free(block);
}

}  // extern "C"

#endif

namespace memory_test {

HeapCounts heap_counts() {
#if defined(__SANITIZE_ADDRESS__)
    return {};
#else
    if (c_library_code.end == 0) {
        dl_iterate_phdr(find_c_library, &c_library_code);
    }
    return {program_calls.load(), library_calls.load(), live_blocks.load(), live_bytes.load()};
#endif
}

void refuse_program_allocations_from([[maybe_unused]] std::size_t bytes) {
#if !defined(__SANITIZE_ADDRESS__)
    if (c_library_code.end == 0) {
        dl_iterate_phdr(find_c_library, &c_library_code);
    }
    refused_from = bytes;
#endif
}

HeapCounts operator-(const HeapCounts& later, const HeapCounts& earlier) {
    return {later.program_calls - earlier.program_calls,
            later.library_calls - earlier.library_calls, later.live_blocks - earlier.live_blocks,
            later.live_bytes - earlier.live_bytes};
}

}  // namespace memory_test
