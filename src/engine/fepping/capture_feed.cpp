// The capture road of the fepping input (see capture_feed.h). Relies on the capture writer's byte
// count (document/analysis/capture_work_state.h), the workers, the slice store's block sequence and
// DLSourceWave.
#include "engine/fepping/capture_feed.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/message_box.h"
#include "document/analysis/capture_work_state.h"
#include "document/notes/note_access.h"
#include "document/notes/note_record.h"
#include "document/notes/slice_store.h"
#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_state.h"
#include "engine/fepping/analysis_workers.h"
#include "engine/fepping/engine_mutexes.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping/input_feed.h"
#include "engine/fepping/run_settings.h"
#include "document/wave/wave_reader.h"
#include "platform/task.h"

namespace {

// The block drellumWaveformData is handing on: its start frame and last flag.
struct PendingCaptureBlock {
    // Passed through file state because AnalysisFeedSequencedBlock has no parameters for these two
    // values. drellumWaveformData sets them just before that call, and DLQueueCaptureBlock reads
    // them further down the same call chain.
    uint32_t startFrame;
    bool last;
};
PendingCaptureBlock pendingBlock = {0, false};
// Set when a block found no worker able to take it.
std::atomic<bool> noWorkerCouldStart{false};

// Poll period of the wait for captured audio, so a finished capture is seen even without a signal.
constexpr int32_t kCaptureWaitMs = 100;

// The channel groups of the running run's record.
uint32_t AnalysedChannels() { return DLWorkerRun.channelGroups >= 3 ? 3 : 1; }

// Sizes are for one channel, while positions in the file count all channels. With 100 block
// frames, a hop of 512 and 16-bit samples, blockBytes is 100 x 512 x 2 = 102400.
struct CaptureGeometry {
    uint32_t bytesPerSample;
    uint32_t blockBytes;  // F x hop samples, per channel
    uint32_t leadBytes;   // L x hop samples, per channel
};

// Bytes available past the current sample, per channel, under WaveFileMutex.
uint32_t AvailableBytes(const CaptureGeometry& g, bool inputLayer) {
    MutexGuard guard(&WaveFileMutex);
    const uint32_t blockAlign = std::max<uint32_t>(1, DLSourceWave.format->blockAlign);
    const int64_t capturedFrames = static_cast<int64_t>(CapturedByteCount) / blockAlign;
    // The first block also reads the lead, so afterwards the file position runs one lead ahead of
    // currentSample, and those bytes are subtracted. For 16-bit stereo, 40000 captured bytes are
    // 10000 frames; at sample 4000 with a 2000-byte lead, 6000 x 2 - 2000 = 10000 bytes remain.
    const int64_t available = (capturedFrames - DLFeed.currentSample) * g.bytesPerSample -
                              (inputLayer ? 0 : static_cast<int64_t>(g.leadBytes));
    // Clamped before the cast, since a negative amount would turn into a very large unsigned one
    // and look like a full block.
    return static_cast<uint32_t>(std::max<int64_t>(0, available));
}

// Reads `bytes` per channel at the byte position into the channel buffers after the kept context.
// -1 when the file cannot be opened (both mutexes released by the caller's guards).
int32_t ReadCaptureBlock(const CaptureGeometry& g, uint32_t need, uint32_t bytes, bool firstBlock) {
    MutexGuard guard(&WaveFileMutex);
    DLWaveReader reader = {};
    if (DLWaveReaderOpen(&reader, FeppingReadPath, 0) != 0) return -1;
    // 8-bit wave samples are unsigned with their midpoint at 128; 16-bit samples are signed around
    // 0.
    const uint8_t silence = g.bytesPerSample == 1 ? 128 : 0;
    const uint32_t channels = AnalysedChannels();
    uint32_t delivered = 0;
    uint32_t prefix = 0;
    for (uint32_t c = 0; c < channels; ++c) {
        // Both cases come to one block plus two leads, because need already contains one lead for
        // the first block.
        const uint32_t size = firstBlock ? need + g.leadBytes : need + 2 * g.leadBytes;
        void* old = g.bytesPerSample == 2 ? static_cast<void*>(DLSourceWave.buffers16[c]) : DLSourceWave.buffers8[c];
        // The size passed is never below the current one, so the samples kept from the previous
        // block survive. If the allocation fails, the old buffer stays valid and the channel is
        // skipped.
        uint8_t* grown = static_cast<uint8_t*>(std::realloc(old, std::max(size, DLSourceWave.bufferBytes[c])));
        if (grown == nullptr) continue;
        if (g.bytesPerSample == 2) DLSourceWave.buffers16[c] = reinterpret_cast<int16_t*>(grown);
        else DLSourceWave.buffers8[c] = grown;
        if (DLSourceWave.bufferBytes[c] < size) DLSourceWave.bufferBytes[c] = size;
        if (firstBlock) {
            prefix = g.leadBytes;
            std::memset(grown, silence, prefix);
        } else {
            // The last 2 L frames held become the context before the new block, right-aligned.
            prefix = 2 * g.leadBytes;
            const uint32_t held = std::min(DLSourceWave.heldBytes, prefix);
            // With a block of 10000 bytes and a lead of 2000, the first read leaves 14000 held;
            // bytes 10000 to 13999 move to the front and the new block follows at 4000. The ranges
            // can overlap when little is held, hence memmove.
            std::memmove(grown + (prefix - held), grown + (DLSourceWave.heldBytes - held), held);
            std::memset(grown, silence, prefix - held);
        }
        if (g.bytesPerSample == 1 && c > 0 && delivered != bytes) ShowMessage(0, u"Channel read files out of sync", 0);
        mmioFlush(reader.handle, 0);
        // Every channel is picked out of the same interleaved stretch, so the position goes back
        // to the block's start for each.
        mmioSeek(reader.handle, static_cast<int64_t>(reader.dataOffset) + DLFeed.bytePosition, 0);
        delivered = bytes > 0 ? DLReadChannelBlock(reader.handle, grown + prefix, bytes, c) : 0;
        // A short read is filled up with silence to the full block, so the tail does not keep
        // samples from the block before.
        std::memset(grown + prefix + delivered, silence, need - std::min(need, delivered));
    }
    // Converts one channel's bytes to file bytes: 12000 delivered in 16-bit stereo are 6000
    // frames, or 24000 bytes.
    DLFeed.bytePosition += delivered / g.bytesPerSample * DLSourceWave.format->blockAlign;
    // Updated after the loop because each channel needs the previous value to find its context.
    // Padding is not counted, so the next context ends at real audio.
    DLSourceWave.heldBytes = prefix + delivered;
    DLSourceWave.heldSamples = DLSourceWave.heldBytes / g.bytesPerSample;
    DLWaveReaderClose(&reader);
    return 1;
}

// For exits after DLAnalysisStart has succeeded: the workers must be stopped and the run freed
// before the thread returns.
bool Fail() {
    DLAnalysisFinish();
    return false;
}

}  // namespace

