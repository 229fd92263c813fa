// SPDX-License-Identifier: MIT
// Tests of the launcher's polling rules: the decision of one pass for every combination that
// matters (the time-out tested before the parent, an unreadable process table that waits and
// counts, the last step past a time-out at the 32-bit limit), and the parent lookups on the real
// process table.
#include "launcher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

#include "controlled_processes.h"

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

TEST(LauncherFindOwnParent, NamesTheProcessThatStartedUs) {
    const OwnParent parent = find_own_parent();
    ASSERT_TRUE(parent.known);
    EXPECT_EQ(parent.id, static_cast<ProcessId>(getppid()));
}

TEST(LauncherParentState, AliveWhileListedAndGoneOnceEnded) {
    HeldChild child;
    const ProcessId id = static_cast<ProcessId>(child.pid());
    EXPECT_EQ(parent_state(id), ParentState::alive);
    child.end_unreaped();
    EXPECT_EQ(parent_state(id), ParentState::gone);
    child.reap();
    EXPECT_EQ(parent_state(id), ParentState::gone);
}

}  // namespace
