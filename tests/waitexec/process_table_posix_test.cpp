// SPDX-License-Identifier: MIT
// Tests of the POSIX process table on real processes: the own entry and its parent, a walk that
// restarts at the first entry, a live child listed under us and a zombie child left out; the
// decimal conversion of the time-out; and a program that cannot be started.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

#include "controlled_processes.h"
#include "process_table.h"

namespace {

// The parent id listed for id in a fresh snapshot, walked to its end; no value when not listed.
std::optional<ProcessId> listed_parent_of(ProcessId id) {
    ProcessSnapshot* snapshot = nullptr;
    EXPECT_EQ(take_process_snapshot(&snapshot), 0);
    if (snapshot == nullptr) {
        return std::nullopt;
    }
    std::optional<ProcessId> parent;
    int walks_that_found_it = 0;
    for (int walk = 0; walk < 2; ++walk) {
        ProcessEntry entry{};
        for (bool listed = first_process_entry(snapshot, &entry); listed;
             listed = next_process_entry(snapshot, &entry)) {
            if (entry.id == id) {
                parent = entry.parent_id;
                ++walks_that_found_it;
            }
        }
    }
    release_process_snapshot(snapshot);
    EXPECT_NE(walks_that_found_it, 1) << "a second walk from the first entry must see the same";
    return parent;
}

TEST(PosixProcessTable, ListsTheOwnProcessWithItsParent) {
    EXPECT_EQ(own_process_id(), static_cast<ProcessId>(getpid()));
    EXPECT_EQ(listed_parent_of(own_process_id()), static_cast<ProcessId>(getppid()));
}

TEST(PosixProcessTable, ListsALiveChildAndLeavesOutAZombie) {
    HeldChild child;
    const ProcessId id = static_cast<ProcessId>(child.pid());
    EXPECT_EQ(listed_parent_of(id), own_process_id());
    child.end_unreaped();
    EXPECT_EQ(listed_parent_of(id), std::nullopt);
}

TEST(PosixDecimalToInt32, ReadsLeadingDecimalAndClampsToTheRange) {
    const struct {
        const char* text;
        std::int32_t expected;
    } cases[] = {
        {"800", 800},
        {"  42", 42},
        {"\t+7", 7},
        {"-5", -5},
        {"12ms", 12},
        {"0x10", 0},
        {"not a number", 0},
        {"", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"99999999999999999999999", INT32_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decimal_to_int32(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(PosixRunProgram, ReportsAProgramThatCannotBeStarted) {
    ScratchDir scratch;
    EXPECT_NE(run_program((scratch.path() / "missing").c_str()), 0);
}

}  // namespace
