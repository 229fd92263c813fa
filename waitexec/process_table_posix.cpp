// SPDX-License-Identifier: MIT
// The process table on POSIX systems, read from /proc as Linux provides it. A snapshot is the
// /proc directory stream: entries are read as the walk reaches them, which for watching whether one
// process id is still listed answers as a frozen list would. A process that has ended but whose
// exit status has not been collected yet (a zombie) counts as ended and is left out. Programs are
// started directly, never through the shell, so no character of their path can run a command.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "process_table.h"

extern char** environ;

struct ProcessSnapshot {
    DIR* proc;  // the open /proc directory
};

namespace {

// Room for "pid (comm) S ppid" with plenty to spare: the kernel caps the command name at 64 bytes.
constexpr std::size_t STAT_PREFIX_BYTES = 512;

bool parse_process_id(const char* text, ProcessId* id) {
    const char* end = text + std::strlen(text);
    if (text == end || *text < '1' || *text > '9') {
        return false;
    }
    const std::from_chars_result parsed = std::from_chars(text, end, *id);
    return parsed.ec == std::errc{} && parsed.ptr == end;
}

std::size_t read_stat_prefix(ProcessId id, char* buffer, std::size_t capacity) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%u/stat", static_cast<unsigned>(id));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    const ssize_t count = read(fd, buffer, capacity);
    close(fd);
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

// The state letter and the parent id follow the parenthesised command name, which may itself
// hold blanks and parentheses; the last ')' closes it because every later field is a number.
bool read_live_parent(ProcessId id, ProcessId* parent_id) {
    char stat[STAT_PREFIX_BYTES];
    const std::size_t count = read_stat_prefix(id, stat, sizeof stat);
    const char* end = stat + count;
    const char* close_paren = nullptr;
    for (const char* c = stat; c != end; ++c) {
        if (*c == ')') {
            close_paren = c;
        }
    }
    if (close_paren == nullptr || end - close_paren < 5) {
        return false;
    }
    const char state = close_paren[2];
    if (state == 'Z' || state == 'X' || state == 'x') {
        return false;
    }
    return std::from_chars(close_paren + 4, end, *parent_id).ec == std::errc{};
}

}  // namespace

ProcessId own_process_id() {
    return static_cast<ProcessId>(getpid());
}

int take_process_snapshot(ProcessSnapshot** snapshot) {
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return 1;
    }
    *snapshot = new (std::nothrow) ProcessSnapshot{proc};
    if (*snapshot == nullptr) {
        closedir(proc);
        return 2;
    }
    return 0;
}

bool first_process_entry(ProcessSnapshot* snapshot, ProcessEntry* entry) {
    rewinddir(snapshot->proc);
    return next_process_entry(snapshot, entry);
}

bool next_process_entry(ProcessSnapshot* snapshot, ProcessEntry* entry) {
    while (const dirent* item = readdir(snapshot->proc)) {
        ProcessId id = 0;
        ProcessId parent_id = 0;
        if (parse_process_id(item->d_name, &id) && read_live_parent(id, &parent_id)) {
            *entry = {id, parent_id};
            return true;
        }
    }
    return false;
}

void release_process_snapshot(ProcessSnapshot* snapshot) {
    closedir(snapshot->proc);
    delete snapshot;
}

void sleep_milliseconds(std::int32_t milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    timespec remaining{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

std::int32_t decimal_to_int32(const ArgChar* text) {
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(value);
}

PathRefusal program_path_refusal(const ArgChar*) {
    return PathRefusal::none;
}

int run_program(const ArgChar* path) {
    char* const argv[] = {const_cast<char*>(path), nullptr};
    pid_t child = 0;
    const int spawn_error = posix_spawnp(&child, path, nullptr, nullptr, argv, environ);
    if (spawn_error != 0) {
        std::fprintf(stderr, "waitexec: cannot run %s: %s\n", path, std::strerror(spawn_error));
        return 1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return 0;
}
