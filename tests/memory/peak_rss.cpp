// SPDX-License-Identifier: MIT
// peak_rss: runs one program and prints its peak resident memory. A child's peak as
// the kernel keeps it includes the memory of the process it was forked from, so the
// measuring process must itself be small: this one holds next to nothing when it
// starts the program, and the figure it prints is the program's own.
//
//   peak_rss <program> [arguments...]
//
// The program runs in the current directory with its standard output and error
// discarded. Printed on standard output: "<peak KiB> <exit status>"; the exit status
// is -1 when the program did not exit normally. Exits 1 when the program could not
// be started.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: peak_rss <program> [arguments...]\n", stderr);
        return 1;
    }
    posix_spawn_file_actions_t streams;
    posix_spawn_file_actions_init(&streams);
    posix_spawn_file_actions_addopen(&streams, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&streams, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int failed = posix_spawn(&child, argv[1], &streams, nullptr, argv + 1, environ);
    posix_spawn_file_actions_destroy(&streams);
    int status = 0;
    rusage usage{};
    if (failed != 0 || wait4(child, &status, 0, &usage) != child) {
        std::fprintf(stderr, "peak_rss: cannot run %s\n", argv[1]);
        return 1;
    }
    std::printf("%ld %d\n", usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}
