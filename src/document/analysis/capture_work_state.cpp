// The capture's process-wide state (see capture_work_state.h). Blocks come from the process heap of
// platform/memory_blocks.h. Main thread.
#include "document/analysis/capture_work_state.h"

#include "platform/memory_blocks.h"

namespace {

// Holds the capture globals and returns format and buffers to their defaults; the reset leaves
// both byte counts as they are.
constexpr uint32_t kCaptureRate = 48000;

}  // namespace

WaveFormat CaptureFormatRecord = {kWaveFormatPcm, 1, kCaptureRate, kCaptureRate * 2, 2, 16, 0, 0};
WaveFormat* CaptureFormatInUse = &CaptureFormatRecord;
bool StereoCaptureSetting = false;
void* CaptureWorkBuffers[kCaptureWorkBufferCount] = {};
uint32_t CaptureDataSize = 0;
uint64_t CapturedByteCount = 0;

void CaptureStateReset() {
    for (void*& buffer : CaptureWorkBuffers) {
        if (buffer != nullptr) HeapFree(GetProcessHeap(), 0, buffer);
        buffer = nullptr;
    }
    // The default record is static storage, so only a separate heap block may go to HeapFree.
    if (CaptureFormatInUse != &CaptureFormatRecord && CaptureFormatInUse != nullptr) {
        HeapFree(GetProcessHeap(), 0, CaptureFormatInUse);
    }
    // Repointing after the free leaves no dangling pointer, and a second reset finds nothing to
    // free.
    CaptureFormatInUse = &CaptureFormatRecord;
    const uint16_t channels = StereoCaptureSetting ? 2 : 1;
    CaptureFormatRecord.formatTag = kWaveFormatPcm;
    CaptureFormatRecord.channels = channels;
    CaptureFormatRecord.sampleRate = kCaptureRate;
    CaptureFormatRecord.bitsPerSample = 16;
    CaptureFormatRecord.blockAlign = static_cast<uint16_t>(channels * 2);
    // 48000 frames of 2 bytes give 96000 per channel, so stereo gives 192000; a changed
    // kCaptureRate needs this literal changed too.
    CaptureFormatRecord.avgBytesPerSecond = channels * 96000u;
    CaptureFormatRecord.extensionSize = 0;
    CaptureFormatRecord.padding = 0;
}
