// Scratch amplitude buffers (see effect_scratch_table.h). ScratchMutex guards the busy flags and the
// slot search only; a busy slot's buffer belongs to its owner.
#include "render/effects/effect_scratch_table.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "platform/mutex.h"

MutexHandle ScratchMutex = nullptr;

namespace {

struct ScratchSlot {
    bool busy;
    float* buffer;      // malloc-family; grows, never shrinks
    size_t capacity;    // floats in buffer
};

ScratchSlot ScratchSlots[kScratchSlotCount];

// Values one array holds for the body: one per harmonic and frame.
size_t ValuesPerArray(const DLNoteData* body) {
    // Widening to size_t before multiplying keeps the product out of 32-bit arithmetic. A body of
    // 64 harmonics and 1000 frames gives 64000; one without harmonics or frames gives 0, which the
    // acquire refuses.
    return size_t{body->harmonicCount} * static_cast<size_t>(NoteDataFrameCount(body));
}

void ReleaseSlot(ScratchSlot* slot) {
    MutexGuard guard(&ScratchMutex);
    slot->busy = false;
}

}  // namespace

float* ScratchAmplitudeBufferAcquire(const DLNoteData* body, float** second) {
    if (body == nullptr) return nullptr;
    const size_t values = ValuesPerArray(body);
    if (values == 0) return nullptr;
    ScratchSlot* slot = nullptr;
    {
        // Finding a free slot and marking it busy happen under one lock, so two threads cannot
        // take the same slot. The lock ends with this block, before any allocation.
        MutexGuard guard(&ScratchMutex);
        for (ScratchSlot& candidate : ScratchSlots) {
            if (candidate.busy) continue;
            candidate.busy = true;
            slot = &candidate;
            break;
        }
    }
    if (slot == nullptr) return nullptr;
    // The buffer holds both arrays, so it must hold twice the values of one.
    if (slot->capacity < 2 * values) {
        auto* grown = static_cast<float*>(std::realloc(slot->buffer, 2 * values * sizeof(float)));
        // A failed realloc leaves the old block allocated, so it is freed here. The slot is reset
        // to empty before its busy flag clears, so the next owner finds a null buffer with
        // capacity 0.
        if (grown == nullptr) {
            std::free(slot->buffer);
            slot->buffer = nullptr;
            slot->capacity = 0;
            ReleaseSlot(slot);
            return nullptr;
        }
        slot->buffer = grown;
        slot->capacity = 2 * values;
    }
    // The second array starts right after the first one's values, wherever the capacity ends.
    // Neither array is cleared, so a reused slot still holds old numbers.
    if (second != nullptr) *second = slot->buffer + values;
    return slot->buffer;
}

void ScratchAmplitudeBufferRelease(const float* buffer) {
    if (buffer == nullptr) return;
    MutexGuard guard(&ScratchMutex);
    for (ScratchSlot& slot : ScratchSlots) {
        // Slots are matched by the start of their buffer, so the pointer to the second array
        // releases nothing. The memory stays with the slot for the next owner.
        if (slot.buffer != buffer) continue;
        slot.busy = false;
        return;
    }
}

float* DLRepairBufferFill(const DLNoteData* body, float** second) {
    float* secondArray = nullptr;
    float* buffer = ScratchAmplitudeBufferAcquire(body, &secondArray);
    if (buffer == nullptr) return nullptr;
    const int32_t frames = NoteDataFrameCount(body);
    const size_t values = ValuesPerArray(body);
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        for (int32_t t = 0; t < frames; ++t) {
            // Each harmonic takes one row of frames: with 100 frames, harmonic 2 at frame 5 lands
            // at index 205.
            buffer[size_t{k} * frames + t] = DLCompressAmplitude(HarmonicLayerSum(body, k, t));
        }
    }
    for (size_t i = 0; i < values; ++i) secondArray[i] = buffer[i];
    if (second != nullptr) *second = secondArray;
    return buffer;
}

void DLRepairBufferWriteBack(DLNoteData* body, float* buffer) {
    if (buffer == nullptr) return;
    if (body != nullptr) {
        const int32_t frames = NoteDataFrameCount(body);
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            DLHarmonicData* harmonic = body->harmonics[k];
            if (harmonic == nullptr || harmonic->amplitude == nullptr) continue;
            for (int32_t t = 0; t < frames; ++t) {
                // The sum is taken once, before the loop below overwrites the layers it is made
                // of.
                const float sum = HarmonicLayerSum(body, k, t);
                // A silent frame has no proportions between layers to keep, and its sum would be a
                // zero divisor, so it stays silent whatever the buffer holds.
                if (sum <= 0.0f) continue;
                // One factor for all layers keeps their balance: layers of 300 and 100 with an
                // expanded buffer value of 200 get the factor 0.5 and become 150 and 50.
                const float scale = DLExpandAmplitude(buffer[size_t{k} * frames + t]) / sum;
                for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
                    uint16_t& amplitude = harmonic->amplitude[size_t{l} * frames + t];
                    const float scaled = std::floor(amplitude * scale + 0.5f);
                    // The limits are applied while the value is still a float, because converting
                    // one outside the 16-bit range is undefined.
                    amplitude = static_cast<uint16_t>(scaled < 0.0f ? 0.0f : (scaled > 65535.0f ? 65535.0f : scaled));
                }
            }
        }
    }
    // Reached for a null body too, so the slot is given back either way; the caller must not use
    // the buffer afterwards.
    ScratchAmplitudeBufferRelease(buffer);
}

float HarmonicLayerSum(const DLNoteData* body, uint32_t harmonic, int32_t frame) {
    const DLHarmonicData* block = body->harmonics[harmonic];
    if (block == nullptr || block->amplitude == nullptr) return 0.0f;
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    float sum = 0.0f;
    for (uint32_t l = 0; l < body->layerCounts[harmonic]; ++l) {
        // Layers lie one after another, each a full run of frames. Adding in float lets the sum
        // pass 65535, the most a single layer can store.
        sum += block->amplitude[size_t{l} * frames + static_cast<size_t>(frame)];
    }
    return sum;
}

uint32_t ScratchSlotsBusy() {
    MutexGuard guard(&ScratchMutex);
    uint32_t busy = 0;
    for (const ScratchSlot& slot : ScratchSlots) busy += slot.busy ? 1 : 0;
    return busy;
}
