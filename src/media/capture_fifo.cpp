// The capture FIFO (see capture_fifo.h): a fixed array filled from its start and emptied whole, with
// the count of the bytes that did not fit. No allocation after construction.
// No lock of its own; the capture lock guards every call.
#include "media/capture_fifo.h"

#include <algorithm>
#include <cstring>

CaptureFifo::CaptureFifo(int32_t capacity)
    : capacity_(std::max(capacity, 0)), data_(std::make_unique<uint8_t[]>(static_cast<size_t>(capacity_))) {}

int32_t CaptureFifo::Append(const uint8_t* source, int32_t count) {
    if (source == nullptr || count <= 0) return 0;
    const int32_t kept = std::min(count, capacity_ - fill_);
    std::memcpy(data_.get() + fill_, source, static_cast<size_t>(kept));
    fill_ += kept;
    dropped_ += count - kept;
    return kept;
}

int32_t CaptureFifo::Drain(uint8_t* destination) {
    const int32_t drained = fill_;
    if (drained > 0) std::memcpy(destination, data_.get(), static_cast<size_t>(drained));
    fill_ = 0;
    return drained;
}
