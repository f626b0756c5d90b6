// The 31-bit clocks over the steady clock, and Unix time over the system clock (see clocks.h).
// The steady clock counts from boot on Linux, which is what "since the system started" means here.
// No shared state: any thread.
#include "platform/clocks.h"

#include <chrono>
#include <ctime>

namespace {

constexpr uint32_t kLow31Bits = 0x7FFFFFFFu;

}  // namespace

uint64_t SystemMicroseconds() {
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(sinceBoot).count());
}

uint32_t Time100thsFromMicroseconds(uint64_t microseconds) {
    return static_cast<uint32_t>(microseconds / 10000) & kLow31Bits;
}

uint32_t TickCountFromMicroseconds(uint64_t microseconds) {
    return static_cast<uint32_t>(microseconds / 1000) & kLow31Bits;
}

uint32_t GetTime100ths() {
    return Time100thsFromMicroseconds(SystemMicroseconds());
}

uint32_t GetTickCount() {
    return TickCountFromMicroseconds(SystemMicroseconds());
}

int32_t ClockTicksSince(uint32_t since, uint32_t now) {
    const uint32_t distance = (now - since) & kLow31Bits;
    // Bit 30 set: now lies before since on the 31-bit circle.
    return distance >= 0x40000000u ? static_cast<int32_t>(distance) - 0x7FFFFFFF - 1 : static_cast<int32_t>(distance);
}

int64_t GetUnixTime() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
}

uint32_t ClockSpan(uint32_t now, uint32_t then) {
    return (now - then) & kLow31Bits;
}

namespace {
ProcessorClockSource processorClockSource = nullptr;
}

int64_t ProcessorClock() {
    if (processorClockSource != nullptr) return processorClockSource();
    return static_cast<int64_t>(std::clock());
}

ProcessorClockSource SetProcessorClockSource(ProcessorClockSource source) {
    const ProcessorClockSource previous = processorClockSource;
    processorClockSource = source;
    return previous;
}
