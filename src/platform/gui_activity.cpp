// The last GUI activity (see gui_activity.h). Relies on platform/clocks.h.
#include "platform/gui_activity.h"

#include "platform/clocks.h"

std::atomic<uint32_t> LastGuiActivityMs{0};

namespace {

constexpr uint32_t kSoftActivityAgeMs = 2000;
constexpr uint32_t kLow31Bits = 0x7FFFFFFFu;

}  // namespace

void RecordGuiActivity(int32_t softly) {
    RecordGuiActivityAt(softly, GetTickCount());
}

void RecordGuiActivityAt(int32_t softly, uint32_t nowMs) {
    if (softly == 0) {
        LastGuiActivityMs = nowMs;
        return;
    }
    // With nowMs 500 the subtraction wraps below zero, and the mask brings it back to 31 bits:
    // 2147482148.
    const uint32_t earliest = (nowMs - kSoftActivityAgeMs) & kLow31Bits;
    uint32_t last = LastGuiActivityMs.load();
    // A failed exchange reloads last, so the age is tested again and a recent activity stored
    // meanwhile is not overwritten.
    while (ClockSpan(nowMs, last) > kSoftActivityAgeMs && !LastGuiActivityMs.compare_exchange_weak(last, earliest)) {
    }
}
