// SPDX-License-Identifier: MIT
// Tests of the launcher's polling rules: the decision of one pass for every combination that
// matters (the time-out tested before the parent, an unreadable process table that waits and
// counts, the last step past a time-out at the 32-bit limit), and the parent lookups on this
// process's own parent.
#include "launcher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

namespace {

struct PassCase {
    std::int64_t elapsed_ms;
    std::int32_t timeout_ms;
    ParentState parent;
    std::optional<WaitOutcome> expected;
};

constexpr std::optional<WaitOutcome> KEEP_WAITING = std::nullopt;

TEST(LauncherDecidePass, FollowsTheTimeOutThenTheParent) {
    const PassCase cases[] = {
        {0, 0, ParentState::alive, WaitOutcome::timed_out},
        {0, 0, ParentState::gone, WaitOutcome::timed_out},
        {0, -5, ParentState::gone, WaitOutcome::timed_out},
        {0, INT32_MIN, ParentState::unknown, WaitOutcome::timed_out},
        {0, 400, ParentState::gone, WaitOutcome::parent_ended},
        {0, 400, ParentState::alive, KEEP_WAITING},
        {200, 400, ParentState::alive, KEEP_WAITING},
        {200, 201, ParentState::alive, KEEP_WAITING},
        {400, 400, ParentState::alive, WaitOutcome::timed_out},
        {400, 400, ParentState::gone, WaitOutcome::timed_out},
        {0, 400, ParentState::unknown, KEEP_WAITING},
        {400, 400, ParentState::unknown, WaitOutcome::timed_out},
        {2147483600, INT32_MAX, ParentState::alive, KEEP_WAITING},
        {2147483800, INT32_MAX, ParentState::alive, WaitOutcome::timed_out},
    };
    for (const PassCase& c : cases) {
        EXPECT_EQ(decide_pass(c.elapsed_ms, c.timeout_ms, c.parent), c.expected)
            << "elapsed " << c.elapsed_ms << ", time-out " << c.timeout_ms << ", parent state "
            << static_cast<int>(c.parent);
    }
}

// The test runs in the session of the process that started it.
TEST(LauncherFindOwnParent, WatchesTheProcessThatStartedUs) {
    const OwnParent parent = find_own_parent();
    EXPECT_EQ(parent.at_start, ParentAtStart::watched);
    EXPECT_EQ(parent.id, static_cast<ProcessId>(getppid()));
}

TEST(LauncherParentState, AliveForTheOwnParentAndGoneForAnyOther) {
    EXPECT_EQ(parent_state(static_cast<ProcessId>(getppid())), ParentState::alive);
    EXPECT_EQ(parent_state(static_cast<ProcessId>(getpid())), ParentState::gone);
}

// A parent that had ended at start reads as gone in the first pass: with a time-out the program
// runs at once, with none the time-out still comes first.
TEST(LauncherWaitForParentExit, ParentEndedAtStartEndsTheWaitAtOnce) {
    const OwnParent ended{ParentAtStart::ended, static_cast<ProcessId>(getppid())};
    EXPECT_EQ(wait_for_parent_exit(ended, 400), WaitOutcome::parent_ended);
    EXPECT_EQ(wait_for_parent_exit(ended, 0), WaitOutcome::timed_out);
}

}  // namespace
