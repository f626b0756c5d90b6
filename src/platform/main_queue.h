// The main-thread queue: work that must run on the main thread (window changes, layout) is posted here
// from any thread and run, in the order posted, when the main thread drains the queue. The main view's
// timer drains it; until that timer exists the run loop or a test calls DrainMainQueue.
// Producer: any thread. Consumer: the main thread. Unbounded; posting never waits for the work to run.
#pragma once

#include <cstddef>
#include <functional>

// Queues the work to run later on the main thread. Any thread; never runs the work itself.
void PostToMainQueue(std::function<void()> work);

// Runs every piece of work queued before the call, oldest first, and returns how many ran. Work posted
// while draining waits for the next drain. Main thread only.
size_t DrainMainQueue();

// How many pieces of work wait in the queue. Any thread.
size_t MainQueueLength();
