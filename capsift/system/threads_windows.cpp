// SPDX-License-Identifier: MIT
// The threads on Windows: CreateThread with a stack size of our own, slim reader-writer
// locks taken exclusively and condition variables (both need no freeing), and the
// processors of the process's affinity mask. Only KERNEL32 is called, so that the
// build keeps the compiler's win32 thread model and links no thread run time.
#include <windows.h>

#include <bit>
#include <new>

#include "system/threads.h"

namespace capsift {

namespace {

constexpr SIZE_T kStackBytes = 1 << 20;

static_assert(sizeof(HANDLE) <= THREAD_HANDLE_ROOM);
static_assert(sizeof(SRWLOCK) <= LOCK_ROOM);
static_assert(sizeof(CONDITION_VARIABLE) <= CONDITION_ROOM);

HANDLE& handle_of(Thread& thread) {
    return *std::launder(reinterpret_cast<HANDLE*>(thread.handle));
}

SRWLOCK& srw_of(Lock& lock) {
    return *std::launder(reinterpret_cast<SRWLOCK*>(lock.handle));
}

CONDITION_VARIABLE& variable_of(Condition& condition) {
    return *std::launder(reinterpret_cast<CONDITION_VARIABLE*>(condition.handle));
}

// What the new thread runs: the body that the Thread record names.
DWORD WINAPI run_body(LPVOID thread) {
    const Thread* what = static_cast<const Thread*>(thread);
    what->body(what->argument);
    return 0;
}

}  // namespace

int usable_processors() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        return std::popcount(static_cast<unsigned long long>(process));
    }
    return 1;
}

int start_thread(Thread& thread, ThreadBody body, void* argument) {
    thread.started = false;
    thread.body = body;
    thread.argument = argument;
    HANDLE handle = CreateThread(nullptr, kStackBytes, run_body, &thread,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == nullptr) {
        return 1;
    }
    new (thread.handle) HANDLE(handle);
    thread.started = true;
    return 0;
}

void join_thread(Thread& thread) {
    if (thread.started) {
        WaitForSingleObject(handle_of(thread), INFINITE);
        CloseHandle(handle_of(thread));
        thread.started = false;
    }
}

void make_lock(Lock& lock) {
    InitializeSRWLock(new (lock.handle) SRWLOCK);
}

void free_lock(Lock&) {}

void take_lock(Lock& lock) {
    AcquireSRWLockExclusive(&srw_of(lock));
}

void release_lock(Lock& lock) {
    ReleaseSRWLockExclusive(&srw_of(lock));
}

void make_condition(Condition& condition) {
    InitializeConditionVariable(new (condition.handle) CONDITION_VARIABLE);
}

void free_condition(Condition&) {}

void wait_for(Condition& condition, Lock& lock) {
    SleepConditionVariableSRW(&variable_of(condition), &srw_of(lock), INFINITE, 0);
}

void signal_one(Condition& condition) {
    WakeConditionVariable(&variable_of(condition));
}

void signal_all(Condition& condition) {
    WakeAllConditionVariable(&variable_of(condition));
}

}  // namespace capsift
