// SPDX-License-Identifier: MIT
// The services that capsift takes from the platform, and nothing else: listing a
// directory in the order the platform returns its entries, telling the kind and the
// identity of an entry, making an output directory, reading a sample file whole, opening
// every file that capsift writes, the lock of a working directory's run, the working
// directory's name, reading the local time, and whether standard error is a terminal and
// how wide. Every other part of capsift goes through these; one implementation per
// platform is chosen when building. Paths are byte strings (UTF-8 where the platform has
// wide names); files are always binary, so what is written is exactly the bytes handed
// over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace capsift {

// One open directory listing. The handle belongs to the platform implementation.
struct DirectoryListing {
    void* handle = nullptr;
};

// Opens the listing of a directory; false when it is no directory or cannot be read.
[[nodiscard]] bool open_directory_listing(DirectoryListing& listing, const char* path);
// The name of the next entry (including "." and ".." where the platform lists them),
// valid until the next call; nullptr after the last entry.
const char* next_directory_entry(DirectoryListing& listing);
void close_directory_listing(DirectoryListing& listing);

enum class EntryKind {
    directory,
    regular_file,
    link,   // a symbolic link or another reparse point; never followed
    other,  // a FIFO, a device, a socket
};

// The kind of the entry at path itself (a link is not followed); false when the entry
// cannot be queried (for instance because it went away).
[[nodiscard]] bool query_entry_kind(const char* path, EntryKind& kind);

// Reads the file at path (a link followed) from its start into buffer, until the file
// ends or capacity bytes are read. The number of bytes read, or -1 when the file cannot be
// opened or read, or is no regular file (a FIFO, a socket, a device, a directory), which
// is not opened at all where the platform can tell beforehand.
// `high_water` is the most bytes that reads have put into buffer so far, and is raised to
// this read's, also one that fails part of the way: where the platform can, the pages
// that the file fills beyond it are mapped in one call before the read, instead of one by
// one as the read reaches them.
int64_t read_file_into(const char* path, uint8_t* buffer, int64_t capacity, int64_t& high_water);

// A file open for reads at chosen offsets, and its size when it was opened.
struct ReadableFile {
    std::intptr_t handle = -1;  // the platform's descriptor or handle; -1 while none is open
    int64_t size = 0;
};

// Opens the file at path (a link followed) for reads at chosen offsets; false when it cannot
// be opened, or is no regular file, which is not opened at all where the platform can tell
// beforehand.
[[nodiscard]] bool open_for_reading(const char* path, ReadableFile& file);

// Reads the `n` bytes from `offset` on into `to`; the number of bytes read, fewer only where
// the file ends, or -1 when the read fails.
[[nodiscard]] int64_t read_file_at(const ReadableFile& file, int64_t offset, uint8_t* to,
                                   int64_t n);

void close_readable_file(ReadableFile& file);

enum class WriteMode {
    truncate,  // empties the file, or creates it
    append,
};

// Who named a file that capsift writes, which decides how it is opened.
enum class NameOrigin {
    // A name that the user gave ("-otrace FILE", "-summary FILE"): opened as named, as a
    // shell redirection would open it, links and devices included.
    user,
    // A name that capsift chose (the run log, the trace file under its default name, the
    // per-sample outputs): a link at the path is refused, never followed, and so is a link
    // in place of a directory below the output root; the opening never blocks, and only a
    // regular file, or one that does not exist yet, is opened. What is refused is left as
    // it is.
    capsift,
};

// Opens a file for writing in binary mode; nullptr when it cannot be opened or is
// refused.
[[nodiscard]] std::FILE* open_for_writing(const char* path, WriteMode mode, NameOrigin origin);

// The output directory that the user named ("-odpath"), which is taken as named: every
// directory below it on the way to a file or directory that capsift chooses is entered
// only where it is a directory itself, never through a link. Until it is set, and for a
// path that does not begin with it, the directories of a path are taken as named. The
// text is copied.
void set_output_root(const char* path);

// Whether the path is a directory that capsift may write into: the output root, as
// named, or a directory below it reached without a link (see set_output_root).
[[nodiscard]] bool is_output_directory(const char* path);

// Makes one directory, group-writable and set-group-ID where the platform has modes; the
// directories between it and the output root are entered only where they are no link.
// 0 on success.
[[nodiscard]] int make_directory(const char* path);

