// SPDX-License-Identifier: MIT
// The file services on POSIX systems: readdir, lstat, mkdir with mode 02774 (under the
// umask), read(2) and the C library's streams.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system/file_services.h"

namespace capsift {

namespace {

constexpr mode_t kDirectoryMode = 02774;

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

int64_t read_file_into(const char* path, uint8_t* buffer, int64_t capacity) {
    int fd = ::open(path, O_RDONLY);
    if (fd < 0) {
        return -1;
    }
    int64_t got = read_until_end(fd, buffer, capacity);
    ::close(fd);
    return got;
}

std::FILE* open_for_writing(const char* path, WriteMode mode) {
    return std::fopen(path, mode == WriteMode::append ? "ab" : "wb");
}

bool read_local_time(std::tm& local) {
    std::time_t now = std::time(nullptr);
    return now != static_cast<std::time_t>(-1) && localtime_r(&now, &local) != nullptr;
}

}  // namespace capsift
