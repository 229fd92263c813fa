// SPDX-License-Identifier: MIT
// The services that capsift takes from the platform, and nothing else: listing a
// directory in the order the platform returns its entries, telling the kind of an entry
// without following a link, making an output directory, reading a sample file whole,
// opening an output file, the lock of a working directory's run, the working directory's
// name, reading the local time, and whether standard error is a terminal and how wide.
// Every other part of capsift goes through these; one implementation per platform is
// chosen when building. Paths are byte strings (UTF-8 where the platform has wide names);
// files are always binary, so what is written is exactly the bytes handed over.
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

// Makes one directory, group-writable and set-group-ID where the platform has modes.
// 0 on success.
[[nodiscard]] int make_directory(const char* path);

// Reads the file at path from its start into buffer, until the file ends or capacity
// bytes are read. The number of bytes read, or -1 when the file cannot be opened or read.
// `high_water` is the most bytes that reads have put into buffer so far, and is raised to
// this read's: where the platform can, the pages that the file fills beyond it are mapped
// in one call before the read, instead of one by one as the read reaches them.
int64_t read_file_into(const char* path, uint8_t* buffer, int64_t capacity, int64_t& high_water);

enum class WriteMode {
    truncate,  // empties the file, or creates it
    append,
    // As truncate, but a symbolic link (or another reparse point) at the path itself is
    // refused, never followed: the file is not opened and the link's target is left
    // untouched. For the per-sample output files, which lie in group-writable folders.
    truncate_not_through_link,
};

// Opens a file for writing in binary mode; nullptr when it cannot be opened.
[[nodiscard]] std::FILE* open_for_writing(const char* path, WriteMode mode);

// The lock that makes one run at a time the user of a working directory. It is an
// advisory, exclusive lock on the run log's file, taken without emptying the file and
// kept until released (or until the process ends, however it ends). Holding it must
// not hinder this process's own writes to the file, nor its emptying through
// open_for_writing: open it shared for reading, writing and removal, and where the
// platform's locks are mandatory, lock a range past any byte the run log can reach.
struct RunLock {
    std::intptr_t handle = -1;   // the platform's descriptor or handle; -1 while none is held
    const char* path = nullptr;  // the locked file; the caller keeps the text
    bool created = false;        // the file did not exist and was created for the lock
};

enum class RunLockState {
    taken,
    held_by_another_run,  // nothing was changed; no lock is held
    // The file cannot be opened or the platform cannot lock it (a working directory
    // without write permission, a file system without locks): no lock is held, and the
    // run goes on as it would without one.
    unavailable,
};

// Opens the file at path for writing without emptying it (creating it when missing)
// and takes the lock without waiting.
[[nodiscard]] RunLockState take_run_lock(RunLock& lock, const char* path);

// Lets the lock go; nothing when none is held. With remove_if_created, a file that
// take_run_lock created is removed as well, so a run that ends before the run log is
// opened leaves no file behind.
void release_run_lock(RunLock& lock, bool remove_if_created);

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
