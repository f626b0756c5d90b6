// Tasks, semaphores, the main-task record, sleeping and the tick clock (see task.h).
// A task is a detached POSIX thread with a 1 MiB stack. Live tasks are kept in a registry keyed by
// their id (ids are never reused), so a handle whose task has ended or was given up is harmless.
// The registry and each semaphore have their own internal lock, never held while user code runs.
#include "platform/task.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>

struct TaskSemaphore {
    std::mutex lock;
    std::condition_variable signalled;
    int32_t count = 0;
    int32_t maxCount = 1;
};

namespace {

constexpr size_t kTaskStackBytes = 0x100000;

// One running task. The gate holds the new thread back until CreateTask has finished with the
// creator's handle: a task without a start semaphore may otherwise end, and free that handle, while
// CreateTask is still writing into it.
struct TaskRecord {
    uint64_t taskId = 0;
    TaskEntry entry = nullptr;
    void* parameter = nullptr;
    int32_t weight = 100;
    std::atomic<bool> isTerminated{false};
    TaskSemaphore gate;
};

// The registry lives for the whole process and is never destroyed: a detached task may still be
// ending, and forgetting itself here, while the process exits.
struct TaskRegistry {
    std::mutex lock;
    std::unordered_map<uint64_t, std::shared_ptr<TaskRecord>> liveTasks;
    uint64_t nextTaskId = 1;
};
TaskRegistry& registry = *new TaskRegistry;

thread_local std::shared_ptr<TaskRecord> currentTask;

pthread_t mainThread;
// The main task is the thread that runs static initialisation, before main and before any other thread.
const bool kMainTaskRecorded = (RecordMainTask(), true);

std::shared_ptr<TaskRecord> FindTask(uint64_t taskId) {
    std::lock_guard<std::mutex> hold(registry.lock);
    auto found = registry.liveTasks.find(taskId);
    return found == registry.liveTasks.end() ? nullptr : found->second;
}

void ForgetTask(uint64_t taskId) {
    std::lock_guard<std::mutex> hold(registry.lock);
    registry.liveTasks.erase(taskId);
}

void* RunTask(void* argument) {
    std::unique_ptr<std::shared_ptr<TaskRecord>> start(static_cast<std::shared_ptr<TaskRecord>*>(argument));
    currentTask = *start;
    WaitOnSemaphore(&currentTask->gate, kWaitForever);
    currentTask->entry(currentTask->parameter);
    ForgetTask(currentTask->taskId);
    currentTask.reset();
    return nullptr;
}

}  // namespace

SemaphoreId CreateTaskSemaphore(int32_t maxCount, int32_t initialCount) {
    if (maxCount < 1 || initialCount < 0 || initialCount > maxCount) {
        return nullptr;
    }
    TaskSemaphore* semaphore = new (std::nothrow) TaskSemaphore;
    if (semaphore == nullptr) {
        return nullptr;
    }
    semaphore->count = initialCount;
    semaphore->maxCount = maxCount;
    return semaphore;
}

void DestroyTaskSemaphore(SemaphoreId semaphore) {
    delete semaphore;
}

