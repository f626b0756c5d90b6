// The fepping state's storage (see fepping_state.h).
#include "engine/fepping/fepping_state.h"

#include <cstdlib>

std::atomic<uint8_t> FeppingActive{0};
std::atomic<uint8_t> RecordingActive{0};
std::atomic<uint8_t> FeppingStopRequested{0};
std::atomic<uint32_t> FeppingProgress{kFeppingIdle};
TaskHandle* FeppingTask = nullptr;
SemaphoreId FeppingSemaphore = nullptr;
char16_t FeppingLastWavePath[kFeppingPathUnits] = {};
char16_t FeppingSourcePath[kFeppingPathUnits] = {};
char16_t FeppingReadPath[kFeppingPathUnits] = {};
std::atomic<int32_t> FeppingInputLayerRecording{-1};
int32_t AnalysisStartFrame = 0;
std::atomic<uint8_t> AnalysisInputFinished{0};
std::atomic<uint8_t> LayerFepFinished{0};
uint8_t RhythmAfterFep = 1;
uint8_t DefaultBarsOption = 0;
float FeppingSourceDuration = 0.0f;

DLFeedPositions DLFeed = {};
WaveFormat DLDefaultSourceFormat = {kWaveFormatPcm, 0, 0, 0, 0, 0, 0, 0};
DLSourceWaveRecord DLSourceWave = {&DLDefaultSourceFormat, sizeof(WaveFormat), 0, 0, 0, 0, {}, {}, {}};

void DLSourceWaveResetFormat() {
    // The default block is a static object, so only a pointer that differs from its address may go
    // to free. Resetting twice is harmless.
    if (DLSourceWave.format != &DLDefaultSourceFormat) std::free(DLSourceWave.format);
    DLSourceWave.format = &DLDefaultSourceFormat;
    DLSourceWave.formatSize = sizeof(WaveFormat);
}

void DLSourceWaveFreeBuffers(uint32_t count) {
    // The clamp to 3 keeps a larger count inside the arrays. Both widths are freed because either
    // may be in use, and free accepts null.
    for (uint32_t c = 0; c < count && c < 3; ++c) {
        std::free(DLSourceWave.buffers8[c]);
        std::free(DLSourceWave.buffers16[c]);
        DLSourceWave.buffers8[c] = nullptr;
        DLSourceWave.buffers16[c] = nullptr;
        // The size must fall to 0 with the pointers: GrowChannelBuffers trusts it and would
        // otherwise skip allocating a channel whose buffer is gone.
        DLSourceWave.bufferBytes[c] = 0;
    }
}

void FeppingCopyPath(char16_t* destination, const char16_t* text) {
    uint32_t n = 0;
    if (text != nullptr) {
        // The test on n + 1 stops the copy at 1023 units, keeping the last one for the terminator.
        // Longer text is cut, and null text gives an empty path.
        for (; n + 1 < kFeppingPathUnits && text[n] != 0; ++n) destination[n] = text[n];
    }
    destination[n] = 0;
}

uint8_t PowerAssertionHeld = 0;
int32_t PowerAssertionId = -1;
std::atomic<uint8_t> FeppingTaskExists{0};

namespace {
std::mutex feppingSemaphoreLock;
}  // namespace

void SignalFeppingTask() {
    // The null test and the signal share one hold of the lock, so the semaphore cannot be deleted
    // between them.
    std::lock_guard<std::mutex> hold(feppingSemaphoreLock);
    if (FeppingSemaphore != nullptr) SignalSemaphore(FeppingSemaphore);
}

std::unique_lock<std::mutex> LockFeppingSemaphore() {
    return std::unique_lock<std::mutex>(feppingSemaphoreLock);
}
