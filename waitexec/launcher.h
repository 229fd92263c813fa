// SPDX-License-Identifier: MIT
// The waiting logic of waitexec, shared by every platform: take the parent at start, then look at
// it every 200 ms until it has gone or the time-out is used up.
#pragma once

#include <cstdint>
#include <optional>

#include "process_table.h"

constexpr std::int32_t POLL_INTERVAL_MS = 200;

enum class WaitOutcome { parent_ended, timed_out };

// The decision of one polling pass; no value means wait one more interval. The time-out is tested
// before the parent, so a time-out of 0 or less always ends in a time-out.
std::optional<WaitOutcome> decide_pass(std::int64_t elapsed_ms, std::int32_t timeout_ms,
                                       ParentState parent);

// A parent that had ended before waitexec started reads as gone in every pass.
WaitOutcome wait_for_parent_exit(const OwnParent& parent, std::int32_t timeout_ms);
