// Worker tasks and their start semaphores: a suspended task waits until resumed, a slot's semaphore
// is made once and reused, a task runs on its own 1 MiB stack off the main task, and a given-up
// task is told so. Also the semaphore counts, sleeping and the tick clock's wrap.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>

#include "platform/task.h"

namespace {

// Generous: a task that should run has this long to report back.
constexpr int32_t kTaskReportMs = 10000;

// What a test task saw; the test waits on `done` for its report.
struct TaskProbe {
    // This points at the slot and does not copy the id, because the slot can still be empty when
    // the probe is set up; CreateTask fills it.
    SemaphoreId* startSlot = nullptr;  // waited on first when set
    SemaphoreId done = CreateTaskSemaphore(1, 0);
    // The flags are atomic because the task writes them on its own thread while the test may be
    // reading them.
    std::atomic<bool> hasStarted{false};
    // Starts as true so that finding it false proves the task ran and stored its own answer.
    std::atomic<bool> wasMainTask{true};
    std::atomic<size_t> stackBytes{0};
    std::atomic<bool> stopWhenTerminated{false};
    std::atomic<bool> sawTermination{false};
    // The task holds a bare pointer to the probe, so a test has to receive the report on `done`
    // before its probe goes out of scope.
    ~TaskProbe() { DestroyTaskSemaphore(done); }
};

void ProbeEntry(void* parameter) {
    auto* probe = static_cast<TaskProbe*>(parameter);
    // The task does its own waiting: a suspended one is held here, inside its entry, until
    // ResumeTask signals the slot's semaphore.
    if (probe->startSlot != nullptr) {
        WaitOnSemaphore(*probe->startSlot, kWaitForever);
    }
    probe->hasStarted = true;
    probe->wasMainTask = IsMainTask();
    pthread_attr_t attributes;
    // pthread_getattr_np reads the attributes of the running thread, so this is the stack it
    // really has. If the call fails, stackBytes stays 0 and the test's lower limit fails.
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        size_t bytes = 0;
        pthread_attr_getstacksize(&attributes, &bytes);
        probe->stackBytes = bytes;
        pthread_attr_destroy(&attributes);
    }
    // Giving up a task is cooperative: the entry has to ask, again and again, whether it was
    // terminated, and return by itself.
    if (probe->stopWhenTerminated) {
        while (!IsTaskTerminated()) {
            SleepMs(1);
        }
        probe->sawTermination = true;
    }
    // The signal comes last, since the test reads the results, and may destroy the probe, once it
    // arrives.
    SignalSemaphore(probe->done);
}

}  // namespace

TEST(TaskStartSemaphore, SuspendedTaskStartsOnlyWhenResumed) {
    SemaphoreId startSemaphore = nullptr;
    TaskProbe probe;
    probe.startSlot = &startSemaphore;
    TaskHandle handle;
    ASSERT_EQ(CreateTask(&handle, ProbeEntry, &probe, &startSemaphore, true, 100), &handle);
    ASSERT_NE(handle.taskId, 0u) << "no task was created";
    ASSERT_NE(startSemaphore, nullptr) << "CreateTask did not make a start semaphore in the empty slot";
    EXPECT_EQ(handle.startSemaphoreSlot, &startSemaphore) << "the handle does not point at the creator's slot";

    // A non-zero answer means the 100 ms ran out without a report, which is the wanted outcome
    // here.
    EXPECT_NE(WaitOnSemaphore(probe.done, 100), 0) << "a task created suspended ran before it was resumed";
    EXPECT_FALSE(probe.hasStarted) << "a task created suspended got past its start semaphore";

    ResumeTask(&handle);
    ASSERT_EQ(WaitOnSemaphore(probe.done, kTaskReportMs), 0) << "the resumed task did not run";
    EXPECT_TRUE(probe.hasStarted);

    // The slot belongs to the creator and the handle only points at it, so both must be emptied;
    // otherwise one would still lead to a deleted semaphore.
    DeleteTaskSemaphore(&handle);
    EXPECT_EQ(startSemaphore, nullptr) << "DeleteTaskSemaphore left the semaphore in the slot";
    EXPECT_EQ(handle.startSemaphoreSlot, nullptr) << "DeleteTaskSemaphore left the handle's slot pointer";
}

TEST(TaskStartSemaphore, UnsuspendedTaskStartsAtOnceOnItsOwnStack) {
    SemaphoreId startSemaphore = nullptr;
    TaskProbe probe;
    probe.startSlot = &startSemaphore;
    TaskHandle handle;
    CreateTask(&handle, ProbeEntry, &probe, &startSemaphore, false, 100);
    ASSERT_EQ(WaitOnSemaphore(probe.done, kTaskReportMs), 0) << "a task created to start at once never started";
    EXPECT_FALSE(probe.wasMainTask) << "a worker task counted as the main task";
    EXPECT_TRUE(IsMainTask()) << "the test thread is not recognised as the main task";
    // The lower limit is 1,048,576 bytes. The upper one, twice that, leaves room for rounding but
    // rules out the 8 MiB that Linux threads commonly get by default.
    EXPECT_GE(probe.stackBytes.load(), size_t{0x100000}) << "the task's stack is smaller than 1 MiB";
    EXPECT_LT(probe.stackBytes.load(), size_t{0x200000}) << "the task did not get the 1 MiB stack asked for";
    DeleteTaskSemaphore(&handle);
}

