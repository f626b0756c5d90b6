// The progress overlay's state and operations (see progress_overlay.h). Relies on
// platform/message_text.h for the ellipsis, document/feps/fep_list_table.h for the Fep ids (read without
// FepListMutex, as the entry array only changes on the main thread between commands) and
// document/script_context_state.h for whether a command runs.
#include "document/progress_overlay.h"

#include <cstring>

#include "document/feps/fep_list_table.h"
#include "document/script_context_state.h"
#include "platform/clocks.h"
#include "platform/gui_activity.h"
#include "platform/message_text.h"
#include "platform/required_hook.h"
#include "platform/task.h"

std::atomic<int32_t> ProgressPercent{-1};
std::atomic<uint32_t> ProgressFepId{kProgressNoFepId};
std::atomic<uint8_t> ProgressForOtherFep{0};
std::atomic<uint32_t> ProgressStart{0};
std::atomic<int32_t> ProgressHalfTime{-1};
char16_t ProgressText[kProgressTextCapacity] = {};
MutexHandle ProgressMutex = nullptr;

namespace {

constexpr uint32_t kEllipsisCapacity = 8;
constexpr uint32_t kRedrawSpacing100ths = 20;
constexpr uint32_t kTickSpacingMs = 201;

ProgressOverlayServices services{GetTime100ths, GetTickCount, nullptr};

// GetTime100ths of the last redraw each kind of SetProgress asked for, and GetTickCount of the last
// ProgressTick redraw.
std::atomic<uint32_t> lastPercentRedraw{0};
std::atomic<uint32_t> lastBusyRedraw{0};
std::atomic<uint32_t> lastTickRedraw{0};

// "%s%s" of message and the localised ellipsis into destination, at most kProgressTextCapacity units;
// an empty message gives an empty text.
void ComposeProgressText(const char16_t* message, char16_t* destination) {
    destination[0] = 0;
    if (message == nullptr || message[0] == 0) return;
    char16_t ellipsis[kEllipsisCapacity] = {};
    LoadString(0, "MGS_ellipsis", ellipsis, kEllipsisCapacity);
    uint32_t n = 0;
    for (const char16_t* part : {message, static_cast<const char16_t*>(ellipsis)}) {
        for (const char16_t* c = part; *c != 0 && n + 1 < kProgressTextCapacity; ++c) destination[n++] = *c;
    }
    destination[n] = 0;
}

void StoreProgressText(const char16_t* text) {
    MutexGuard guard(&ProgressMutex);
    std::memcpy(ProgressText, text, sizeof(ProgressText));
}

// The redraw BeginProgress and SetProgress ask for: forced outside a command bracket or when asked.
void RequestRedraw(bool force) {
    const bool outsideCommand = IsMainTask() && TkLoopActive != 0;
    RequiredHook(services.redraw, "ProgressOverlayServices.redraw")(force || outsideCommand ? 1 : 0);
}

}  // namespace

ProgressOverlayServices SetProgressOverlayServices(ProgressOverlayServices replacement) {
    const ProgressOverlayServices previous = services;
    services = replacement;
    return previous;
}

void BeginProgress(const char16_t* message, int32_t /*reserved1*/, int32_t /*reserved2*/, int32_t /*reserved3*/,
                   bool force, int32_t fepListIndex) {
    char16_t text[kProgressTextCapacity];
    ComposeProgressText(message, text);
    uint32_t fepId = kProgressNoFepId;
    if (fepListIndex >= 0 && static_cast<uint32_t>(fepListIndex) < FepListCount && fepListIndex != CurrentFep &&
        FepListEntries != nullptr) {
        fepId = FepListEntries[fepListIndex].fepId;
    }
    {
        MutexGuard guard(&ProgressMutex);
        std::memcpy(ProgressText, text, sizeof(ProgressText));
        ProgressStart = RequiredHook(services.time100ths, "ProgressOverlayServices.time100ths")();
        ProgressHalfTime = -1;
        ProgressFepId = fepId;
        ProgressForOtherFep = fepId != kProgressNoFepId ? 1 : 0;
        ProgressPercent = 0;
    }
    RequestRedraw(force);
}

void SetProgress(int32_t percent, const char16_t* message, bool force) {
    if (message != nullptr) {
        char16_t text[kProgressTextCapacity];
        ComposeProgressText(message, text);
        StoreProgressText(text);
    }
    if (ProgressPercent.load() < 0) return;
    const int32_t p = percent > 100 ? percent % 100 : percent;
    std::atomic<uint32_t>& last = p >= 0 ? lastPercentRedraw : lastBusyRedraw;
    const uint32_t now = RequiredHook(services.time100ths, "ProgressOverlayServices.time100ths")();
    if (ClockSpan(now, last.load()) < kRedrawSpacing100ths) return;
    if (p >= 0) {
        // Only an overlay still up takes the new value: an EndProgress on another thread wins.
        int32_t current = ProgressPercent.load();
        while (current >= 0 && !ProgressPercent.compare_exchange_weak(current, p)) {
        }
        if (current < 0) return;
    }
    RequestRedraw(force);
    last = now;
}

void EndProgress() {
    if (ProgressPercent.load() < 0) return;
    MutexGuard guard(&ProgressMutex);
    ProgressPercent = -1;
    // Ends idleness without counting as input.
    RecordGuiActivityAt(1, RequiredHook(services.tickCount, "ProgressOverlayServices.tickCount")());
}

void ProgressTick() {
    if (!IsMainTask()) return;
    const uint32_t now = RequiredHook(services.tickCount, "ProgressOverlayServices.tickCount")();
    if (ClockSpan(now, lastTickRedraw.load()) < kTickSpacingMs) return;
    RequiredHook(services.redraw, "ProgressOverlayServices.redraw")(0);
    lastTickRedraw = now;
}

ProgressSnapshot TakeProgressSnapshot() {
    MutexGuard guard(&ProgressMutex);
    return ProgressSnapshot{ProgressPercent.load(), ProgressForOtherFep.load() != 0, ProgressStart.load()};
}

void CopyProgressText(char16_t* destination) {
    MutexGuard guard(&ProgressMutex);
    std::memcpy(destination, ProgressText, sizeof(ProgressText));
}
