// SPDX-License-Identifier: MIT
// The file services on POSIX systems: readdir, lstat, mkdir with mode 02774 (under the
// umask), read(2) into pages mapped beforehand with madvise(2) where Linux can, and
// ftruncate(2) of a file only when it holds bytes. A name that capsift chooses is opened
// with openat(2) from the output root down, each directory with O_NOFOLLOW, the file with
// O_NOFOLLOW and O_NONBLOCK and kept only when fstat(2) finds a regular file. The run lock
// is flock(2) on the working directory.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "system/file_services.h"
#include "system/output_root.h"

namespace capsift {

namespace {

constexpr mode_t kDirectoryMode = 02774;
// What fopen gives a file it creates, before the umask.
constexpr mode_t kFileMode = 0666;

DIR* directory_of(const DirectoryListing& listing) {
    return static_cast<DIR*>(listing.handle);
}

// Reads until capacity bytes are in or the file ends; a short read is not the end. The
// bytes put into buffer, also when a read fails (then `failed` is set).
int64_t read_until_end(int fd, uint8_t* buffer, int64_t capacity, bool& failed) {
    int64_t total = 0;
    while (total < capacity) {
        ssize_t got = ::read(fd, buffer + total, static_cast<size_t>(capacity - total));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            failed = got < 0;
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

// The stream of a descriptor opened for writing, which is closed when it gets none;
// nullptr for a descriptor below 0.
std::FILE* stream_for_writing(int fd, const char* mode) {
    std::FILE* file = fd < 0 ? nullptr : fdopen(fd, mode);
    if (file == nullptr && fd >= 0) {
        ::close(fd);
    }
    return file;
}

// Empties a regular file that holds bytes; an empty one is left as it is: emptying a
// file makes ext4 write the file out when it is closed, and most files are new.
bool empty_if_regular(int fd) {
    struct stat status;
    return ::fstat(fd, &status) == 0 &&
           (!S_ISREG(status.st_mode) || status.st_size == 0 || ::ftruncate(fd, 0) == 0);
}

// A user's name, opened as a shell redirection opens it.
int open_as_named(const char* path, WriteMode mode) {
    if (mode == WriteMode::append) {
        return ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kFileMode);
    }
    int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, kFileMode);
    if (fd >= 0 && !empty_if_regular(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

constexpr std::size_t kPathRoom = 4096;

// A directory descriptor that closes itself.
struct DirectoryFd {
    int fd = -1;
    DirectoryFd() = default;
    DirectoryFd(const DirectoryFd&) = delete;
    DirectoryFd& operator=(const DirectoryFd&) = delete;
    ~DirectoryFd() { reset(-1); }
    void reset(int next) {
        if (fd >= 0) {
            ::close(fd);
        }
        fd = next;
    }
};

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// The directory below the output root that the last name was opened in, kept open for the
// next names in it (the seven files of a sample): it was entered without a link and stays
// the directory it was, whatever is later done to its path. Each thread keeps its own,
// for the samples that it writes.
struct ParentDirectory {
    char path[kPathRoom] = "";
    DirectoryFd directory;
};
thread_local ParentDirectory last_parent;

// Opens the directory `path`, the part of it from `named` on without following a link.
int open_below_root(const char* path, std::size_t named) {
    char copy[kPathRoom];
    std::memcpy(copy, path, std::strlen(path) + 1);
    char* end_of_path = copy + std::strlen(copy);
    copy[named] = '\0';
    DirectoryFd parent;
    parent.reset(::open(copy, kDirectoryFlags));
    if (named < static_cast<std::size_t>(end_of_path - copy)) {
        copy[named] = path[named];
    }
    for (char* name = copy + named; parent.fd >= 0 && name < end_of_path;) {
        char* slash = std::strchr(name, '/');
        char* end = slash != nullptr ? slash : end_of_path;
        *end = '\0';
        if (*name != '\0' && std::strcmp(name, ".") != 0) {
            parent.reset(::openat(parent.fd, name, kDirectoryFlags | O_NOFOLLOW));
        }
        name = end + 1;
    }
    int fd = parent.fd;
    parent.fd = -1;
    return fd;
}

// Points `leaf` at the last name of path (in `copy`, trailing separators cut) and gives in
// `parent` what leaf is to be opened in: the working directory (AT_FDCWD), where the whole
// path is taken as named (leaf is then the whole path), else the directory that holds the
// name. The part of the path that the output root covers is opened as named; each
// directory after it is entered only where it is no link. False, with errno set, when
// one of them cannot be entered or the path does not fit.
bool open_parent(const char* path, int& parent, char (&copy)[kPathRoom], const char*& leaf) {
    std::size_t length = std::strlen(path);
    if (length >= kPathRoom) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(copy, path, length + 1);
    while (length > 1 && copy[length - 1] == '/') {
        copy[--length] = '\0';
    }
    leaf = copy;
    parent = AT_FDCWD;
    char* last = std::strrchr(copy, '/');
    std::size_t directory_end = last == nullptr ? 0 : static_cast<std::size_t>(last - copy);
    std::size_t named =
        output_root::named_length(copy, directory_end, [](char c) { return c == '/'; });
    if (named == directory_end) {
        return true;
    }
    leaf = last + 1;
    *last = '\0';
    if (last_parent.directory.fd < 0 || std::strcmp(last_parent.path, copy) != 0) {
        last_parent.directory.reset(open_below_root(copy, named));
        std::memcpy(last_parent.path, copy, directory_end + 1);
        if (last_parent.directory.fd < 0) {
            last_parent.path[0] = '\0';
            return false;
        }
    }
    parent = last_parent.directory.fd;
    return true;
}

// A name that capsift chose: never through a link, never blocking, a regular file only.
int open_chosen(const char* path, WriteMode mode) {
    int parent = AT_FDCWD;
    char copy[kPathRoom];
    const char* leaf = nullptr;
    if (!open_parent(path, parent, copy, leaf)) {
        return -1;
    }
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd =
        ::openat(parent, leaf, mode == WriteMode::append ? flags | O_APPEND : flags, kFileMode);
    struct stat status;
    if (fd >= 0 &&
        (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
         (mode == WriteMode::truncate && status.st_size > 0 && ::ftruncate(fd, 0) != 0))) {
        ::close(fd);
        return -1;
    }
    return fd;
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

namespace {

EntryKind kind_of(mode_t mode) {
    if (S_ISDIR(mode)) {
        return EntryKind::directory;
    }
    if (S_ISREG(mode)) {
        return EntryKind::regular_file;
    }
    return S_ISLNK(mode) ? EntryKind::link : EntryKind::other;
}

}  // namespace

bool query_entry_kind(const char* path, EntryKind& kind) {
    struct stat status;
    if (lstat(path, &status) != 0) {
        return false;
    }
    kind = kind_of(status.st_mode);
    return true;
}

bool query_entry_facts(const char* path, EntryFacts& facts) {
    struct stat status;
    if (lstat(path, &status) != 0) {
        return false;
    }
    facts.kind = kind_of(status.st_mode);
    facts.identified = facts.kind == EntryKind::regular_file;
    facts.identity = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
    facts.other_names = facts.identified && status.st_nlink > 1;
    return true;
}

void set_output_root(const char* path) {
    output_root::set(path);
    last_parent.directory.reset(-1);
    last_parent.path[0] = '\0';
}

bool is_output_directory(const char* path) {
    if (output_root::is(path)) {
        struct stat status;
        return ::stat(path, &status) == 0 && S_ISDIR(status.st_mode);
    }
    int parent = AT_FDCWD;
    char copy[kPathRoom];
    const char* leaf = nullptr;
    struct stat status;
    return open_parent(path, parent, copy, leaf) &&
           ::fstatat(parent, leaf, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

int make_directory(const char* path) {
    if (output_root::is(path)) {
        return ::mkdir(path, kDirectoryMode) == 0 ? 0 : 1;
    }
    int parent = AT_FDCWD;
    char copy[kPathRoom];
    const char* leaf = nullptr;
    return open_parent(path, parent, copy, leaf) && ::mkdirat(parent, leaf, kDirectoryMode) == 0
               ? 0
               : 1;
}

bool query_identity(const char* path, FileIdentity& identity) {
    struct stat status;
    if (::stat(path, &status) != 0) {
        return false;
    }
    identity.device = static_cast<uint64_t>(status.st_dev);
    identity.number = static_cast<uint64_t>(status.st_ino);
    return true;
}

namespace {

static_assert(LINK_TARGET_SIZE == kPathRoom);

// Where the links at `path` lead, in `path` itself, with the status found there (`found`
// false where nothing is): a target that is no absolute path is taken from the link's
// directory. False after as many links as the kernel follows (a loop), or when a target
// does not fit.
bool follow_links(char (&path)[kPathRoom], struct stat& status, bool& found) {
    constexpr int kMostLinks = 40;
    for (int hop = 0; hop < kMostLinks; ++hop) {
        found = ::lstat(path, &status) == 0;
        if (!found || !S_ISLNK(status.st_mode)) {
            return true;
        }
        char target[kPathRoom];
        ssize_t length = ::readlink(path, target, sizeof target);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
            return false;
        }
        const char* slash = std::strrchr(path, '/');
        std::size_t kept =
            target[0] == '/' || slash == nullptr ? 0 : static_cast<std::size_t>(slash + 1 - path);
        if (kept + static_cast<std::size_t>(length) >= sizeof path) {
            return false;
        }
        std::memcpy(path + kept, target, static_cast<std::size_t>(length));
        path[kept + static_cast<std::size_t>(length)] = '\0';
    }
    return false;
}

}  // namespace

bool query_link_target(const char* path, LinkTarget& target) {
    std::size_t length = std::strlen(path);
    if (length == 0 || length >= sizeof target.path) {
        return false;
    }
    std::memcpy(target.path, path, length + 1);
    struct stat status;
    if (!follow_links(target.path, status, target.exists)) {
        return false;
    }
    const char* slash = std::strrchr(target.path, '/');
    target.name = slash == nullptr ? target.path : slash + 1;
    if (target.exists) {
        target.file = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
        target.other_names = !S_ISDIR(status.st_mode) && status.st_nlink > 1;
    }
    return true;
}

int compare_entry_names(const char* first, const char* second) {
    return std::strcmp(first, second);
}

bool truncate_written_file(std::FILE* file, int64_t size) {
    return ::ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}

int64_t read_file_into(const char* path, uint8_t* buffer, int64_t capacity, int64_t& high_water) {
    // Told before opening, so that no FIFO or device is opened at all; told again on the
    // open file, which may have been put in its place meanwhile.
    struct stat status;
    if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode)) {
        return -1;
    }
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    map_for_writing(buffer, high_water, std::min<int64_t>(status.st_size, capacity));
    bool failed = false;
    int64_t got = read_until_end(fd, buffer, capacity, failed);
    ::close(fd);
    high_water = std::max(high_water, got);
    return failed ? -1 : got;
}

bool open_for_reading(const char* path, ReadableFile& file) {
    struct stat status;
    if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return false;
    }
    file.handle = fd;
    file.size = status.st_size;
    return true;
}

int64_t read_file_at(const ReadableFile& file, int64_t offset, uint8_t* to, int64_t n) {
    int64_t total = 0;
    while (total < n) {
        ssize_t got = ::pread(static_cast<int>(file.handle), to + total,
                              static_cast<size_t>(n - total), static_cast<off_t>(offset + total));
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

void close_readable_file(ReadableFile& file) {
    if (file.handle >= 0) {
        ::close(static_cast<int>(file.handle));
        file.handle = -1;
    }
}

std::FILE* open_for_writing(const char* path, WriteMode mode, NameOrigin origin) {
    int fd = origin == NameOrigin::capsift ? open_chosen(path, mode) : open_as_named(path, mode);
    return stream_for_writing(fd, mode == WriteMode::append ? "ab" : "wb");
}

RunLockState take_run_lock(RunLock& lock) {
    int fd = ::open(".", kDirectoryFlags);
    if (fd < 0) {
        return RunLockState::unavailable;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lock.handle = fd;
        return RunLockState::taken;
    }
    RunLockState state =
        errno == EWOULDBLOCK ? RunLockState::held_by_another_run : RunLockState::unavailable;
    ::close(fd);
    return state;
}

void release_run_lock(RunLock& lock) {
    if (lock.handle >= 0) {
        ::close(static_cast<int>(lock.handle));
        lock.handle = -1;
    }
}

void open_closed_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // The lowest free number is taken, which is this one.
            int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (opened >= 0 && opened != fd) {
                ::dup2(opened, fd);
                ::close(opened);
            }
        }
    }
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
