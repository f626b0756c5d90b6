// The main-thread queue (see main_queue.h). One internal mutex guards the list; it is a leaf lock, never
// held while work runs, so work may post more work or take any lock of the lock order. A drain takes the
// whole list at once, so work posted while draining waits for the next drain.
#include "platform/main_queue.h"

#include <deque>
#include <mutex>
#include <utility>

namespace {

std::mutex queueMutex;
std::deque<std::function<void()>> queuedWork;

}  // namespace

void PostToMainQueue(std::function<void()> work) {
    if (!work) {
        return;
    }
    std::lock_guard<std::mutex> hold(queueMutex);
    queuedWork.push_back(std::move(work));
}

size_t DrainMainQueue() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> hold(queueMutex);
        batch.swap(queuedWork);
    }
    for (std::function<void()>& work : batch) {
        work();
    }
    return batch.size();
}

size_t MainQueueLength() {
    std::lock_guard<std::mutex> hold(queueMutex);
    return queuedWork.size();
}
