// SPDX-License-Identifier: MIT
// The floor's reads and writes, and the pinning to processors. The N-thread floor takes
// its files from one atomic counter, so the threads share the work as evenly as the
// files allow, and nothing but the system calls of the files is timed.
#include "io_floor.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace bench {

namespace fs = std::filesystem;

// Times nothing itself: it supplies the file work and processor choice that a caller measures.
// floor_pass hands out indices over inputs followed by outputs, and each worker passes its index
// to read_file or write_file, using its own block for reads. load_file wraps read_file with a
// buffer sized to the file. pin_to_processors draws on the list that usable_processors keeps from
// its first call.
int64_t read_file(const fs::path& path, std::vector<char>& block) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return -1;
    }
    int64_t total = 0;
    // A full block makes the request zero bytes long, which returns 0 and ends the loop just as
    // the end of the file does.
    for (ssize_t got; (got = ::read(fd, block.data() + total, block.size() - total)) > 0;) {
        total += got;
    }
    return ::close(fd) == 0 ? total : -1;
}

bool load_file(const fs::path& path, std::vector<char>& bytes) {
    std::error_code error;
    // On failure file_size returns the largest uintmax_t, so adding 1 wraps to 0 and the resize
    // stays harmless until `error` is checked.
    bytes.resize(fs::file_size(path, error) + 1);
    const int64_t n = error ? -1 : read_file(path, bytes);
    bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return n >= 0;
}

bool write_file(const fs::path& path, const std::vector<char>& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
        return false;
    }
    const auto n = static_cast<ssize_t>(bytes.size());
    bool written = ::write(fd, bytes.data(), bytes.size()) == n;
    // The close comes first in the condition so that the descriptor is released even after a
    // failed or short write.
    return ::close(fd) == 0 && written;
}

bool floor_pass(const std::vector<fs::path>& inputs, const std::vector<OutputFile>& outputs,
                const fs::path& directory, int threads, std::vector<std::vector<char>>& blocks) {
    const size_t files = inputs.size() + outputs.size();
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    auto work = [&](std::vector<char>& block) {
        // Relaxed order is enough, since only the uniqueness of each index matters. With 3 inputs
        // and 2 outputs, index 3 writes outputs[0] and index 5 ends a worker. A failed file does
        // not stop the rest.
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < files;) {
            bool done = i < inputs.size() ? read_file(inputs[i], block) >= 0
                                          : write_file(directory / outputs[i - inputs.size()].path,
                                                       outputs[i - inputs.size()].bytes);
            if (!done) {
                ok = false;
            }
        }
    };
    std::vector<std::thread> helpers;
    // The calling thread is worker 0, so one thread starts no helpers. The joins must precede the
    // return, because the workers refer to this function's locals.
    for (int t = 1; t < threads; ++t) {
        helpers.emplace_back(work, std::ref(blocks[t]));
    }
    work(blocks[0]);
    for (std::thread& thread : helpers) {
        thread.join();
    }
    return ok;
}

std::vector<int> usable_processors() {
    // Asked once and kept, so a later pin does not shrink the list: after pinning to 2 processors,
    // a call can still pin to 8.
    static const std::vector<int> processors = [] {
        std::vector<int> found;
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0) {
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
                if (CPU_ISSET(cpu, &set)) {
                    found.push_back(cpu);
                }
            }
        }
        return found;
    }();
    return processors;
}

int pin_to_processors(int count) {
    const std::vector<int> processors = usable_processors();
    cpu_set_t set;
    CPU_ZERO(&set);
    int pinned = 0;
    for (; pinned < count && pinned < static_cast<int>(processors.size()); ++pinned) {
        CPU_SET(processors[pinned], &set);
    }
    // A count of 0 or an empty list gives 0 without calling the system.
    return pinned > 0 && sched_setaffinity(0, sizeof set, &set) == 0 ? pinned : 0;
}

}  // namespace bench
