// SPDX-License-Identifier: MIT
// The process-table layer of waitexec: the few operating-system services the launcher needs, behind
// one interface with a POSIX and a Windows implementation. A snapshot lists (process id, parent id)
// entries that are walked with first and next; processes that have ended, including those whose
// exit status nobody has collected yet, are not listed. Arguments arrive in the platform's own
// character type (wide on Windows), so the program path is handed on unchanged.
#pragma once

#include <cstdint>

#ifdef _WIN32
using ArgChar = wchar_t;
#else
using ArgChar = char;
#endif

using ProcessId = std::uint32_t;

struct ProcessEntry {
    ProcessId id;         // the listed process
    ProcessId parent_id;  // the process that started it
};

// Platform-defined; only ever handled through the functions below.
struct ProcessSnapshot;

ProcessId own_process_id();

// Returns 0 and sets *snapshot, or a positive code when no snapshot could be taken.
int take_process_snapshot(ProcessSnapshot** snapshot);
// Restart the walk at the first entry; false when the snapshot lists nothing.
bool first_process_entry(ProcessSnapshot* snapshot, ProcessEntry* entry);
// The entry after the previous one; false at the end of the snapshot.
bool next_process_entry(ProcessSnapshot* snapshot, ProcessEntry* entry);
void release_process_snapshot(ProcessSnapshot* snapshot);

void sleep_milliseconds(std::int32_t milliseconds);

// Leading blanks and a sign are allowed, the digits end at the first other character, text that is
// not a number gives 0 and values beyond the 32-bit range are clamped to it.
std::int32_t decimal_to_int32(const ArgChar* text);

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
