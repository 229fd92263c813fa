// SPDX-License-Identifier: MIT
// The file services on Windows, through the wide-character API: capsift's paths are UTF-8
// byte strings, converted to UTF-16 at every call, so names outside the ANSI code page are
// read and written like any other. Listing uses FindFirstFileW / FindNextFileW in the order
// the file system returns; the kind of an entry comes from its attributes, and a reparse
// point (a symbolic link, a junction) counts as a link, never followed. Files are opened in
// binary mode, so no line end is translated and no byte ends a file early. A name that
// capsift chooses is opened only when no directory between it and the output root is a
// reparse point, with FILE_FLAG_OPEN_REPARSE_POINT, and kept only when the handle is a
// file on a disk that is no reparse point; Windows has no openat, so the directories are
// looked at just before the file is opened. The run lock is LockFileEx on a hidden lock
// file of its own in the working directory, which is kept between runs.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "system/file_services.h"
#include "system/output_root.h"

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

// Byte offset of the locked range: past anything, as the file holds no byte.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;
constexpr wchar_t kRunLockFile[] = L".capsift.lock";

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

// The length of the part of path that is taken as named: the output root where path lies
// below it, else everything up to the last separator.
std::size_t named_length(const char* path) {
    std::size_t directory_end = 0;
    for (std::size_t i = 0; path[i] != '\0'; ++i) {
        if (is_separator(path[i]) && path[i + 1] != '\0') {
            directory_end = i;
        }
    }
    return output_root::named_length(path, directory_end, is_separator);
}

