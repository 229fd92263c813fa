// SPDX-License-Identifier: MIT
// The waiting logic of waitexec, shared by every platform: find the parent in the first process
// snapshot, then poll the process table every 200 ms until the parent has gone or the time-out is
// used up.
#pragma once

#include <cstdint>
#include <optional>

#include "process_table.h"

constexpr std::int32_t POLL_INTERVAL_MS = 200;

enum class ParentState {
    alive,    // listed in the snapshot
    gone,     // the snapshot lists processes, but not the parent
    unknown,  // no snapshot, or one that lists nothing
};

enum class WaitOutcome { parent_ended, timed_out };

struct OwnParent {
    bool known;    // whether the own process was listed
    ProcessId id;  // its parent, when known
};

// The decision of one polling pass; no value means wait one more interval. The time-out is tested
// before the parent, so a time-out of 0 or less always ends in a time-out.
std::optional<WaitOutcome> decide_pass(std::int64_t elapsed_ms, std::int32_t timeout_ms,
                                       ParentState parent);

// Walks the whole first snapshot for the own process's entry.
OwnParent find_own_parent();

ParentState parent_state(ProcessId parent_id);

WaitOutcome wait_for_parent_exit(ProcessId parent_id, std::int32_t timeout_ms);
