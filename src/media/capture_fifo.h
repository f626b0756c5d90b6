// The capture FIFO: the byte queue between the audio input callback, which appends captured audio, and
// the capture thread, which drains it. Bytes sit in arrival order from the start of one array made at
// construction (no wrap-around, no allocation afterwards). It has no lock of its own: the capture guards
// every call with its capture lock. Bytes that do not fit are dropped and counted, never waited for.
#pragma once

#include <cstdint>
#include <memory>

class CaptureFifo {
public:
    // A FIFO holding at most capacity bytes (negative counts as 0); the data array is made here.
    explicit CaptureFifo(int32_t capacity);
    CaptureFifo(const CaptureFifo&) = delete;
    CaptureFifo& operator=(const CaptureFifo&) = delete;

    // Copies min(count, capacity - fill) bytes of source after the bytes held and returns how many were
    // kept; the rest are dropped and added to Dropped(). A negative count or null source keeps nothing.
    int32_t Append(const uint8_t* source, int32_t count);
    // Copies all held bytes, oldest first, to destination (which must hold Fill() bytes) and empties
    // the FIFO. Returns the number of bytes copied. The dropped count is left as it is.
    int32_t Drain(uint8_t* destination);
    // Bytes held now, 0 <= fill <= capacity.
    int32_t Fill() const { return fill_; }
    int32_t Capacity() const { return capacity_; }
    // Bytes dropped by Append since construction, so that the capture can say audio was lost.
    int64_t Dropped() const { return dropped_; }

private:
    int32_t capacity_;                 // bytes the data array holds
    std::unique_ptr<uint8_t[]> data_;  // capacity_ bytes, owned
    int32_t fill_ = 0;                 // bytes held, from the start of data_
    int64_t dropped_ = 0;              // bytes Append could not keep
};
