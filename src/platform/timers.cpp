// The main loop's timer list (see timers.h): an ordered map from id to timer record, each with its
// period and the steady-clock time it is next due. A firing pass works from a snapshot of the due
// timers and looks each one up again before calling it, so callbacks may kill or set any timer,
// their own included. Main task only; no locks.
#include "platform/timers.h"

#include <cassert>
#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "platform/main_window_slots.h"
#include "platform/message_box.h"
#include "platform/task.h"

struct LoopTimer {
    uint32_t id = 0;
    uint32_t periodMs = 0;
    int64_t nextDueMs = 0;  // steady-clock milliseconds; kNeverDue once a period-0 timer has fired
    TimerProc callback = nullptr;
};

namespace {

constexpr int64_t kNeverDue = std::numeric_limits<int64_t>::max();

// Shared ownership keeps a timer alive through its own callback even when the callback kills it.
std::map<uint32_t, std::shared_ptr<LoopTimer>> installedTimers;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

uint32_t SetTimer(WindowHandle window, uint32_t id, uint32_t periodMs, TimerProc callback) {
    assert(IsMainTask() && "timers are set on the main task only");
    if (id == 0) {
        ShowMessage(0, u"MacTimer::SetTimer -- Calling SetTimer with null ID is not supported", 0);
        return 0;
    }
    if (window != 0 && window != MainWindowSlots[kMainWindowSlot]) {
        ShowMessage(0, u"MacTimer::SetTimer -- Window parameter not supported", 0);
        return 0;
    }
    auto timer = std::make_shared<LoopTimer>();
    timer->id = id;
    timer->periodMs = periodMs;
    timer->nextDueMs = NowMs() + periodMs;
    timer->callback = callback;
    // Replacing the map entry drops the old timer with it, so no timer is left firing unreachable.
    installedTimers[id] = std::move(timer);
    return id;
}

int32_t KillTimer(WindowHandle, uint32_t id) {
    assert(IsMainTask() && "timers are killed on the main task only");
    return installedTimers.erase(id) > 0 ? 1 : 0;
}

int32_t RunDueTimers() {
    assert(IsMainTask() && "timers fire on the main task only");
    int64_t now = NowMs();
    std::vector<std::shared_ptr<LoopTimer>> due;
    for (const auto& [id, timer] : installedTimers) {
        if (timer->nextDueMs <= now) {
            due.push_back(timer);
        }
    }
    int32_t fired = 0;
    for (const std::shared_ptr<LoopTimer>& timer : due) {
        auto installed = installedTimers.find(timer->id);
        if (installed == installedTimers.end() || installed->second != timer) {
            continue;  // killed or replaced by an earlier callback of this pass
        }
        if (timer->periodMs == 0) {
            timer->nextDueMs = kNeverDue;
        } else {
            timer->nextDueMs += timer->periodMs;
            if (timer->nextDueMs <= now) {
                timer->nextDueMs = now + timer->periodMs;
            }
        }
        ++fired;
        if (timer->callback != nullptr) {
            timer->callback(timer.get(), nullptr);
        }
    }
    return fired;
}

int64_t MsUntilNextTimer() {
    int64_t soonest = kNeverDue;
    for (const auto& [id, timer] : installedTimers) {
        soonest = timer->nextDueMs < soonest ? timer->nextDueMs : soonest;
    }
    if (soonest == kNeverDue) {
        return -1;
    }
    int64_t wait = soonest - NowMs();
    return wait > 0 ? wait : 0;
}
