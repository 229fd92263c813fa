// SPDX-License-Identifier: MIT
// The file services on POSIX systems: readdir, lstat, mkdir with mode 02774 (under the
// umask), read(2) into pages mapped beforehand with madvise(2) where Linux can, open(2)
// with O_NOFOLLOW, ftruncate(2) of a file only when it holds bytes, flock(2), getcwd and
// the C library's streams.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "system/file_services.h"

namespace capsift {

namespace {

constexpr mode_t kDirectoryMode = 02774;
// What fopen gives a file it creates, before the umask.
constexpr mode_t kFileMode = 0666;

DIR* directory_of(const DirectoryListing& listing) {
    return static_cast<DIR*>(listing.handle);
}

// Reads until capacity bytes are in or the file ends; a short read is not the end.
int64_t read_until_end(int fd, uint8_t* buffer, int64_t capacity) {
    int64_t total = 0;
    while (total < capacity) {
        ssize_t got = ::read(fd, buffer + total, static_cast<size_t>(capacity - total));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        total += got;
    }
    return total;
}

// Maps the pages of buffer from byte `from` to byte `to` for writing, in one call, where
// the kernel has the call (Linux 5.14 on); a hint, so a failure changes nothing.
void map_for_writing([[maybe_unused]] uint8_t* buffer, [[maybe_unused]] int64_t from,
                     [[maybe_unused]] int64_t to) {
#ifdef MADV_POPULATE_WRITE
    if (from < to) {
        const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
        const auto start = reinterpret_cast<uintptr_t>(buffer + from) & ~(page - 1);
        const auto end = reinterpret_cast<uintptr_t>(buffer + to);
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
    }
#endif
}

// Opens without emptying; `created` tells whether the file was made for this call. A
// file removed or made by someone else between the two attempts is met on the retry.
int open_unemptied(const char* path, bool& created) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        created = false;
        int fd = ::open(path, O_WRONLY | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT) {
            return fd;
        }
        fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
        if (fd >= 0 || errno != EEXIST) {
            created = fd >= 0;
            return fd;
        }
    }
    return -1;
}

// The stream of a descriptor opened for writing, which is closed when it gets none;
// nullptr for a descriptor below 0.
std::FILE* stream_for_writing(int fd) {
    std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (file == nullptr && fd >= 0) {
        ::close(fd);
    }
    return file;
}

std::FILE* open_not_through_link(const char* path) {
    return stream_for_writing(
        ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kFileMode));
}

// Opens for writing from the start, creating the file when missing. A regular file that
// holds bytes is emptied, an empty one is left as it is: emptying a file makes ext4 write
// the file out when it is closed, and the run log, which the run lock has just made, is
// empty.
std::FILE* open_emptied(const char* path) {
    int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, kFileMode);
    struct stat status;
    if (fd >= 0 && (::fstat(fd, &status) != 0 ||
                    (S_ISREG(status.st_mode) && status.st_size > 0 && ::ftruncate(fd, 0) != 0))) {
        ::close(fd);
        fd = -1;
    }
    return stream_for_writing(fd);
}

}  // namespace

bool open_directory_listing(DirectoryListing& listing, const char* path) {
    listing.handle = opendir(path);
    return listing.handle != nullptr;
}

const char* next_directory_entry(DirectoryListing& listing) {
    const dirent* entry = readdir(directory_of(listing));
    return entry == nullptr ? nullptr : entry->d_name;
}

void close_directory_listing(DirectoryListing& listing) {
    if (listing.handle != nullptr) {
        closedir(directory_of(listing));
        listing.handle = nullptr;
    }
}

bool query_entry_kind(const char* path, EntryKind& kind) {
    struct stat status;
    if (lstat(path, &status) != 0) {
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        kind = EntryKind::directory;
    } else if (S_ISREG(status.st_mode)) {
        kind = EntryKind::regular_file;
    } else if (S_ISLNK(status.st_mode)) {
        kind = EntryKind::link;
    } else {
        kind = EntryKind::other;
    }
    return true;
}

int make_directory(const char* path) {
    return mkdir(path, kDirectoryMode) == 0 ? 0 : 1;
}

int64_t read_file_into(const char* path, uint8_t* buffer, int64_t capacity, int64_t& high_water) {
    int fd = ::open(path, O_RDONLY);
    if (fd < 0) {
        return -1;
    }
    struct stat status;
    if (::fstat(fd, &status) == 0) {
        map_for_writing(buffer, high_water, std::min<int64_t>(status.st_size, capacity));
    }
    int64_t got = read_until_end(fd, buffer, capacity);
    ::close(fd);
    high_water = std::max(high_water, got);
    return got;
}

std::FILE* open_for_writing(const char* path, WriteMode mode) {
    if (mode == WriteMode::truncate_not_through_link) {
        return open_not_through_link(path);
    }
    return mode == WriteMode::append ? std::fopen(path, "ab") : open_emptied(path);
}

RunLockState take_run_lock(RunLock& lock, const char* path) {
    lock.path = path;
    int fd = open_unemptied(path, lock.created);
    if (fd < 0) {
        return RunLockState::unavailable;
    }
    lock.handle = fd;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return RunLockState::taken;
    }
    // The other run may be using a file that this call created just before it: leave it.
    RunLockState state =
        errno == EWOULDBLOCK ? RunLockState::held_by_another_run : RunLockState::unavailable;
    release_run_lock(lock, state == RunLockState::unavailable);
    return state;
}

void release_run_lock(RunLock& lock, bool remove_if_created) {
    if (lock.handle < 0) {
        return;
    }
    if (remove_if_created && lock.created) {
        ::unlink(lock.path);
    }
    ::close(static_cast<int>(lock.handle));
    lock.handle = -1;
}

bool read_working_directory(char* buffer, std::size_t capacity) {
    return getcwd(buffer, capacity) != nullptr;
}

bool read_local_time(std::tm& local) {
    std::time_t now = std::time(nullptr);
    return now != static_cast<std::time_t>(-1) && localtime_r(&now, &local) != nullptr;
}

bool standard_error_is_terminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

int standard_error_columns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
}

}  // namespace capsift
