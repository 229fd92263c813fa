// SPDX-License-Identifier: MIT
// Processes whose lifetime a test controls, for testing the real waitexec binary: runs of it as a
// direct child of the test, as the first process of a new process-id namespace, under an
// intermediate parent that ends as a plan says, and under a shell script. The test process becomes
// a child subreaper, and every parent runs in a session of its own, so a waitexec whose parent has
// ended is adopted by the test, in another session, as it would be by init, and can still be
// waited for.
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

enum class ParentPlan {
    ends_before_start,       // ends first: waitexec is started only once it has been adopted
    ends_after_delay,        // ends delay_ms after starting waitexec (0: at once)
    ends_when_told,          // ends once waitexec is waiting in its polling sleep
    main_thread_ends_first,  // its main thread ends at once, a second thread 2 s later
    outlives,                // waits for waitexec itself and only then ends
};

struct ParentRun {
    ParentPlan plan;
    int delay_ms = 0;                    // ends_after_delay
    bool leave_parent_unreaped = false;  // the ended parent stays a zombie while waitexec watches
    // The parent mounts /proc with hidepid=2 in a mount namespace of its own, and waitexec runs
    // as another user there, so that it cannot see its parent in /proc.
    bool hide_parent_in_proc = false;
    bool stdout_without_reader = false;  // waitexec's standard output: a pipe nobody reads
};

struct LaunchResult {
    int exit_status = -1;                     // -1 when waitexec did not exit normally
    std::string output;                       // its standard output, byte for byte
    std::int64_t parent_ending_ns = 0;        // realtime clock just before the parent ended
    bool parent_ended_while_waiting = false;  // ends_when_told: waitexec was seen sleeping first
    bool setup_unavailable = false;           // the namespace the run needs could not be made
};

// Runs waitexec in work_dir as a direct child of the test.
LaunchResult run_waitexec(const std::filesystem::path& work_dir,
                          const std::vector<std::string>& args, bool stdout_without_reader = false);

// Runs waitexec in work_dir as the first process of a new process-id namespace, whose parent lies
// outside of it.
LaunchResult run_waitexec_as_namespace_init(const std::filesystem::path& work_dir,
                                            const std::vector<std::string>& args);

// An intermediate parent that has started waitexec in work_dir and follows its plan.
class ParentOfWaitexec {
  public:
    ParentOfWaitexec(const std::filesystem::path& work_dir, const std::vector<std::string>& args,
                     const ParentRun& run);
    ParentOfWaitexec(const ParentOfWaitexec&) = delete;
    ParentOfWaitexec& operator=(const ParentOfWaitexec&) = delete;
    // Lets the plan finish and waits for the parent and for waitexec.
    LaunchResult finish();

  private:
    std::filesystem::path work_dir_;
    ParentRun run_;
    pid_t parent_ = -1;
    pid_t waitexec_ = -1;
    int control_fd_ = -1;
    int report_fd_ = -1;
};

LaunchResult run_waitexec_under_parent(const std::filesystem::path& work_dir,
                                       const std::vector<std::string>& args, const ParentRun& run);

// Runs the shell script in work_dir, in a session of its own, with the directory of the waitexec
// binary first on PATH; returns, once the script and then the waitexec it left behind have ended,
// waitexec's exit status and the script's standard output.
LaunchResult run_script_leaving_waitexec(const std::filesystem::path& work_dir,
                                         const std::string& script);

// An executable shell script that, run with its working directory as the current one, appends to
// "runs.txt" there the realtime clock in nanoseconds at its start, after a short pause that shows
// whether the launcher waited for it, followed by the set of signals it ignores ("SigIgn:" of
// /proc) as a hexadecimal mask. Anyone may run it.
void write_recording_program(const std::filesystem::path& path);

struct RecordedRun {
    std::int64_t started_ns;
    std::uint64_t ignored_signals;  // bit n-1 for signal n
};

// The runs the recording program wrote, in order; empty when it never ran.
std::vector<RecordedRun> recorded_runs(const std::filesystem::path& work_dir);