// What tells one directory from another on the same machine (device and file number, or
// volume and file index).
struct FileIdentity {
    uint64_t device = 0;
    uint64_t number = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file or directory at path, links followed; false when there is
// none.
[[nodiscard]] bool query_identity(const char* path, FileIdentity& identity);

// The longest entry name that a place holds, with its terminator.
inline constexpr std::size_t PLACE_NAME_SIZE = 1024;

// Where a path leads, also when no file is there yet: the directory that holds the entry
// and the entry's name in it, so that two spellings of one path ("x", "./x", "d/../x")
// give one place. A symbolic link at the path is followed to where it points, also when
// nothing is there yet (on Windows, where a link needs a privilege to be made, only a link
// whose target exists is seen through, by `other_names`).
struct FilePlace {
    FileIdentity directory;
    char name[PLACE_NAME_SIZE] = {};
    bool exists = false;
    FileIdentity file;         // where it exists
    bool other_names = false;  // it exists and can be reached by another name too (a hard
                               // link, or a link on Windows): only its identity tells it
};

// The place of the path; false when the directory that would hold it does not exist, or
// the path does not fit.
[[nodiscard]] bool query_file_place(const char* path, FilePlace& place);

// The longest path that a link is followed to, with its terminator.
inline constexpr std::size_t LINK_TARGET_SIZE = 4096;

// Where a path leads, as its place tells it but without the identity of its directory,
// which costs one query more: the path that its links are followed to (on Windows the
// path itself) and what is there. A name that no place has ("", "..") is given as well.
struct LinkTarget {
    char path[LINK_TARGET_SIZE] = {};
    const char* name = nullptr;  // the last component of `path`
    bool exists = false;
    FileIdentity file;         // where it exists
    bool other_names = false;  // as a place's
};

// What the path leads to; false when a link cannot be followed, or the path does not fit.
[[nodiscard]] bool query_link_target(const char* path, LinkTarget& target);

// Whether two entry names of one directory name one entry: the same bytes on POSIX
// systems, the same letters in any case on Windows.
[[nodiscard]] bool same_entry_name(const char* first, const char* second);

// The order of entry names that `same_entry_name` agrees with (below 0, 0 or above 0), so
// that names can be sorted and looked up as the file system tells them apart.
[[nodiscard]] int compare_entry_names(const char* first, const char* second);

// What one query of the entry at path itself (a link is not followed) tells: its kind,
// and for a regular file its identity and whether it has other names too (hard links).
struct EntryFacts {
    EntryKind kind = EntryKind::other;
    bool identified = false;   // a regular file whose identity is known
    FileIdentity identity;     // then its identity
    bool other_names = false;  // and whether only its identity tells it
};

// The facts of the entry; false when it cannot be queried.
[[nodiscard]] bool query_entry_facts(const char* path, EntryFacts& facts);

// Takes the written part of a file back to its first `size` bytes, as after a write
// that did not reach the file whole; false where the file cannot be cut (a pipe, a
// device).
bool truncate_written_file(std::FILE* file, int64_t size);

// The lock that makes one run at a time the user of a working directory. It belongs to
// the working directory itself, not to a file in it that could be removed or replaced
// while the run goes on: on POSIX systems an exclusive advisory lock on the directory;
// on Windows, where a directory cannot be locked, a lock on a hidden file of the lock's
// own, ".capsift.lock", that is kept between runs. It is taken without waiting and held
// until released (or until the process ends, however it ends).
struct RunLock {
    std::intptr_t handle = -1;  // the platform's descriptor or handle; -1 while none is held
};

enum class RunLockState {
    taken,
    held_by_another_run,  // nothing was changed; no lock is held
    // The platform or the file system gives no lock here: no lock is held, and the run
    // goes on as it would without one.
    unavailable,
};

[[nodiscard]] RunLockState take_run_lock(RunLock& lock);

// Lets the lock go; nothing when none is held.
void release_run_lock(RunLock& lock);

// Opens each of standard input, output and error that is closed on the null device, so
// that no file the run opens takes their numbers.
void open_closed_standard_streams();

// The working directory's path, for messages; false when it cannot be told or does not
// fit capacity bytes with its terminator.
[[nodiscard]] bool read_working_directory(char* buffer, std::size_t capacity);

// The current local time; false when the clock or the time zone cannot be read.
[[nodiscard]] bool read_local_time(std::tm& local);

// Whether standard error is a terminal (on Windows, a console), where a person watches the
// run, rather than a file, a pipe or nothing.
bool standard_error_is_terminal();

// The width of the terminal of standard error in columns, asked anew at each call since a
// window can be resized during a run; 0 when it cannot be told.
int standard_error_columns();

}  // namespace capsift
