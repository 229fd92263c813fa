// SPDX-License-Identifier: MIT
// The process-table layer of waitexec: the few operating-system services the launcher needs, behind
// one interface with a POSIX and a Windows implementation. Windows reads its parent from the
// process list and watches the list for the parent's id; POSIX systems ask for the own parent id,
// which changes exactly when the whole parent process has ended, and read no process list at all.
// Arguments arrive in the platform's own character type (wide on Windows), so the program path is
// handed on unchanged.
#pragma once

#include <cstdint>

#ifdef _WIN32
using ArgChar = wchar_t;
#else
using ArgChar = char;
#endif

using ProcessId = std::uint32_t;

// What waitexec learns of its parent when it starts.
enum class ParentAtStart {
    watched,  // the parent's id is known and is watched from now on
    ended,    // the parent had ended before waitexec looked, and another process adopted it
    unseen,   // there is no parent to see: the own process is not in the process list, or its
              // parent lies outside its process-id namespace
};

struct OwnParent {
    ParentAtStart at_start;
    ProcessId id;  // the parent watched, when at_start is watched
};

enum class ParentState {
    alive,    // the watched parent still runs
    gone,     // it has ended, a zombie parent included
    unknown,  // this look could not tell (Windows: no process list, or an empty one)
};

OwnParent find_own_parent();
// The state of the parent that find_own_parent reported as watched.
ParentState parent_state(ProcessId parent_id);

void sleep_milliseconds(std::int32_t milliseconds);

// Leading blanks and a sign are allowed, the digits end at the first other character, text that is
// not a number gives 0 and values beyond the 32-bit range are clamped to it.
std::int32_t decimal_to_int32(const ArgChar* text);

// Keeps a standard output or error whose reader has gone from ending waitexec by a signal: writing
// to it just fails, and waitexec ends with its own status. The program run later gets the signal
// handling that waitexec started with.
void keep_running_on_broken_pipe();

// Why the platform could not run a path exactly as given.
enum class PathRefusal {
    none,          // it can
    double_quote,  // would end the quoting of the command early
    percent_sign,  // the command interpreter would expand %NAME% inside the quotes
};

PathRefusal program_path_refusal(const ArgChar* path);
// Runs the program at path, with no arguments, and waits for it to end. Returns 0 when it was
// started, a positive code (after printing the reason) when it could not be.
int run_program(const ArgChar* path);
