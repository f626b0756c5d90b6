// The debug log's text hook (see debug_log_text.h). The sink pointer is atomic, so any thread may log.
#include "platform/debug_log_text.h"

#include <atomic>

namespace {

std::atomic<DebugLogTextSink> textSink{nullptr};

}  // namespace

void DebugLogText(const char* text) {
    DebugLogTextSink sink = textSink.load(std::memory_order_acquire);
    if (sink != nullptr) sink(text, nullptr);
}

void DebugLogText(const char16_t* text) {
    DebugLogTextSink sink = textSink.load(std::memory_order_acquire);
    if (sink != nullptr) sink(nullptr, text);
}

DebugLogTextSink SetDebugLogTextSink(DebugLogTextSink sink) {
    return textSink.exchange(sink, std::memory_order_acq_rel);
}