TEST(TaskStartSemaphore, SlotThatHoldsASemaphoreIsReused) {
    SemaphoreId startSemaphore = CreateTaskSemaphore(1, 0);
    // A copy of the id is kept because CreateTask receives the slot's address and could overwrite
    // what it holds.
    SemaphoreId original = startSemaphore;
    TaskProbe probe;
    probe.startSlot = &startSemaphore;
    TaskHandle handle;
    CreateTask(&handle, ProbeEntry, &probe, &startSemaphore, true, 100);
    EXPECT_EQ(startSemaphore, original) << "CreateTask replaced the semaphore already in the slot";
    ResumeTask(&handle);
    ASSERT_EQ(WaitOnSemaphore(probe.done, kTaskReportMs), 0) << "resuming through the reused semaphore failed";
    DeleteTaskSemaphore(&handle);
    EXPECT_EQ(startSemaphore, nullptr);
}

TEST(TaskStartSemaphore, TaskWithoutSlotRunsAtOnceAndIgnoresResume) {
    TaskProbe probe;
    TaskHandle handle;
    // Suspension is asked for, but with no slot there is nothing to wait on, so the request has no
    // effect.
    CreateTask(&handle, ProbeEntry, &probe, nullptr, true, 100);
    EXPECT_EQ(handle.startSemaphoreSlot, nullptr);
    ASSERT_EQ(WaitOnSemaphore(probe.done, kTaskReportMs), 0) << "a task without a start semaphore did not run";
    ResumeTask(&handle);          // nothing to signal
    DeleteTaskSemaphore(&handle);  // nothing to delete
    EXPECT_EQ(handle.startSemaphoreSlot, nullptr);
}

TEST(TaskStartSemaphore, TerminatedTaskIsToldAndItsHandleEmptied) {
    TaskProbe probe;
    // Set before the task is created; set later, the task might already have passed the check and
    // reported without waiting for termination.
    probe.stopWhenTerminated = true;
    TaskHandle handle;
    CreateTask(&handle, ProbeEntry, &probe, nullptr, false, 100);
    ASSERT_NE(handle.taskId, 0u);
    TerminateTask(&handle);
    EXPECT_EQ(handle.taskId, 0u) << "a terminated task's handle still names it";
    // The handle is already empty, so the task's end is observed through the probe's own
    // semaphore.
    ASSERT_EQ(WaitOnSemaphore(probe.done, kTaskReportMs), 0) << "the terminated task never noticed and ended";
    EXPECT_TRUE(probe.sawTermination);
    // The answer belongs to the calling thread, so ending a worker must not change it for the
    // test's thread.
    EXPECT_FALSE(IsTaskTerminated()) << "the main task counts as terminated";
}

TEST(TaskSemaphore, CountsUpToItsMaximumOnly) {
    SemaphoreId semaphore = CreateTaskSemaphore(1, 0);
    ASSERT_NE(semaphore, nullptr);
    // A timeout of 0 only polls: it takes a waiting signal or fails at once.
    EXPECT_NE(WaitOnSemaphore(semaphore, 0), 0) << "an unsignalled semaphore was taken";
    SignalSemaphore(semaphore);
    SignalSemaphore(semaphore);  // beyond the maximum of 1: dropped
    EXPECT_EQ(WaitOnSemaphore(semaphore, 0), 0) << "a signalled semaphore was not taken";
    EXPECT_NE(WaitOnSemaphore(semaphore, 20), 0) << "a semaphore of maximum 1 counted two signals";
    DestroyTaskSemaphore(semaphore);
    EXPECT_NE(WaitOnSemaphore(nullptr, 0), 0) << "waiting on no semaphore reported a signal";
}

TEST(TaskClock, SleepLastsAtLeastItsTime) {
    auto start = std::chrono::steady_clock::now();
    SleepMs(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30))
        << "SleepMs returned before its time";
    // Zero and negative times have no duration check; what matters is that the calls return, as a
    // negative value taken as unsigned would sleep for weeks.
    SleepMs(0);
    SleepMs(-5);  // returns at once
}

// The clock runs from 0 to 4,294,967 and then restarts, a cycle of 4,294,968 ticks and not 2^32.
// From 4294960 to 3 that makes 7 + 1 + 3 = 11, whereas plain 32-bit subtraction would give
// 4,290,672,339.
TEST(TaskClock, TickDifferenceSurvivesTheWrap) {
    struct Row { const char* name; uint32_t start; uint32_t now; uint32_t elapsed; };
    const Row kRows[] = {
        {"no time", 1000, 1000, 0},
        {"plain", 1000, 1250, 250},
        {"across the wrap", 4294960, 3, 11},  // 7 ticks to the top, the wrap itself, 3 after
        {"from the top", 4294967, 0, 1},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TickDifferenceMs(row.start, row.now), row.elapsed) << "elapsed milliseconds miscounted";
    }
    EXPECT_LE(GetTickCountLow32(), 4294967u) << "the tick clock left its 0..4,294,967 range";
}
