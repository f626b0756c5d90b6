// FepLink's tasks, main-task record and millisecond clock; see platform_tasks.h. Threads are pthreads with
// a 1 MB stack; the start semaphore is a counting semaphore owned by the task record.
#include "platform_tasks.h"

#include <pthread.h>

#include <chrono>
#include <semaphore>
#include <thread>

struct PluginTask {
    pthread_t thread;
    TaskEntry entry;
    void* parameter;
    int weight;  // as given; scheduling ignores it
    bool waitForSignal;
    std::counting_semaphore<1024> start{0};  // the start signal; released once more by DeleteTaskSemaphore
};

namespace {

// The thread that loaded the plug-in: recorded when the shared object's statics are made.
const std::thread::id mainTask = std::this_thread::get_id();

void* RunTask(void* raw) {
    PluginTask* task = static_cast<PluginTask*>(raw);
    if (task->waitForSignal) {
        task->start.acquire();
    }
    task->entry(task->parameter);
    return nullptr;
}

}  // namespace

int64_t GetMilliseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(since).count() / 1000;
}

bool IsMainTask() { return std::this_thread::get_id() == mainTask; }

PluginTask* StartTask(TaskEntry entry, void* parameter, int weight, bool waitForSignal) {
    if (entry == nullptr) {
        return nullptr;
    }
    PluginTask* task = new PluginTask;
    task->entry = entry;
    task->parameter = parameter;
    task->weight = weight;
    task->waitForSignal = waitForSignal;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 1024 * 1024);
    const int made = pthread_create(&task->thread, &attributes, RunTask, task);
    pthread_attr_destroy(&attributes);
    if (made != 0) {
        delete task;
        return nullptr;
    }
    return task;
}

void SetTaskWeight(PluginTask* task, int weight) {
    if (task != nullptr) {
        task->weight = weight;
    }
}

void SignalTaskStart(PluginTask* task) {
    if (task != nullptr) {
        task->start.release();
    }
}

bool WaitOnSemaphore(PluginTask* task, int timeoutMs) {
    if (task == nullptr) {
        return false;
    }
    if (timeoutMs < 0) {
        task->start.acquire();
        return true;
    }
    return task->start.try_acquire_for(std::chrono::milliseconds(timeoutMs));
}

void DeleteTaskSemaphore(PluginTask* task) {
    if (task != nullptr && task->waitForSignal) {
        task->start.release();
    }
}

void TerminateTask(PluginTask* task) {
    if (task == nullptr) {
        return;
    }
    DeleteTaskSemaphore(task);
    pthread_join(task->thread, nullptr);
    delete task;
}
