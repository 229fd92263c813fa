// SPDX-License-Identifier: MIT
// Process control for the waitexec tests. Children are forked from the single-threaded test
// process and only use plain system calls before they exec or end. waitexec's standard output goes
// to "stdout.txt" in its working directory. The intermediate parent reports waitexec's process id
// (and, when it outlives it, waitexec's wait status) to the test through a pipe, and ends when the
// test closes the control pipe.
#include "controlled_processes.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

namespace {

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void make_pipe(int fds[2]) {
    if (pipe2(fds, O_CLOEXEC) != 0) {
        fail("pipe2");
    }
}

void read_exactly(int fd, void* data, std::size_t size) {
    if (read(fd, data, size) != static_cast<ssize_t>(size)) {
        fail("reading from the intermediate parent");
    }
}

void wait_for_eof(int fd) {
    char byte;
    while (read(fd, &byte, 1) > 0) {
    }
}

std::int64_t realtime_ns() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int exit_status_of(int wait_status) {
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

int reap_process(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            fail("waitpid");
        }
    }
    return status;
}

void wait_ended_unreaped(pid_t pid) {
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0) {
        if (errno != EINTR) {
            fail("waitid");
        }
    }
}

bool hide_proc_in_own_namespace() {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
}

// Forks waitexec with its working directory and standard output set; the argument vector is built
// before the fork so the child only makes system calls.
pid_t start_waitexec(const std::filesystem::path& work_dir, const std::vector<std::string>& args,
                     bool hide_proc) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(WAITEXEC_BINARY));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const std::string dir = work_dir.string();
    const std::string out = (work_dir / "stdout.txt").string();

    const pid_t pid = fork();
    if (pid < 0) {
        fail("fork");
    }
    if (pid == 0) {
        if (hide_proc && !hide_proc_in_own_namespace()) {
            _exit(HIDE_PROC_UNAVAILABLE);
        }
        const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (chdir(dir.c_str()) != 0 || out_fd < 0 || dup2(out_fd, STDOUT_FILENO) < 0) {
            _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether the process is blocked in a sleep call, which waitexec only makes between its passes.
bool in_sleep_call(pid_t pid) {
    std::ifstream syscall_file("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    return static_cast<bool>(syscall_file >> number) &&
           (number == SYS_clock_nanosleep || number == SYS_nanosleep);
}

bool wait_until_sleeping(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (in_sleep_call(pid)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void become_subreaper() {
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        fail("prctl(PR_SET_CHILD_SUBREAPER)");
    }
}

[[noreturn]] void act_as_parent(const std::filesystem::path& work_dir,
                                const std::vector<std::string>& args, ParentPlan plan,
                                int control_fd, int report_fd) {
    const pid_t waitexec = start_waitexec(work_dir, args, false);
    if (write(report_fd, &waitexec, sizeof waitexec) != sizeof waitexec) {
        _exit(1);
    }
    if (plan == ParentPlan::outlives) {
        int status = 0;
        while (waitpid(waitexec, &status, 0) < 0 && errno == EINTR) {
        }
        if (write(report_fd, &status, sizeof status) != sizeof status) {
            _exit(1);
        }
    }
    if (plan != ParentPlan::ends_at_once) {
        wait_for_eof(control_fd);
    }
    _exit(0);
}

}  // namespace

ScratchDir::ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "waitexec-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        fail("mkdtemp");
    }
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

HeldChild::HeldChild() {
    int fds[2];
    make_pipe(fds);
    pid_ = fork();
    if (pid_ < 0) {
        fail("fork");
    }
    if (pid_ == 0) {
        close(fds[1]);
        wait_for_eof(fds[0]);
        _exit(0);
    }
    close(fds[0]);
    release_fd_ = fds[1];
}

HeldChild::~HeldChild() {
    if (release_fd_ >= 0) {
        close(release_fd_);
    }
    if (pid_ > 0) {
        waitpid(pid_, nullptr, 0);
    }
}

void HeldChild::end_unreaped() {
    close(release_fd_);
    release_fd_ = -1;
    wait_ended_unreaped(pid_);
}

void HeldChild::reap() {
    if (release_fd_ >= 0) {
        end_unreaped();
    }
    reap_process(pid_);
    pid_ = -1;
}

LaunchResult run_waitexec(const std::filesystem::path& work_dir,
                          const std::vector<std::string>& args, bool hide_proc) {
    LaunchResult result;
    result.exit_status = exit_status_of(reap_process(start_waitexec(work_dir, args, hide_proc)));
    result.output = read_file(work_dir / "stdout.txt");
    return result;
}

LaunchResult run_waitexec_under_parent(const std::filesystem::path& work_dir,
                                       const std::vector<std::string>& args, ParentRun run) {
    become_subreaper();
    int control[2];
    int report[2];
    make_pipe(control);
    make_pipe(report);
    const pid_t parent = fork();
    if (parent < 0) {
        fail("fork");
    }
    if (parent == 0) {
        close(control[1]);
        close(report[0]);
        act_as_parent(work_dir, args, run.plan, control[0], report[1]);
    }
    close(control[0]);
    close(report[1]);
    pid_t waitexec = -1;
    read_exactly(report[0], &waitexec, sizeof waitexec);

    LaunchResult result;
    int waitexec_status = 0;
    if (run.plan == ParentPlan::outlives) {
        read_exactly(report[0], &waitexec_status, sizeof waitexec_status);
    }
    if (run.plan == ParentPlan::ends_when_told) {
        result.parent_ended_while_waiting = wait_until_sleeping(waitexec);
    }
    close(control[1]);
    close(report[0]);
    wait_ended_unreaped(parent);
    result.parent_end_ns = realtime_ns();
    if (!run.leave_parent_unreaped) {
        reap_process(parent);
    }
    if (run.plan != ParentPlan::outlives) {
        waitexec_status = reap_process(waitexec);
    }
    if (run.leave_parent_unreaped) {
        reap_process(parent);
    }
    result.exit_status = exit_status_of(waitexec_status);
    result.output = read_file(work_dir / "stdout.txt");
    return result;
}

void write_recording_program(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n"
                           "started=$(date +%s%N)\n"
                           "sleep 0.1\n"
                           "echo \"$started\" >> runs.txt\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec);
}

std::vector<std::int64_t> recorded_runs(const std::filesystem::path& work_dir) {
    std::ifstream in(work_dir / "runs.txt");
    std::vector<std::int64_t> runs;
    for (std::int64_t started = 0; in >> started;) {
        runs.push_back(started);
    }
    return runs;
}