// Whether the directory at the first `length` bytes of path is one, and no reparse point.
bool is_plain_directory(const char* path, std::size_t length) {
    char prefix[kWidePathCapacity];
    WidePath wide;
    if (length >= sizeof prefix) {
        return false;
    }
    std::memcpy(prefix, path, length);
    prefix[length] = '\0';
    if (!to_wide(prefix, wide)) {
        return false;
    }
    DWORD attributes = GetFileAttributesW(wide.text);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Whether every directory of path after the part taken as named (up to the last name)
// is a directory itself, no reparse point.
bool no_reparse_point_below_root(const char* path) {
    std::size_t named = named_length(path);
    for (std::size_t i = named + 1; path[i] != '\0'; ++i) {
        if (is_separator(path[i]) && path[i + 1] != '\0' && !is_separator(path[i - 1]) &&
            !is_plain_directory(path, i)) {
            return false;
        }
    }
    return true;
}

// Whether the handle is a file on a disk, neither a directory nor a reparse point.
bool is_regular_file(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information;
    return GetFileType(handle) == FILE_TYPE_DISK &&
           GetFileInformationByHandle(handle, &information) != 0 &&
           (information.dwFileAttributes &
            (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

// Empties the file behind the handle. A file that is empty already is left alone:
// setting its end where it is changes nothing, yet wine does it with a write of one byte,
// which a full disk refuses.
bool empty_file(HANDLE handle) {
    LARGE_INTEGER size;
    return GetFileSizeEx(handle, &size) != 0 && (size.QuadPart == 0 || SetEndOfFile(handle) != 0);
}

// A C stream over the handle; the handle is closed when no stream can be made.
std::FILE* stream_of(HANDLE handle, WriteMode mode) {
    bool append = mode == WriteMode::append;
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                     _O_WRONLY | _O_BINARY | (append ? _O_APPEND : 0));
    if (descriptor < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, append ? "ab" : "wb");
    if (file == nullptr) {
        _close(descriptor);
    }
    return file;
}

// A name that capsift chose: no reparse point on the way or at the path, a file on a disk
// only; emptied or created, or opened for appending.
std::FILE* open_chosen(const char* path, const WidePath& wide, WriteMode mode) {
    if (!no_reparse_point_below_root(path)) {
        return nullptr;
    }
    HANDLE handle = CreateFileW(wide.text, GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    if (!is_regular_file(handle) || (mode == WriteMode::truncate && !empty_file(handle))) {
        CloseHandle(handle);
        return nullptr;
    }
    return stream_of(handle, mode);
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

void set_output_root(const char* path) {
    output_root::set(path);
}

bool is_output_directory(const char* path) {
    WidePath wide;
    if (output_root::is(path)) {
        return to_wide(path, wide) && is_directory(wide);
    }
    return no_reparse_point_below_root(path) && is_plain_directory(path, std::strlen(path));
}

int make_directory(const char* path) {
    WidePath wide;
    bool below_root_safe = output_root::is(path) || no_reparse_point_below_root(path);
    return below_root_safe && to_wide(path, wide) && CreateDirectoryW(wide.text, nullptr) ? 0 : 1;
}

namespace {

// What the file system tells of the file or directory at path, links followed.
bool file_information(const char* path, BY_HANDLE_FILE_INFORMATION& information) {
    WidePath wide;
    if (!to_wide(path, wide)) {
        return false;
    }
    HANDLE handle = CreateFileW(wide.text, 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool known = GetFileInformationByHandle(handle, &information) != 0;
    CloseHandle(handle);
    return known;
}

FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& information) {
    return {information.dwVolumeSerialNumber,
            (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

bool is_reparse_point(const char* path) {
    WidePath wide;
    DWORD attributes =
        to_wide(path, wide) ? GetFileAttributesW(wide.text) : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

bool query_identity(const char* path, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!file_information(path, information)) {
        return false;
    }
    identity = identity_of(information);
    return true;
}

bool query_link_target(const char* path, LinkTarget& target) {
    std::size_t length = std::strlen(path);
    if (length == 0 || length >= sizeof target.path) {
        return false;
    }
    std::memcpy(target.path, path, length + 1);
    std::size_t cut = length;
    while (cut > 0 && path[cut - 1] != '/' && path[cut - 1] != '\\') {
        --cut;
    }
    target.name = target.path + cut;
    BY_HANDLE_FILE_INFORMATION information;
    target.exists = file_information(path, information);
    if (target.exists) {
        target.file = identity_of(information);
        target.other_names = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                             (information.nNumberOfLinks > 1 || is_reparse_point(path));
    }
    return true;
}

int compare_entry_names(const char* first, const char* second) {
    WidePath a;
    WidePath b;
    if (!to_wide(first, a) || !to_wide(second, b)) {
        return std::strcmp(first, second);
    }
    // CSTR_LESS_THAN, CSTR_EQUAL and CSTR_GREATER_THAN are 1, 2 and 3.
    return CompareStringOrdinal(a.text, -1, b.text, -1, TRUE) - CSTR_EQUAL;
}

bool query_entry_facts(const char* path, EntryFacts& facts) {
    if (!query_entry_kind(path, facts.kind)) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information;
    facts.identified = facts.kind == EntryKind::regular_file && file_information(path, information);
    if (facts.identified) {
        facts.identity = identity_of(information);
        facts.other_names = information.nNumberOfLinks > 1;
    }
    return true;
}

bool truncate_written_file(std::FILE* file, int64_t size) {
    return _chsize_s(_fileno(file), size) == 0;
}

int64_t read_file_into(const char* path, uint8_t* buffer, int64_t capacity, int64_t& high_water) {
    WidePath wide;
    HANDLE file = to_wide(path, wide) ? CreateFileW(wide.text, GENERIC_READ, kShareAll, nullptr,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                                      : INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) {
        return -1;
    }
    if (!is_regular_file(file)) {
        CloseHandle(file);
        return -1;
    }
    // Reads until capacity bytes are in or the file ends.
    int64_t total = 0;
    bool failed = false;
    while (total < capacity) {
        DWORD wanted = static_cast<DWORD>(std::min<int64_t>(capacity - total, 1 << 30));
        DWORD got = 0;
        if (ReadFile(file, buffer + total, wanted, &got, nullptr) == 0) {
            failed = true;
            break;
        }
        if (got == 0) {
            break;
        }
        total += got;
    }
    CloseHandle(file);
    high_water = std::max(high_water, total);
    return failed ? -1 : total;
}

bool open_for_reading(const char* path, ReadableFile& file) {
    WidePath wide;
    HANDLE handle = to_wide(path, wide) ? CreateFileW(wide.text, GENERIC_READ, kShareAll, nullptr,
                                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                                        : INVALID_HANDLE_VALUE;
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER size;
    if (!is_regular_file(handle) || GetFileSizeEx(handle, &size) == 0) {
        CloseHandle(handle);
        return false;
    }
    file.handle = reinterpret_cast<std::intptr_t>(handle);
    file.size = size.QuadPart;
    return true;
}

int64_t read_file_at(const ReadableFile& file, int64_t offset, uint8_t* to, int64_t n) {
    HANDLE handle = reinterpret_cast<HANDLE>(file.handle);
    int64_t total = 0;
    while (total < n) {
        OVERLAPPED at{};
        const auto from = static_cast<uint64_t>(offset + total);
        at.Offset = static_cast<DWORD>(from);
        at.OffsetHigh = static_cast<DWORD>(from >> 32);
        DWORD wanted = static_cast<DWORD>(std::min<int64_t>(n - total, 1 << 30));
        DWORD got = 0;
        if (ReadFile(handle, to + total, wanted, &got, &at) == 0) {
            return GetLastError() == ERROR_HANDLE_EOF ? total : -1;
        }
        if (got == 0) {
            break;
        }
        total += got;
    }
    return total;
}

void close_readable_file(ReadableFile& file) {
    if (file.handle != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(file.handle));
        file.handle = -1;
    }
}

std::FILE* open_for_writing(const char* path, WriteMode mode, NameOrigin origin) {
    WidePath wide;
    if (!to_wide(path, wide)) {
        return nullptr;
    }
    if (origin == NameOrigin::capsift) {
        return open_chosen(path, wide, mode);
    }
    return _wfopen(wide.text, mode == WriteMode::append ? L"ab" : L"wb");
}

RunLockState take_run_lock(RunLock& lock) {
    HANDLE handle = CreateFileW(kRunLockFile, GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return RunLockState::unavailable;
    }
    if (!is_regular_file(handle)) {
        CloseHandle(handle);
        return RunLockState::unavailable;
    }
    OVERLAPPED range{};
    range.OffsetHigh = kLockOffsetHigh;
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range)) {
        lock.handle = reinterpret_cast<std::intptr_t>(handle);
        return RunLockState::taken;
    }
    RunLockState state = GetLastError() == ERROR_LOCK_VIOLATION ? RunLockState::held_by_another_run
                                                                : RunLockState::unavailable;
    CloseHandle(handle);
    return state;
}

void release_run_lock(RunLock& lock) {
    if (lock.handle != -1) {
        CloseHandle(handle_of(lock));
        lock.handle = -1;
    }
}

// A stream that has no handle behind it is opened on the null device.
void open_closed_standard_streams() {
    struct Stream {
        DWORD which;
        std::FILE* stream;
        const char* mode;
    };
    const Stream streams[] = {{STD_INPUT_HANDLE, stdin, "rb"},
                              {STD_OUTPUT_HANDLE, stdout, "wb"},
                              {STD_ERROR_HANDLE, stderr, "wb"}};
    for (const Stream& s : streams) {
        HANDLE handle = GetStdHandle(s.which);
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE || _fileno(s.stream) < 0) {
            std::freopen("NUL", s.mode, s.stream);
        }
    }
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
