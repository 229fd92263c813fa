// SPDX-License-Identifier: MIT
// The file services on Windows, through the wide-character API: capsift's paths are UTF-8
// byte strings, converted to UTF-16 at every call, so names outside the ANSI code page are
// read and written like any other. Listing uses FindFirstFileW / FindNextFileW in the order
// the file system returns; the kind of an entry comes from its attributes, and a reparse
// point (a symbolic link, a junction) counts as a link, never followed. Files are opened in
// binary mode, so no line end is translated and no byte ends a file early. The run lock is
// LockFileEx on a range past any byte the run log reaches, on a handle shared for reading,
// writing and removal, so that the run's own writes and emptying of the file go on.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "system/file_services.h"

namespace capsift {

namespace {

// Every path capsift builds fits its 255-byte buffers; a UTF-16 text never has more units
// than its UTF-8 form has bytes, and the listing pattern adds two.
constexpr int kWidePathCapacity = 1024;
// A listed name has at most MAX_PATH units, each at most three UTF-8 bytes.
constexpr int kNameCapacity = 3 * MAX_PATH + 1;

struct WidePath {
    wchar_t text[kWidePathCapacity];
};

// The UTF-16 form of a UTF-8 path, followed by suffix; false when the path is no valid
// UTF-8 or does not fit.
bool to_wide(const char* path, WidePath& wide, const wchar_t* suffix = L"") {
    int units =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.text, kWidePathCapacity);
    if (units <= 0) {
        return false;
    }
    for (int at = units - 1; *suffix != L'\0'; ++at, ++suffix) {
        if (at + 1 >= kWidePathCapacity) {
            return false;
        }
        wide.text[at] = *suffix;
        wide.text[at + 1] = L'\0';
    }
    return true;
}

bool ends_in_separator(const char* path) {
    std::size_t length = std::strlen(path);
    return length > 0 && (path[length - 1] == '/' || path[length - 1] == '\\');
}

struct Listing {
    HANDLE find;
    WIN32_FIND_DATAW found;
    bool found_pending;  // the entry FindFirstFileW returned is not handed out yet
    char name[kNameCapacity];
};

Listing* listing_of(const DirectoryListing& listing) {
    return static_cast<Listing*>(listing.handle);
}

bool is_directory(const WidePath& wide) {
    DWORD attributes = GetFileAttributesW(wide.text);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A name that is no valid UTF-16 (a lone surrogate) keeps a replacement character, so that
// opening it fails with a message naming it instead of the entry going unseen.
const char* utf8_name(Listing& open) {
    int bytes = WideCharToMultiByte(CP_UTF8, 0, open.found.cFileName, -1, open.name, kNameCapacity,
                                    nullptr, nullptr);
    return bytes > 0 ? open.name : nullptr;
}

// Byte offset of the locked range: far past the end of any run log, since the locks of
// Windows are mandatory and would otherwise stop the run's own writes.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens, or creates, a file for writing without following a reparse point at the path;
// the caller tells from the handle's attributes whether it is one.
HANDLE open_without_following(const WidePath& wide) {
    return CreateFileW(wide.text, GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Empties the file behind the handle unless it is a reparse point (or cannot be told);
// false when it is one or cannot be emptied. A file that is empty already is left alone:
// setting its end where it is changes nothing, yet wine does it with a write of one byte,
// which a full disk refuses.
bool empty_unless_reparse_point(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(handle, &information) == 0 ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return false;
    }
    bool empty = information.nFileSizeHigh == 0 && information.nFileSizeLow == 0;
    return empty || SetEndOfFile(handle) != 0;
}

// A C stream over the handle; the handle is closed when no stream can be made.
std::FILE* stream_of(HANDLE handle) {
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr) {
        _close(descriptor);
    }
    return file;
}

// The file emptied, or created; a reparse point at the path is left untouched.
std::FILE* open_not_through_link(const WidePath& wide) {
    HANDLE handle = open_without_following(wide);
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    if (!empty_unless_reparse_point(handle)) {
        CloseHandle(handle);
        return nullptr;
    }
    return stream_of(handle);
}

HANDLE handle_of(const RunLock& lock) {
    return reinterpret_cast<HANDLE>(lock.handle);
}

}  // namespace

bool open_directory_listing(DirectoryListing& listing, const char* path) {
    WidePath pattern;
    if (!to_wide(path, pattern, ends_in_separator(path) ? L"*" : L"/*")) {
        return false;
    }
    Listing* open = new (std::nothrow) Listing{};
    if (open == nullptr) {
        return false;
    }
    open->find = FindFirstFileW(pattern.text, &open->found);
    open->found_pending = open->find != INVALID_HANDLE_VALUE;
    WidePath directory;
    // A directory without even "." and ".." (a drive's root) lists nothing at all.
    if (!open->found_pending && !(GetLastError() == ERROR_FILE_NOT_FOUND &&
                                  to_wide(path, directory) && is_directory(directory))) {
        delete open;
        return false;
    }
    listing.handle = open;
    return true;
}

const char* next_directory_entry(DirectoryListing& listing) {
    Listing& open = *listing_of(listing);
    if (open.find == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    if (!open.found_pending && !FindNextFileW(open.find, &open.found)) {
        return nullptr;
    }
    open.found_pending = false;
    return utf8_name(open);
}

void close_directory_listing(DirectoryListing& listing) {
    Listing* open = listing_of(listing);
    if (open != nullptr) {
        if (open->find != INVALID_HANDLE_VALUE) {
            FindClose(open->find);
        }
        delete open;
        listing.handle = nullptr;
    }
}

bool query_entry_kind(const char* path, EntryKind& kind) {
    WidePath wide;
    if (!to_wide(path, wide)) {
        return false;
    }
    DWORD attributes = GetFileAttributesW(wide.text);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        kind = EntryKind::link;
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        kind = EntryKind::directory;
    } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        kind = EntryKind::other;
    } else {
        kind = EntryKind::regular_file;
    }
    return true;
}