void SignalSemaphore(SemaphoreId semaphore) {
    if (semaphore == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> hold(semaphore->lock);
    if (semaphore->count >= semaphore->maxCount) {
        return;  // a signal beyond the maximum is dropped, as with any bounded semaphore
    }
    ++semaphore->count;
    semaphore->signalled.notify_one();
}

int32_t WaitOnSemaphore(SemaphoreId semaphore, int32_t timeoutMs) {
    if (semaphore == nullptr) {
        return kWaitTimeout;
    }
    std::unique_lock<std::mutex> hold(semaphore->lock);
    auto isAvailable = [semaphore] { return semaphore->count > 0; };
    if (timeoutMs == kWaitForever) {
        semaphore->signalled.wait(hold, isAvailable);
    } else if (timeoutMs <= 0) {
        if (!isAvailable()) {
            return kWaitTimeout;
        }
    } else {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        if (!semaphore->signalled.wait_until(hold, deadline, isAvailable)) {
            return kWaitTimeout;
        }
    }
    --semaphore->count;
    return 0;
}

bool IsMainTask() {
    return pthread_equal(pthread_self(), mainThread) != 0;
}

void RecordMainTask() {
    mainThread = pthread_self();
}

void SleepMs(int64_t ms) {
    if (ms <= 0) {
        return;
    }
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
}

uint32_t GetTickCountLow32() {
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(static_cast<uint64_t>(micros) & 0xFFFFFFFFu) / 1000u;
}

uint32_t TickDifferenceMs(uint32_t startTick, uint32_t nowTick) {
    if (nowTick >= startTick) {
        return nowTick - startTick;
    }
    // The clock runs 0 .. 4,294,967 and wraps after 4,294,967.296 ms; counting the wrap as a full
    // 4,294,968 ms can only overstate the elapsed time, never stretch a wait.
    constexpr uint32_t kTicksPerWrap = 4294968u;
    return kTicksPerWrap - startTick + nowTick;
}

TaskHandle* CreateTask(TaskHandle* handle, TaskEntry entry, void* parameter, SemaphoreId* slot,
                       bool startSuspended, int32_t weight) {
    if (handle == nullptr) {
        return nullptr;
    }
    handle->taskId = 0;
    handle->startSemaphoreSlot = slot;
    if (slot != nullptr && *slot == nullptr) {
        *slot = CreateTaskSemaphore(1, 0);
    }
    if (entry == nullptr) {
        return handle;
    }

    auto record = std::make_shared<TaskRecord>();
    record->entry = entry;
    record->parameter = parameter;
    {
        std::lock_guard<std::mutex> hold(registry.lock);
        record->taskId = registry.nextTaskId++;
        registry.liveTasks.emplace(record->taskId, record);
    }

    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        ForgetTask(record->taskId);
        return handle;
    }
    pthread_attr_setstacksize(&attributes, kTaskStackBytes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    auto* start = new (std::nothrow) std::shared_ptr<TaskRecord>(record);
    pthread_t thread;
    int created = start == nullptr ? -1 : pthread_create(&thread, &attributes, RunTask, start);
    pthread_attr_destroy(&attributes);
    if (created != 0) {
        delete start;
        ForgetTask(record->taskId);
        return handle;
    }

    handle->taskId = record->taskId;
    SetTaskWeight(handle, weight);
    if (!startSuspended) {
        ResumeTask(handle);
    }
    // From here on the task may run to its end and free the handle: touch it no more.
    SignalSemaphore(&record->gate);
    return handle;
}

void SetTaskWeight(TaskHandle* handle, int32_t weight) {
    if (handle == nullptr || handle->taskId == 0) {
        return;
    }
    // Linux gives every thread of the process the same share of the processor, and every creator
    // asks for the normal weight, so the weight is kept with the task and not passed to the scheduler.
    std::shared_ptr<TaskRecord> record = FindTask(handle->taskId);
    if (record != nullptr) {
        record->weight = weight;
    }
}

void ResumeTask(TaskHandle* handle) {
    if (handle == nullptr || handle->taskId == 0 || handle->startSemaphoreSlot == nullptr) {
        return;
    }
    SignalSemaphore(*handle->startSemaphoreSlot);
}

void DeleteTaskSemaphore(TaskHandle* handle) {
    if (handle == nullptr || handle->startSemaphoreSlot == nullptr || *handle->startSemaphoreSlot == nullptr) {
        return;
    }
    DestroyTaskSemaphore(*handle->startSemaphoreSlot);
    *handle->startSemaphoreSlot = nullptr;
    handle->startSemaphoreSlot = nullptr;
}

void TerminateTask(TaskHandle* handle) {
    if (handle == nullptr || handle->taskId == 0) {
        return;
    }
    // A POSIX thread cannot be stopped from outside without leaving its locks held and its memory
    // half-written, so the task is let go instead: it is marked and forgotten, and it ends when its
    // own code returns (long-running tasks look at IsTaskTerminated).
    std::shared_ptr<TaskRecord> record = FindTask(handle->taskId);
    if (record != nullptr) {
        record->isTerminated = true;
        ForgetTask(handle->taskId);
    }
    handle->taskId = 0;
}

bool IsTaskTerminated() {
    return currentTask != nullptr && currentTask->isTerminated;
}
