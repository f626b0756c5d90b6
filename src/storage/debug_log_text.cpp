// The debug log's text hook (see debug_log_text.h). The count is atomic, so any thread may log.
#include "storage/debug_log_text.h"

#include <atomic>

namespace {
std::atomic<uint64_t> textCount{0};
}

void DebugLogText(const char* text) {
    (void)text;
    textCount.fetch_add(1, std::memory_order_relaxed);
}

void DebugLogText(const char16_t* text) {
    (void)text;
    textCount.fetch_add(1, std::memory_order_relaxed);
}

uint64_t DebugLogTextCount() { return textCount.load(std::memory_order_relaxed); }
