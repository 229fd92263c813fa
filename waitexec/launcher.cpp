// SPDX-License-Identifier: MIT
// Polling for the end of waitexec's parent. The time-out counts only the 200 ms waits, not the time
// spent reading the process table, and it is tested at the start of every pass, before the parent
// is looked for. The elapsed time is held in 64 bits so that the last step past a time-out near the
// 32-bit limit cannot overflow. A pass that cannot read the process table learns nothing about the
// parent: it waits and counts like a pass that saw the parent alive, so a process table that stays
// unreadable ends in a time-out rather than in an endless busy loop.
#include "launcher.h"

std::optional<WaitOutcome> decide_pass(std::int64_t elapsed_ms, std::int32_t timeout_ms,
                                       ParentState parent) {
    if (elapsed_ms >= timeout_ms) {
        return WaitOutcome::timed_out;
    }
    if (parent == ParentState::gone) {
        return WaitOutcome::parent_ended;
    }
    return std::nullopt;
}

OwnParent find_own_parent() {
    OwnParent own{false, 0};
    ProcessSnapshot* snapshot = nullptr;
    if (take_process_snapshot(&snapshot) != 0) {
        return own;
    }
    const ProcessId own_id = own_process_id();
    ProcessEntry entry{};
    for (bool listed = first_process_entry(snapshot, &entry); listed;
         listed = next_process_entry(snapshot, &entry)) {
        if (entry.id == own_id) {
            own = {true, entry.parent_id};
        }
    }
    release_process_snapshot(snapshot);
    return own;
}

ParentState parent_state(ProcessId parent_id) {
    ProcessSnapshot* snapshot = nullptr;
    if (take_process_snapshot(&snapshot) != 0) {
        return ParentState::unknown;
    }
    ProcessEntry entry{};
    ParentState state = ParentState::unknown;
    if (first_process_entry(snapshot, &entry)) {
        state = ParentState::gone;
        do {
            if (entry.id == parent_id) {
                state = ParentState::alive;
                break;
            }
        } while (next_process_entry(snapshot, &entry));
    }
    release_process_snapshot(snapshot);
    return state;
}

WaitOutcome wait_for_parent_exit(ProcessId parent_id, std::int32_t timeout_ms) {
    for (std::int64_t elapsed_ms = 0;; elapsed_ms += POLL_INTERVAL_MS) {
        const std::optional<WaitOutcome> outcome =
            decide_pass(elapsed_ms, timeout_ms, parent_state(parent_id));
        if (outcome) {
            return *outcome;
        }
        sleep_milliseconds(POLL_INTERVAL_MS);
    }
}
