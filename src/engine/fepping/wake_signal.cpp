// Wake-ups for the fepping road's waits (see wake_signal.h).
#include "engine/fepping/wake_signal.h"

#include <chrono>

// Each signal is a count rather than a flag: Notify raises it under the mutex, and a waiter whose
// ticket no longer matches returns at once, so one Notify releases all earlier tickets.
DLWakeSignal DLWorkerWake;
DLWakeSignal DLHandoverWake;

uint64_t DLWakeSignal::Ticket() {
    std::lock_guard<std::mutex> guard(mutex);
    return generation;
}

void DLWakeSignal::WaitAfter(uint64_t ticket, int64_t maxMs) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_for(lock, std::chrono::milliseconds(maxMs), [&] { return generation != ticket; });
}

void DLWakeSignal::Notify() {
    {
        std::lock_guard<std::mutex> guard(mutex);
        generation += 1;
    }
    changed.notify_all();
}
