// SPDX-License-Identifier: MIT
// The parent of waitexec on POSIX systems, watched through the own parent id: when the whole parent
// process has ended (as a zombie too; the end of its threads alone does not count), its children
// are handed to another process, and the parent id changes to that one's. No process list is read,
// so neither a missing /proc nor one that hides other users' processes changes anything. Programs
// are started directly, never through the shell, so no character of their path can run a command.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "printable_text.h"
#include "process_table.h"

extern char** environ;

namespace {

// Whether the program is to be started with the default handling of SIGPIPE, which waitexec
// itself has set aside.
bool program_gets_default_pipe_signal = false;

// A process that forks waitexec passes its session on to it. A parent in another session is
// therefore not the process that started waitexec, but the one that adopted it after the real
// parent had ended (init or a subreaper): unless waitexec leads a session of its own, where
// every parent is in another session.
bool adopted_before_start(pid_t parent) {
    const pid_t own_session = getsid(0);
    return own_session != getpid() && getsid(parent) != own_session;
}

void report_cannot_run(const char* path, int error) {
    std::fputs("waitexec: cannot run ", stderr);
    write_printable(stderr, path);
    std::fprintf(stderr, ": %s\n", std::strerror(error));
}

// Starts the program with the pipe signal's handling that waitexec started with; returns 0 or the
// error number.
int spawn_program(const char* path, pid_t* child) {
    char* const argv[] = {const_cast<char*>(path), nullptr};
    posix_spawnattr_t attributes;
    int error = posix_spawnattr_init(&attributes);
    if (error != 0) {
        return error;
    }
    if (program_gets_default_pipe_signal) {
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        error = posix_spawnattr_setsigdefault(&attributes, &pipe_signal);
        if (error == 0) {
            error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        }
    }
    if (error == 0) {
        error = posix_spawnp(child, path, nullptr, &attributes, argv, environ);
    }
    posix_spawnattr_destroy(&attributes);
    return error;
}

}  // namespace

OwnParent find_own_parent() {
    const pid_t parent = getppid();
    if (parent == 0) {
        return {ParentAtStart::unseen, 0};
    }
    const ParentAtStart at_start =
        adopted_before_start(parent) ? ParentAtStart::ended : ParentAtStart::watched;
    return {at_start, static_cast<ProcessId>(parent)};
}

ParentState parent_state(ProcessId parent_id) {
    return static_cast<ProcessId>(getppid()) == parent_id ? ParentState::alive : ParentState::gone;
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

void keep_running_on_broken_pipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction previous {};
    if (sigaction(SIGPIPE, &ignore, &previous) == 0) {
        program_gets_default_pipe_signal = previous.sa_handler == SIG_DFL;
    }
}

PathRefusal program_path_refusal(const ArgChar*) {
    return PathRefusal::none;
}

int run_program(const ArgChar* path) {
    pid_t child = 0;
    const int error = spawn_program(path, &child);
    if (error != 0) {
        report_cannot_run(path, error);
        return 1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return 0;
}
