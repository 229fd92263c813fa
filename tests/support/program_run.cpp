// SPDX-License-Identifier: MIT
// Running the real programs in the tests: fork, redirect the standard streams into
// files of a private directory, exec without a shell, wait, read the streams back.
#include "support/program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace capsift_test {

namespace {

// How the child's standard output is given: a file, or the write end of a pipe.
struct ChildStreams {
    std::filesystem::path out_file;  // unused when out_pipe is not below 0
    // Any value from 0 up is taken as a descriptor, so -1 is what selects `out_file`.
    int out_pipe = -1;
    std::filesystem::path err_file;
    bool unprivileged = false;
};

// Gives up root for the unprivileged user; false when that fails.
bool become_unprivileged() {
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. The first failing call stops the chain.
    return ::setgroups(0, nullptr) == 0 && ::setgid(kUnprivilegedId) == 0 &&
           ::setuid(kUnprivilegedId) == 0;
}

// Runs in the forked child and never returns: either execv replaces the process or it ends with
// 127. Returning would leave a second copy of the test program running.
void exec_child(const std::filesystem::path& program, const std::vector<std::string>& args,
                const std::filesystem::path& working_directory, const std::string& argv0,
                const ChildStreams& streams) {
    int out = streams.out_pipe >= 0
                  ? streams.out_pipe
                  : ::open(streams.out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(streams.err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The streams are in place before the directory changes, so their paths resolve against the
    // parent's directory, whereas a relative `program` resolves against `working_directory`.
    // Privileges go before chdir, so entering the directory is checked for the unprivileged user.
    // `_exit` skips the exit handlers and buffered output inherited from the parent.
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        (streams.unprivileged && !become_unprivileged()) ||
        ::chdir(working_directory.c_str()) != 0) {
        ::_exit(127);
    }
    std::vector<char*> argv;
    // Changes just the name the program sees as its own; execv still starts `program`.
    std::string first = argv0.empty() ? program.string() : argv0;
    argv.push_back(first.data());
    // execv wants pointers to writable characters, so the arguments are copied. The vector must
    // not grow once pointers into it are taken.
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

// Reaps the child. -1 stands for a failed fork, a failed wait or death by a signal; a normal exit
// with 3 gives 3. The `child > 0` test also keeps a failed fork's -1 from making waitpid wait for
// any child.
int exit_status_of(pid_t child) {
    int wait_status = 0;
    if (child > 0 && ::waitpid(child, &wait_status, 0) == child && WIFEXITED(wait_status)) {
        return WEXITSTATUS(wait_status);
    }
    return -1;
}

ProgramResult run_with_files(const std::filesystem::path& program,
                             const std::vector<std::string>& args,
                             const std::filesystem::path& working_directory,
                             const std::string& argv0, bool unprivileged) {
    // Must outlive the reads below, because its destructor deletes the stream files.
    TempDir streams;
    if (unprivileged) {
        // The unprivileged user writes its streams too.
        std::filesystem::permissions(streams.path(), std::filesystem::perms::all);
    }
    ChildStreams child_streams{streams.path() / "stdout", -1, streams.path() / "stderr",
                               unprivileged};
    ProgramResult result;
    pid_t child = ::fork();
    if (child == 0) {
        exec_child(program, args, working_directory, argv0, child_streams);
    }
    // Waiting before reading makes sure the output is complete. Since it goes to files, a child
    // with much output cannot block on a full pipe.
    result.status = exit_status_of(child);
    result.out = read_file(child_streams.out_file);
    result.err = read_file(child_streams.err_file);
    return result;
}

// Waits until the pipe holds as many bytes as it can take, or the child has ended, or
// 30 seconds have passed; true in the first case.
bool wait_until_full(int pipe_end, pid_t child) {
    // Gives -1 on failure, which the `capacity > 0` test below keeps from counting as full.
    int capacity = ::fcntl(pipe_end, F_GETPIPE_SZ);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        int waiting = 0;
        if (::ioctl(pipe_end, FIONREAD, &waiting) == 0 && capacity > 0 && waiting >= capacity) {
            return true;
        }
        // With WNOHANG, waitid also returns 0 when nothing has ended; the zeroed `si_pid` then
        // tells the two cases apart. WNOWAIT leaves the child to be reaped later by
        // exit_status_of.
        siginfo_t ended{};
        if (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            ended.si_pid == child) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

std::string read_to_end(int pipe_end) {
    std::string text;
    char chunk[4096];
    ssize_t got = 0;
    // An interrupted read appends nothing and is tried again. The loop ends at any other error, or
    // at end of file, which comes once every write end is closed.
    while ((got = ::read(pipe_end, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR)) {
        text.append(chunk, got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    return text;
}

}  // namespace

ProgramResult run_program(const std::filesystem::path& program,
                          const std::vector<std::string>& args,
                          const std::filesystem::path& working_directory,
                          const std::string& argv0) {
    return run_with_files(program, args, working_directory, argv0, false);
}

ProgramResult run_program_unprivileged(const std::filesystem::path& program,
                                       const std::vector<std::string>& args,
                                       const std::filesystem::path& working_directory) {
    return run_with_files(program, args, working_directory, "", true);
}

HeldResult run_program_held(const std::filesystem::path& program,
                            const std::vector<std::string>& args,
                            const std::filesystem::path& working_directory,
                            const std::function<void()>& meanwhile) {
    TempDir streams;
    HeldResult held;
    int ends[2];
    // With close-on-exec both original ends vanish when the program starts, while the copy that
    // dup2 makes as descriptor 1 does not inherit the flag and stays open.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return held;
    }
    // The smallest pipe the system gives, so that a few kilobytes fill it.
    ::fcntl(ends[1], F_SETPIPE_SZ, 4096);
    ChildStreams child_streams{{}, ends[1], streams.path() / "stderr", false};
    pid_t child = ::fork();
    if (child == 0) {
        exec_child(program, args, working_directory, "", child_streams);
    }
    ::close(ends[1]);
    // The parent's own write end is already closed here; left open, it would keep read_to_end from
    // ever seeing the end of the output.
    held.held = child > 0 && wait_until_full(ends[0], child);
    // The callback runs only while the child's output pipe is full; otherwise `held` stays false
    // and the run just finishes.
    if (held.held) {
        meanwhile();
    }
    // Draining the pipe lets a blocked child go on, so it must come before the wait for its exit,
    // which could otherwise last forever.
    held.result.out = read_to_end(ends[0]);
    ::close(ends[0]);
    held.result.status = exit_status_of(child);
    held.result.err = read_file(child_streams.err_file);
    return held;
}

TempDir::TempDir() {
    std::error_code no_temp;
    std::filesystem::path base = std::filesystem::temp_directory_path(no_temp);
    std::string pattern =
        ((no_temp ? std::filesystem::path("/tmp") : base) / "capsift-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, hence the writable string. On failure the path
    // stays empty, which the destructor checks.
    char* made = ::mkdtemp(pattern.data());
    path_ = made != nullptr ? std::filesystem::path(made) : std::filesystem::path();
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) {
        // Restores the owner's rights on the top directory in case a test took them away, since
        // removing its contents needs them. The error codes keep the destructor from throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
}

// A file that is missing or cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace capsift_test
