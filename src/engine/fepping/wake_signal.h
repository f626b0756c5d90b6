// Wake-ups for the fepping road's waits: a waiter takes a ticket, checks its condition under the lock
// that guards it, and when the condition does not hold yet sleeps until a later Notify (or its time
// limit). Taking the ticket before the check means a change made between the check and the sleep is
// never missed. Two signals: one for the worker table, the store turns and the section counters, one
// for the block hand-over's stages. Any thread; the signal's own lock is held only inside these calls
// and is outside the lock order (no ranked mutex is taken under it).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class DLWakeSignal {
public:
    // The current generation; pass it to WaitAfter after checking the condition.
    uint64_t Ticket();
    // Sleeps until the generation moves past ticket or maxMs milliseconds pass (a stop request that
    // nobody notifies is still seen within that time). Returns at once when it moved already.
    void WaitAfter(uint64_t ticket, int64_t maxMs);
    // Moves the generation on and wakes every waiter.
    void Notify();

private:
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t generation = 0;
};

// Worker control states, store turns, section counters and the workers' ends.
extern DLWakeSignal DLWorkerWake;
// Stages published (and records freed) in the block hand-over.
extern DLWakeSignal DLHandoverWake;

// The longest a fepping wait sleeps before it looks again without a wake-up, ms.
constexpr int64_t kFeppingWaitLimitMs = 30;
