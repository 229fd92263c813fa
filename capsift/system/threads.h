// SPDX-License-Identifier: MIT
// The threads that capsift takes from the platform, and nothing more: the number of
// processors the process may run on, starting and joining a thread, and a lock with
// conditions to wait on. A parallel run starts its threads once, at its start, and
// joins them at its end; nothing here allocates after that. One implementation per
// platform is chosen when building (POSIX threads; Windows threads, slim reader-writer
// locks and condition variables), so that the Windows build needs no thread run time.
// The handles are kept in storage of their own, so that no platform header is needed.
#pragma once

#include <cstddef>

namespace capsift {

// The processors that this process may run on (its affinity where the platform has
// one); at least 1.
int usable_processors();

// Room for the platform's handle of each kind; the implementations check that theirs fit.
inline constexpr std::size_t THREAD_HANDLE_ROOM = 16;
inline constexpr std::size_t LOCK_ROOM = 64;
inline constexpr std::size_t CONDITION_ROOM = 64;

using ThreadBody = void (*)(void* argument);

// A started thread; the record must stay where it is until the thread is joined.
struct Thread {
    alignas(std::max_align_t) unsigned char handle[THREAD_HANDLE_ROOM];
    ThreadBody body = nullptr;
    void* argument = nullptr;
    bool started = false;
};

// Starts a thread that runs body(argument) on a stack of its own, whatever the stack
// limit of the process's first thread; 0 when it runs, 1 when it could not be started.
int start_thread(Thread& thread, ThreadBody body, void* argument);

// Waits until a started thread has returned; nothing for one that did not start.
void join_thread(Thread& thread);

struct Lock {
    alignas(std::max_align_t) unsigned char handle[LOCK_ROOM];
};

struct Condition {
    alignas(std::max_align_t) unsigned char handle[CONDITION_ROOM];
};

// Made before the threads that use them start, freed after they are joined.
void make_lock(Lock& lock);
void free_lock(Lock& lock);
void take_lock(Lock& lock);
void release_lock(Lock& lock);

void make_condition(Condition& condition);
void free_condition(Condition& condition);
// Releases the lock, which the caller holds, waits until the condition is signalled
// (or spuriously), and takes the lock again: the caller tests what it waits for in a loop.
void wait_for(Condition& condition, Lock& lock);
void signal_one(Condition& condition);
void signal_all(Condition& condition);

}  // namespace capsift
