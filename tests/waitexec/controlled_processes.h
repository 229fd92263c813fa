// SPDX-License-Identifier: MIT
// Processes whose lifetime a test controls, for testing waitexec on the real process table: a held
// child that ends when told, and runs of the real waitexec binary, either as a direct child of the
// test or under an intermediate parent process. The test process becomes a child subreaper, so a
// waitexec whose parent has ended is handed to it and can still be waited for.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A unique scratch directory, removed with everything in it at the end of the test.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A child process that blocks until it is told to end.
class HeldChild {
  public:
    HeldChild();
    ~HeldChild();
    HeldChild(const HeldChild&) = delete;
    HeldChild& operator=(const HeldChild&) = delete;
    pid_t pid() const { return pid_; }
    // Tells the child to end and waits until it has, leaving it unreaped (a zombie).
    void end_unreaped();
    void reap();

  private:
    pid_t pid_ = -1;
    int release_fd_ = -1;
};

enum class ParentPlan {
    ends_at_once,    // the parent ends right after starting waitexec
    ends_when_told,  // the parent ends once waitexec is waiting in its polling sleep
    outlives,        // the parent waits for waitexec itself and only then ends
};

struct ParentRun {
    ParentPlan plan;
    bool leave_parent_unreaped;  // the ended parent stays a zombie while waitexec watches
};

struct LaunchResult {
    int exit_status = -1;                     // -1 when waitexec did not exit normally
    std::string output;                       // its standard output, byte for byte
    std::int64_t parent_end_ns = 0;           // realtime clock when the parent was seen ended
    bool parent_ended_while_waiting = false;  // ends_when_told: waitexec was seen sleeping first
};

// The exit status of a run with hide_proc whose mount namespace could not be set up.
constexpr int HIDE_PROC_UNAVAILABLE = 77;

// Runs waitexec in work_dir as a direct child of the test. With hide_proc, it runs in a mount
// namespace of its own where an empty file system covers /proc.
LaunchResult run_waitexec(const std::filesystem::path& work_dir,
                          const std::vector<std::string>& args, bool hide_proc = false);

// Runs waitexec in work_dir as the child of an intermediate parent that follows run.
LaunchResult run_waitexec_under_parent(const std::filesystem::path& work_dir,
                                       const std::vector<std::string>& args, ParentRun run);

// An executable shell script that, run with its working directory as the current one, appends to
// "runs.txt" there the realtime clock in nanoseconds at its start, after a short pause that shows
// whether the launcher waited for it.
void write_recording_program(const std::filesystem::path& path);

// The start times the recording program wrote, one per run; empty when it never ran.
std::vector<std::int64_t> recorded_runs(const std::filesystem::path& work_dir);
