// SPDX-License-Identifier: MIT
// The threads on POSIX systems: pthreads with a stack size of our own (a thread's default
// stack follows the stack limit, which a user may have set low), mutexes and condition
// variables, and the processors of the process's affinity where Linux tells them.
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <new>

#include "system/threads.h"

namespace capsift {

namespace {

// What a worker needs, with room to spare: the record and the buffers are not on it.
constexpr std::size_t kStackBytes = 1 << 20;

static_assert(sizeof(pthread_t) <= THREAD_HANDLE_ROOM);
static_assert(sizeof(pthread_mutex_t) <= LOCK_ROOM);
static_assert(sizeof(pthread_cond_t) <= CONDITION_ROOM);

pthread_t& thread_of(Thread& thread) {
    return *std::launder(reinterpret_cast<pthread_t*>(thread.handle));
}

pthread_mutex_t& mutex_of(Lock& lock) {
    return *std::launder(reinterpret_cast<pthread_mutex_t*>(lock.handle));
}

pthread_cond_t& cond_of(Condition& condition) {
    return *std::launder(reinterpret_cast<pthread_cond_t*>(condition.handle));
}

// What the new thread runs: the body that the Thread record names.
void* run_body(void* thread) {
    const Thread* what = static_cast<const Thread*>(thread);
    what->body(what->argument);
    return nullptr;
}

}  // namespace

int usable_processors() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return CPU_COUNT(&set);
    }
#endif
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

int start_thread(Thread& thread, ThreadBody body, void* argument) {
    thread.started = false;
    thread.body = body;
    thread.argument = argument;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return 1;
    }
    bool started =
        pthread_attr_setstacksize(&attributes, kStackBytes) == 0 &&
        pthread_create(new (thread.handle) pthread_t, &attributes, run_body, &thread) == 0;
    pthread_attr_destroy(&attributes);
    thread.started = started;
    return started ? 0 : 1;
}

void join_thread(Thread& thread) {
    if (thread.started) {
        pthread_join(thread_of(thread), nullptr);
        thread.started = false;
    }
}

void make_lock(Lock& lock) {
    pthread_mutex_init(new (lock.handle) pthread_mutex_t, nullptr);
}

void free_lock(Lock& lock) {
    pthread_mutex_destroy(&mutex_of(lock));
}

void take_lock(Lock& lock) {
    pthread_mutex_lock(&mutex_of(lock));
}

void release_lock(Lock& lock) {
    pthread_mutex_unlock(&mutex_of(lock));
}

void make_condition(Condition& condition) {
    pthread_cond_init(new (condition.handle) pthread_cond_t, nullptr);
}

void free_condition(Condition& condition) {
    pthread_cond_destroy(&cond_of(condition));
}

void wait_for(Condition& condition, Lock& lock) {
    pthread_cond_wait(&cond_of(condition), &mutex_of(lock));
}

void signal_one(Condition& condition) {
    pthread_cond_signal(&cond_of(condition));
}

void signal_all(Condition& condition) {
    pthread_cond_broadcast(&cond_of(condition));
}

}  // namespace capsift
