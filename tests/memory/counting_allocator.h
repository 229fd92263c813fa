// SPDX-License-Identifier: MIT
// Counting of the heap for the memory tests. The test program replaces malloc,
// calloc, realloc, free and the aligned forms (the C library's own allocator does the
// work), so every allocation of the process is seen: those of capsift's code, of the
// C++ library and of the C library itself. Each call is put down to the C library
// when it comes from inside it, as the stream objects of fopen and the buffers of
// buffered streams do; everything else counts as the program's. Under
// AddressSanitizer, whose runtime owns malloc, nothing is replaced.
#pragma once

#include <cstddef>
#include <cstdint>

namespace memory_test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCountingAllocator = false;
#else
inline constexpr bool kCountingAllocator = true;
#endif

struct HeapCounts {
    int64_t program_calls = 0;  // allocation calls from outside the C library
    int64_t library_calls = 0;  // allocation calls from inside the C library
    int64_t live_blocks = 0;    // blocks allocated and not yet released
    int64_t live_bytes = 0;     // their usable bytes
};

// The counts since the program started. Takes no memory.
HeapCounts heap_counts();

// From now on, every allocation of the program (not of the C library) of at least
// `bytes` fails, as when the memory is not there; 0 lets all of them succeed again.
void refuse_program_allocations_from(std::size_t bytes);

// What happened between two readings.
HeapCounts operator-(const HeapCounts& later, const HeapCounts& earlier);

}  // namespace memory_test
