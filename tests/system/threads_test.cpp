// SPDX-License-Identifier: MIT
// Tests of the platform's threads: a started thread runs its body with its argument and
// is finished when joined; threads that pass a turn around under the lock, each waiting
// on the condition for its own, take their turns in order and never two at once. Run
// under ThreadSanitizer too.
#include "system/threads.h"

#include <gtest/gtest.h>

#include <vector>

namespace capsift {
namespace {

TEST(Threads, AProcessMayUseAtLeastOneProcessor) {
    EXPECT_GE(usable_processors(), 1);
}

void set_flag(void* flag) {
    *static_cast<int*>(flag) = 42;
}

TEST(Threads, AJoinedThreadHasRunItsBodyWithItsArgument) {
    int flag = 0;
    Thread thread;
    ASSERT_EQ(start_thread(thread, set_flag, &flag), 0);
    EXPECT_TRUE(thread.started);
    join_thread(thread);
    EXPECT_FALSE(thread.started);
    EXPECT_EQ(flag, 42);
    join_thread(thread);  // a second join does nothing
}

constexpr int kThreads = 8;
constexpr int kRounds = 200;

struct TurnTable {
    Lock lock;
    Condition changed;
    int turn = 0;     // whose turn it is, counted over all rounds
    int holders = 0;  // threads between taking and passing the turn
    bool overlap = false;
    std::vector<int> order;
};

struct Player {
    TurnTable* table;
    int id;
};

void take_turns(void* argument) {
    Player& player = *static_cast<Player*>(argument);
    TurnTable& table = *player.table;
    for (int round = 0; round < kRounds; ++round) {
        take_lock(table.lock);
        while (table.turn % kThreads != player.id) {
            wait_for(table.changed, table.lock);
        }
        table.overlap = table.overlap || ++table.holders != 1;
        table.order.push_back(player.id);
        --table.holders;
        ++table.turn;
        signal_all(table.changed);
        release_lock(table.lock);
    }
}

TEST(Threads, TurnsPassedUnderTheLockAreTakenInOrder) {
    TurnTable table;
    table.order.reserve(kThreads * kRounds);
    make_lock(table.lock);
    make_condition(table.changed);
    Player players[kThreads];
    Thread threads[kThreads];
    for (int t = 0; t < kThreads; ++t) {
        players[t] = {&table, t};
        ASSERT_EQ(start_thread(threads[t], take_turns, &players[t]), 0);
    }
    for (Thread& thread : threads) {
        join_thread(thread);
    }
    free_condition(table.changed);
    free_lock(table.lock);
    ASSERT_EQ(table.order.size(), static_cast<size_t>(kThreads * kRounds));
    for (size_t i = 0; i < table.order.size(); ++i) {
        ASSERT_EQ(table.order[i], static_cast<int>(i % kThreads)) << "at turn " << i;
    }
    EXPECT_FALSE(table.overlap);
}

}  // namespace
}  // namespace capsift
