// SPDX-License-Identifier: MIT
// Process control for the waitexec tests. Children are forked from the single-threaded test
// process, and the forked processes only make plain system calls until they exec or end: the
// argument vectors and file names are built before the fork. waitexec's standard output goes to
// "stdout.txt" in its working directory, or to a pipe whose reading end is closed. The
// intermediate parent reports to the test through a pipe: waitexec's process id (-1 when the
// parent could not set up what the run asks for), when it outlives waitexec its wait status, and
// the realtime clock just before it ends; it ends, when its plan says so, once the test closes the
// control pipe.
#include "controlled_processes.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The user and group that waitexec runs as when its parent is hidden from it.
constexpr uid_t OTHER_USER = 65534;
constexpr gid_t OTHER_GROUP = 65534;
constexpr int SETUP_UNAVAILABLE = 77;
constexpr std::chrono::seconds SECOND_THREAD_LIFETIME{2};

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void make_pipe(int fds[2]) {
    if (pipe2(fds, O_CLOEXEC) != 0) {
        fail("pipe2");
    }
}

pid_t fork_or_fail() {
    const pid_t pid = fork();
    if (pid < 0) {
        fail("fork");
    }
    return pid;
}

void read_exactly(int fd, void* data, std::size_t size) {
    if (read(fd, data, size) != static_cast<ssize_t>(size)) {
        fail("reading from the intermediate parent");
    }
}