int make_directory(const char* path) {
    WidePath wide;
    return to_wide(path, wide) && CreateDirectoryW(wide.text, nullptr) ? 0 : 1;
}

int64_t read_file_into(const char* path, uint8_t* buffer, int64_t capacity, int64_t& high_water) {
    WidePath wide;
    std::FILE* file = to_wide(path, wide) ? _wfopen(wide.text, L"rb") : nullptr;
    if (file == nullptr) {
        return -1;
    }
    // fread goes on until capacity bytes are in or the file ends.
    std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(capacity), file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    high_water = std::max(high_water, static_cast<int64_t>(got));
    return failed ? -1 : static_cast<int64_t>(got);
}

std::FILE* open_for_writing(const char* path, WriteMode mode) {
    WidePath wide;
    if (!to_wide(path, wide)) {
        return nullptr;
    }
    if (mode == WriteMode::truncate_not_through_link) {
        return open_not_through_link(wide);
    }
    return _wfopen(wide.text, mode == WriteMode::append ? L"ab" : L"wb");
}

RunLockState take_run_lock(RunLock& lock, const char* path) {
    lock.path = path;
    WidePath wide;
    if (!to_wide(path, wide)) {
        return RunLockState::unavailable;
    }
    HANDLE handle = CreateFileW(wide.text, GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return RunLockState::unavailable;
    }
    lock.created = GetLastError() != ERROR_ALREADY_EXISTS;
    lock.handle = reinterpret_cast<std::intptr_t>(handle);
    OVERLAPPED range{};
    range.OffsetHigh = kLockOffsetHigh;
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range)) {
        return RunLockState::taken;
    }
    // The other run may be using a file that this call created just before it: leave it.
    RunLockState state = GetLastError() == ERROR_LOCK_VIOLATION ? RunLockState::held_by_another_run
                                                                : RunLockState::unavailable;
    release_run_lock(lock, state == RunLockState::unavailable);
    return state;
}

// The file is removed while the lock is still held, as on POSIX systems: removed after the
// lock went, it could be a file that another run has just opened and locked, and it would
// vanish under that run once the run closes it. The lock's handle shares removal: the file
// is marked for removal at once and goes when the handle closes.
void release_run_lock(RunLock& lock, bool remove_if_created) {
    if (lock.handle == -1) {
        return;
    }
    WidePath wide;
    if (remove_if_created && lock.created && to_wide(lock.path, wide)) {
        DeleteFileW(wide.text);
    }
    CloseHandle(handle_of(lock));
    lock.handle = -1;
}

bool read_working_directory(char* buffer, std::size_t capacity) {
    WidePath wide;
    DWORD units = GetCurrentDirectoryW(kWidePathCapacity, wide.text);
    if (units == 0 || units >= kWidePathCapacity) {
        return false;
    }
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.text, -1, buffer, static_cast<int>(capacity),
                                    nullptr, nullptr);
    return bytes > 0;
}

bool read_local_time(std::tm& local) {
    std::time_t now = std::time(nullptr);
    return now != static_cast<std::time_t>(-1) && localtime_s(&local, &now) == 0;
}

bool standard_error_is_terminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

int standard_error_columns() {
    CONSOLE_SCREEN_BUFFER_INFO console{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &console) == 0) {
        return 0;
    }
    return console.srWindow.Right - console.srWindow.Left + 1;
}

}  // namespace capsift
