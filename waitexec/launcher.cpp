// SPDX-License-Identifier: MIT
// Polling for the end of waitexec's parent. The time-out counts only the 200 ms waits, not the time
// spent looking at the parent, and it is tested at the start of every pass, before the parent is
// looked at. The elapsed time is held in 64 bits so that the last step past a time-out near the
// 32-bit limit cannot overflow. A pass that cannot tell the parent's state learns nothing: it waits
// and counts like a pass that saw the parent alive, so a process table that stays unreadable ends
// in a time-out rather than in an endless busy loop.
#include "launcher.h"

namespace {

ParentState watched_state(const OwnParent& parent) {
    return parent.at_start == ParentAtStart::ended ? ParentState::gone : parent_state(parent.id);
}

}  // namespace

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

WaitOutcome wait_for_parent_exit(const OwnParent& parent, std::int32_t timeout_ms) {
    for (std::int64_t elapsed_ms = 0;; elapsed_ms += POLL_INTERVAL_MS) {
        const std::optional<WaitOutcome> outcome =
            decide_pass(elapsed_ms, timeout_ms, watched_state(parent));
        if (outcome) {
            return *outcome;
        }
        sleep_milliseconds(POLL_INTERVAL_MS);
    }
}