template <typename T>
void report_or_exit(int fd, const T& value) {
    if (write(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) {
        _exit(1);
    }
}

void wait_for_eof(int fd) {
    char byte;
    while (read(fd, &byte, 1) > 0) {
    }
}

void pause_ms(int milliseconds) {
    timespec remaining{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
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

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void become_subreaper() {
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        fail("prctl(PR_SET_CHILD_SUBREAPER)");
    }
}

// Kernels before 5.8 share one /proc superblock per process-id namespace, so that mounting /proc
// with hidepid anywhere would hide the processes from the whole machine.
bool proc_mounts_have_own_options() {
    utsname system{};
    int major = 0;
    int minor = 0;
    return uname(&system) == 0 && std::sscanf(system.release, "%d.%d", &major, &minor) == 2 &&
           (major > 5 || (major == 5 && minor >= 8));
}

bool mount_proc_hiding_other_users() {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, "hidepid=2") == 0;
}

bool become_other_user() {
    return setgroups(0, nullptr) == 0 && setgid(OTHER_GROUP) == 0 && setuid(OTHER_USER) == 0;
}

// How the forked waitexec is set up before it execs.
struct WaitexecStart {
    bool stdout_without_reader = false;
    bool as_other_user = false;
    pid_t adopted_from = 0;  // when set, waitexec starts only once this parent has ended
};

// The argument vector and file names for one start of waitexec, made before the fork.
struct WaitexecCommand {
    std::vector<std::string> args;
    std::vector<char*> argv;
    std::string work_dir;
    std::string output;

    WaitexecCommand(const fs::path& dir, const std::vector<std::string>& arguments)
        : args(arguments), work_dir(dir.string()), output((dir / "stdout.txt").string()) {
        argv.push_back(const_cast<char*>(WAITEXEC_BINARY));
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
    }
};

int open_stdout(const WaitexecCommand& command, const WaitexecStart& start) {
    if (!start.stdout_without_reader) {
        return open(command.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    close(fds[0]);
    return fds[1];
}

// Forks waitexec with its working directory and standard output set.
pid_t start_waitexec(const WaitexecCommand& command, const WaitexecStart& start) {
    const pid_t pid = fork_or_fail();
    if (pid == 0) {
        while (start.adopted_from != 0 && getppid() == start.adopted_from) {
            pause_ms(1);
        }
        const int out_fd = open_stdout(command, start);
        if (chdir(command.work_dir.c_str()) != 0 || out_fd < 0 || dup2(out_fd, STDOUT_FILENO) < 0 ||
            (start.as_other_user && !become_other_user())) {
            _exit(126);
        }
        execv(command.argv[0], command.argv.data());
        _exit(127);
    }
    return pid;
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

// Keeps only the two given descriptors above standard error, so that the pipes of runs started
// before this one are not held open here.
void close_other_descriptors(int keep_a, int keep_b) {
    const unsigned low = static_cast<unsigned>(std::min(keep_a, keep_b));
    const unsigned high = static_cast<unsigned>(std::max(keep_a, keep_b));
    if (low > 3) {
        close_range(3, low - 1, 0);
    }
    if (high > low + 1) {
        close_range(low + 1, high - 1, 0);
    }
    close_range(high + 1, ~0U, 0);
}

[[noreturn]] void report_end_and_exit(int report_fd) {
    report_or_exit(report_fd, realtime_ns());
    _exit(0);
}

// Ends the main thread alone; the process ends with its second thread, which reports first.
[[noreturn]] void end_main_thread_first(int report_fd) {
    std::thread([report_fd] {
        std::this_thread::sleep_for(SECOND_THREAD_LIFETIME);
        report_end_and_exit(report_fd);
    }).detach();
    syscall(SYS_exit, 0);
    _exit(1);
}

[[noreturn]] void act_as_parent(const WaitexecCommand& command, const ParentRun& run,
                                int control_fd, int report_fd) {
    close_other_descriptors(control_fd, report_fd);
    if (setsid() < 0 || (run.hide_parent_in_proc && !mount_proc_hiding_other_users())) {
        report_or_exit(report_fd, pid_t{-1});
        _exit(0);
    }
    WaitexecStart start;
    start.stdout_without_reader = run.stdout_without_reader;
    start.as_other_user = run.hide_parent_in_proc;
    start.adopted_from = run.plan == ParentPlan::ends_before_start ? getpid() : 0;
    const pid_t waitexec = start_waitexec(command, start);
    report_or_exit(report_fd, waitexec);
    switch (run.plan) {
        case ParentPlan::ends_before_start:
            break;
        case ParentPlan::ends_after_delay:
            pause_ms(run.delay_ms);
            break;
        case ParentPlan::ends_when_told:
            wait_for_eof(control_fd);
            break;
        case ParentPlan::main_thread_ends_first:
            end_main_thread_first(report_fd);
        case ParentPlan::outlives: {
            int status = 0;
            while (waitpid(waitexec, &status, 0) < 0 && errno == EINTR) {
            }
            report_or_exit(report_fd, status);
            wait_for_eof(control_fd);
            break;
        }
    }
    report_end_and_exit(report_fd);
}

}  // namespace

ScratchDir::ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "waitexec-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        fail("mkdtemp");
    }
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

LaunchResult run_waitexec(const fs::path& work_dir, const std::vector<std::string>& args,
                          bool stdout_without_reader) {
    const WaitexecCommand command(work_dir, args);
    WaitexecStart start;
    start.stdout_without_reader = stdout_without_reader;
    LaunchResult result;
    result.exit_status = exit_status_of(reap_process(start_waitexec(command, start)));
    result.output = read_file(work_dir / "stdout.txt");
    return result;
}

LaunchResult run_waitexec_as_namespace_init(const fs::path& work_dir,
                                            const std::vector<std::string>& args) {
    const WaitexecCommand command(work_dir, args);
    const pid_t outside = fork_or_fail();
    if (outside == 0) {
        if (unshare(CLONE_NEWPID) != 0) {
            _exit(SETUP_UNAVAILABLE);
        }
        const int status = reap_process(start_waitexec(command, {}));
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
    }
    LaunchResult result;
    result.exit_status = exit_status_of(reap_process(outside));
    result.setup_unavailable = result.exit_status == SETUP_UNAVAILABLE;
    result.output = read_file(work_dir / "stdout.txt");
    return result;
}

ParentOfWaitexec::ParentOfWaitexec(const fs::path& work_dir, const std::vector<std::string>& args,
                                   const ParentRun& run)
    : work_dir_(work_dir), run_(run) {
    if (run.hide_parent_in_proc && !proc_mounts_have_own_options()) {
        return;
    }
    become_subreaper();
    const WaitexecCommand command(work_dir, args);
    int control[2];
    int report[2];
    make_pipe(control);
    make_pipe(report);
    parent_ = fork_or_fail();
    if (parent_ == 0) {
        close(control[1]);
        close(report[0]);
        act_as_parent(command, run, control[0], report[1]);
    }
    close(control[0]);
    close(report[1]);
    control_fd_ = control[1];
    report_fd_ = report[0];
    read_exactly(report_fd_, &waitexec_, sizeof waitexec_);
}

LaunchResult ParentOfWaitexec::finish() {
    LaunchResult result;
    if (waitexec_ < 0) {
        result.setup_unavailable = true;
        if (parent_ > 0) {
            reap_process(parent_);
        }
        return result;
    }
    int waitexec_status = 0;
    if (run_.plan == ParentPlan::outlives) {
        read_exactly(report_fd_, &waitexec_status, sizeof waitexec_status);
    }
    if (run_.plan == ParentPlan::ends_when_told) {
        result.parent_ended_while_waiting = wait_until_sleeping(waitexec_);
    }
    close(control_fd_);
    read_exactly(report_fd_, &result.parent_ending_ns, sizeof result.parent_ending_ns);
    close(report_fd_);
    wait_ended_unreaped(parent_);
    if (!run_.leave_parent_unreaped) {
        reap_process(parent_);
    }
    if (run_.plan != ParentPlan::outlives) {
        waitexec_status = reap_process(waitexec_);
    }
    if (run_.leave_parent_unreaped) {
        reap_process(parent_);
    }
    result.exit_status = exit_status_of(waitexec_status);
    result.output = read_file(work_dir_ / "stdout.txt");
    return result;
}

LaunchResult run_waitexec_under_parent(const fs::path& work_dir,
                                       const std::vector<std::string>& args, const ParentRun& run) {
    return ParentOfWaitexec(work_dir, args, run).finish();
}

LaunchResult run_script_leaving_waitexec(const fs::path& work_dir, const std::string& script) {
    const fs::path script_path = work_dir / "script.sh";
    std::ofstream(script_path) << script;
    const std::string dir = work_dir.string();
    const std::string output = (work_dir / "stdout.txt").string();
    const char* inherited_path = std::getenv("PATH");
    std::string path_variable = "PATH=" + fs::path(WAITEXEC_BINARY).parent_path().string() + ":" +
                                (inherited_path != nullptr ? inherited_path : "/usr/bin:/bin");
    char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("script.sh"), nullptr};
    char* const envp[] = {path_variable.data(), nullptr};

    become_subreaper();
    const pid_t shell = fork_or_fail();
    if (shell == 0) {
        const int out_fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (setsid() < 0 || chdir(dir.c_str()) != 0 || out_fd < 0 ||
            dup2(out_fd, STDOUT_FILENO) < 0) {
            _exit(126);
        }
        execve("/bin/sh", argv, envp);
        _exit(127);
    }
    reap_process(shell);
    // The shell has ended, so the waitexec it started in the background is now our child.
    int status = 0;
    LaunchResult result;
    while (waitpid(-1, &status, 0) < 0) {
        if (errno != EINTR) {
            fail("waiting for the waitexec that the script left");
        }
    }
    result.exit_status = exit_status_of(status);
    result.output = read_file(work_dir / "stdout.txt");
    return result;
}

void write_recording_program(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n"
                           "started=$(date +%s%N)\n"
                           "sleep 0.1\n"
                           "ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status)\n"
                           "echo \"$started $ignored\" >> runs.txt\n";
    using fs::perms;
    fs::permissions(path, perms::owner_all | perms::group_read | perms::group_exec |
                              perms::others_read | perms::others_exec);
}

std::vector<RecordedRun> recorded_runs(const fs::path& work_dir) {
    std::ifstream in(work_dir / "runs.txt");
    std::vector<RecordedRun> runs;
    for (RecordedRun run{}; in >> run.started_ns >> std::hex >> run.ignored_signals >> std::dec;) {
        runs.push_back(run);
    }
    return runs;
}
