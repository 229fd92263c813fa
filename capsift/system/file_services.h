// SPDX-License-Identifier: MIT
// The file services that capsift takes from the platform, and nothing else: listing a
// directory in the order the platform returns its entries, telling the kind of an entry
// without following a link, making an output directory, reading a sample file whole,
// opening an output file and reading the local time. Every other part of capsift goes
// through these; one implementation per platform is chosen when building. Paths are
// byte strings (UTF-8 where the platform has wide names); files are always binary, so
// what is written is exactly the bytes handed over.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>

namespace capsift {

// One open directory listing. The handle belongs to the platform implementation.
struct DirectoryListing {
    void* handle = nullptr;
};

// Opens the listing of a directory; false when it is no directory or cannot be read.
bool open_directory_listing(DirectoryListing& listing, const char* path);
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
bool query_entry_kind(const char* path, EntryKind& kind);

// Makes one directory, group-writable and set-group-ID where the platform has modes.
// 0 on success.
int make_directory(const char* path);

// Reads the file at path from its start into buffer, until the file ends or capacity
// bytes are read. The number of bytes read, or -1 when the file cannot be opened or read.
int64_t read_file_into(const char* path, uint8_t* buffer, int64_t capacity);

enum class WriteMode {
    truncate,  // empties the file, or creates it
    append,
};

// Opens a file for writing in binary mode; nullptr when it cannot be opened.
std::FILE* open_for_writing(const char* path, WriteMode mode);

// The current local time; false when the clock or the time zone cannot be read.
bool read_local_time(std::tm& local);

}  // namespace capsift