// Gives the workers buffers of their own, since the caller's samples go away when
// drellumWaveformData returns. They come from calloc because whoever takes them over frees them,
// and the zeros cover a block shorter than the buffer.
void DLQueueCaptureBlock(const float* const* channels, uint32_t channelCount, uint32_t frames, uint32_t sequence) {
    float* copies[3] = {nullptr, nullptr, nullptr};
    for (uint32_t c = 0; c < channelCount && c < 3; ++c) {
        copies[c] = static_cast<float*>(std::calloc(std::max(frames, DLBlockBufferSamples), sizeof(float)));
        if (copies[c] != nullptr && channels[c] != nullptr) std::memcpy(copies[c], channels[c], sizeof(float) * frames);
    }
    // Ownership of the copies passes on whatever the result. A block dropped because of a stop
    // returns true, so it does not raise the flag.
    if (!DLAssignBlockToWorker(copies, pendingBlock.startFrame, 0, static_cast<int32_t>(sequence), pendingBlock.last, -1)) {
        noWorkerCouldStart.store(true);
    }
}

bool drellumWaveformData() {
    const DLTrack* track = DLTrackRecord(-1);
    const uint32_t hop = track != nullptr ? track->frameSize : 0;
    const uint32_t rate = DLSourceWave.format->sampleRate;
    const uint32_t bits = DLSourceWave.format->bitsPerSample;
    const uint32_t leadBytes = DLWorkerRun.overlapFrames * hop * bits / 8;
    const uint32_t old = DLFeed.currentSample;
    DLFeed.currentSample += DLWorkerRun.blockFrames * hop;
    // With a start of 0, a total of 200000 and blocks of 51200 samples, the fourth block reaches
    // 204800 and ends the feed.
    const bool endReached = RecordingActive.load() != 0 && DLFeed.totalSamples != 0 &&
                            DLFeed.currentSample >= DLFeed.startSample + DLFeed.totalSamples;

    // The block as floats: the same conversion as the file road's queue.
    const uint32_t samples = DLBlockBufferSamples;
    std::vector<float> channelData(static_cast<size_t>(samples) * AnalysedChannels(), 0.0f);
    const float* channels[3] = {nullptr, nullptr, nullptr};
    for (uint32_t c = 0; c < AnalysedChannels(); ++c) {
        float* out = channelData.data() + static_cast<size_t>(c) * samples;
        // Limited by what the buffer can hold; the remaining floats stay 0. The lower bound of 8
        // bits avoids a division by zero.
        const uint32_t held = std::min(samples, DLSourceWave.bufferBytes[c] * 8 / std::max<uint32_t>(8, bits));
        for (uint32_t i = 0; i < held; ++i) {
            // 8-bit samples are brought to the 16-bit range: 0 becomes -32768, 128 becomes 0 and
            // 255 becomes 32512.
            out[i] = bits == 16 ? static_cast<float>(DLSourceWave.buffers16[c][i])
                                : (static_cast<float>(DLSourceWave.buffers8[c][i]) - 128.0f) * 256.0f;
        }
        channels[c] = out;
    }
    pendingBlock.startFrame = static_cast<uint32_t>(std::max(0, DLTimeToFrame(-1, rate > 0 ? static_cast<double>(old) / rate : 0.0)));
    pendingBlock.last = FeppingStopRequested.load() != 0;
    AnalysisFeedSequencedBlock(channels, AnalysedChannels(), samples);

    // The first read carries an extra lead that is not new block audio. For a block of 102400
    // bytes and a lead of 4096, 106496 are read: the excess is 102400 - 106496 + 4096 = 0 and the
    // new samples are 102400 x 8 / 16 = 51200.
    const int64_t firstLead = old == DLFeed.startSample ? leadBytes : 0;
    const int64_t excessBytes = static_cast<int64_t>(DLFeed.currentSample - old) * bits / 8 - DLFeed.lastReadBytes + firstLead;
    if (excessBytes < 0) ShowMessage(0, u"excessBytes is negative in drellumWaveformData() - data may be corrupted.", 0);
    const int64_t newSamples = (static_cast<int64_t>(DLFeed.lastReadBytes) - firstLead) * 8 / std::max<uint32_t>(1, bits);
    if (newSamples < 0) ShowMessage(0, u"Negative sample number", 0);
    DLSourceWave.totalBytes += DLFeed.lastReadBytes;
    DLSourceWave.totalSamples += static_cast<uint32_t>(std::max<int64_t>(0, newSamples));
    return endReached;
}

bool DLOpenWaveFileDataThread() {
    const WaveFormat& format = *DLSourceWave.format;
    if (format.channels == 0 || format.sampleRate == 0 || (format.bitsPerSample != 8 && format.bitsPerSample != 16)) {
        return true;
    }
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->frameSize == 0) return true;
    // Must precede the geometry below, which uses the frame counts in DLWorkerRun that this call
    // publishes. The earlier returns need no DLAnalysisFinish because no run exists yet.
    if (!DLAnalysisStart(false, false)) return true;
    noWorkerCouldStart.store(false);
    CaptureGeometry g;
    g.bytesPerSample = format.bitsPerSample / 8;
    g.blockBytes = DLWorkerRun.blockFrames * track->frameSize * g.bytesPerSample;
    g.leadBytes = DLWorkerRun.overlapFrames * track->frameSize * g.bytesPerSample;

    for (;;) {
        const bool inputLayer = FeppingInputLayerRecording.load() >= 0;
        if (RecordingActive.load() == 0 || inputLayer) {
            DLWaveReader reader = {};
            {
                MutexGuard guard(&WaveFileMutex);
                if (DLWaveReaderOpen(&reader, FeppingReadPath, 0) != 0) {
                    // Released by hand so that the file is not locked while the message is shown
                    // and Fail waits for the workers.
                    guard.Release();
                    ShowMessage(0, u"Input Wave file could not be opened by DLOpenWaveFileDataThread (1)", 0);
                    return Fail();
                }
                DLFeed.totalSamples = reader.sampleCount == kWaveFieldAbsent ? 0 : reader.sampleCount;
                DLWaveReaderClose(&reader);
            }
            if (RecordingActive.load() == 0 && DLFeed.startSample + DLFeed.totalSamples <= DLFeed.currentSample) break;
        }
        const bool firstBlock = DLFeed.currentSample == DLFeed.startSample;
        const uint32_t need = g.blockBytes + (firstBlock ? g.leadBytes : 0);
        uint32_t bytes = 0;
        while (RecordingActive.load() != 0) {
            bytes = std::min(need, AvailableBytes(g, inputLayer));
            // A full block normally ends the wait. An input layer or a stop request takes what is
            // there, possibly 0 bytes, and ReadCaptureBlock pads the rest.
            if (bytes >= need || inputLayer || FeppingStopRequested.load() != 0) break;
            WaitOnSemaphore(FeppingSemaphore, kCaptureWaitMs);
        }
        if (RecordingActive.load() == 0) break;
        const uint32_t readTick = GetTickCountLow32();
        // Held over both the read and the hand-over, so the feed position and the shared channel
        // buffers change together.
        MutexGuard input(&InputMutex);
        if (ReadCaptureBlock(g, need, bytes, firstBlock) < 0) {
            input.Release();
            ShowMessage(0, u"Input Wave file could not be opened by DLOpenWaveFileDataThread (2)", 0);
            return Fail();
        }
        if (bytes > 0) {
            DLFeed.lastReadBytes = bytes;
            const bool ended = drellumWaveformData();
            if (noWorkerCouldStart.load()) {
                input.Release();
                // A limit of 0 makes the message report that none of the workers fit. It comes
                // before Fail, which ends the run whose worker count it shows.
                DLShowCoreRamMessage(DLWorkerCount, 0);
                return Fail();
            }
            // Leaving the loop body destroys the guard, so InputMutex is free before
            // DLAnalysisFinish waits for the workers.
            if (ended) break;
        }
        input.Release();
        if (!DLFeedContinue(0, readTick)) break;
    }
    DLAnalysisFinish();
    return true;
}

uint32_t AnalysisInputBlocks = 0;
uint32_t AnalysisInputLastSequence = 0;

void AnalysisInputFeed(const float* const* channels, uint32_t channelCount, uint32_t frames, uint32_t sequence) {
    ++AnalysisInputBlocks;
    AnalysisInputLastSequence = sequence;
    DLQueueCaptureBlock(channels, channelCount, frames, sequence);
}

// The sequence number becomes the block number, from which DLStoreBlockSlices derives the store
// position, so each block must take exactly one number, in feed order.
void AnalysisFeedSequencedBlock(const float* const* channels, uint32_t channelCount, uint32_t frames) {
    AnalysisInputFeed(channels, channelCount, frames, SliceStoreNextFeedSequence());
}
