// The file road of the fepping input (see input_feed.h). Relies on the section table, the workers,
// the wave reader, DLSourceWave and the note image cache.
#include "engine/fepping/input_feed.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "document/document_changes.h"
#include "platform/message_box.h"
#include "document/notes/note_record.h"
#include "document/notes/seam_note_joining.h"
#include "document/notes/slice_store.h"
#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_state.h"
#include "engine/fepping/analysis_workers.h"
#include "engine/fepping/engine_mutexes.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping/run_note_ids.h"
#include "engine/fepping/run_settings.h"
#include "engine/fepping/section_plan.h"
#include "engine/fepping/source_onsets.h"
#include "engine/fepping_options.h"
#include "document/wave/wave_reader.h"
#include "platform/task.h"

namespace {

// Interleaved samples of the last read, kept between reads so a block allocates nothing new.
std::vector<uint8_t> interleavedScratch;

// Least time between two announcements of stale note images while blocks are being queued; the
// feed loop tests it once per block.
constexpr uint32_t kImageRefreshMs = 2000;

// The channel groups of the running run's record.
uint32_t AnalysedChannels() { return DLWorkerRun.channelGroups >= 3 ? 3 : 1; }

// Makes sure each analysed channel buffer holds samples of bytesPerSample bytes. False when one
// cannot grow.
bool GrowChannelBuffers(uint32_t samples, uint32_t bytesPerSample) {
    const uint32_t bytes = samples * bytesPerSample;
    for (uint32_t c = 0; c < AnalysedChannels(); ++c) {
        // Buffers only grow: one that is already large enough is kept, so the blocks of a run are
        // all read into the same memory.
        if (DLSourceWave.bufferBytes[c] >= bytes) continue;
        void* old = bytesPerSample == 2 ? static_cast<void*>(DLSourceWave.buffers16[c]) : DLSourceWave.buffers8[c];
        void* grown = std::realloc(old, bytes);
        // A failed realloc leaves the old block valid. The record still points at it with its old
        // size, so it can be freed later in the usual way.
        if (grown == nullptr) return false;
        if (bytesPerSample == 2) DLSourceWave.buffers16[c] = static_cast<int16_t*>(grown);
        else DLSourceWave.buffers8[c] = static_cast<uint8_t*>(grown);
        DLSourceWave.bufferBytes[c] = bytes;
    }
    return true;
}

uint8_t* ChannelBytes(uint32_t c, uint32_t bytesPerSample) {
    return bytesPerSample == 2 ? reinterpret_cast<uint8_t*>(DLSourceWave.buffers16[c]) : DLSourceWave.buffers8[c];
}

// Ends the run on a failure path so no worker is left waiting for blocks.
bool FailRun() {
    // Used for failures after DLAnalysisStart; earlier failures return false directly because
    // there is no started run to end.
    DLAnalysisFinish();
    return false;
}

// Reads block `block` of the fep range [start, end) into the channel buffers. 1 read, 0 past the
// file's end, -1 when the file cannot be opened.
int32_t ReadSectionBlock(int32_t block, uint32_t start, uint32_t end) {
    const WaveFormat& format = *DLSourceWave.format;
    const uint32_t bytesPerSample = format.bitsPerSample / 8;
    const int64_t hop = DLTrackRecord(-1)->frameSize;
    const int64_t blockFrames = DLWorkerRun.blockFrames;
    const int64_t lead = DLWorkerRun.overlapFrames;
    // Each block is read with the overlap on both sides. With start 0, hop 256, 100 block frames
    // and an overlap of 10, block 0 spans samples -2560 to 28160 and block 1 spans 23040 to 53760,
    // so neighbours share 20 frames. The first start can be negative, hence the signed 64-bit
    // arithmetic.
    const int64_t readStart = static_cast<int64_t>(start) + hop * (blockFrames * block - lead);
    const int64_t readEnd = static_cast<int64_t>(start) + hop * (lead + (block + 1) * blockFrames);
    const uint32_t samples = static_cast<uint32_t>(readEnd - readStart);

    // Held from opening to closing the reader, which also keeps the shared interleavedScratch to
    // one reading thread at a time.
    MutexGuard guard(&WaveFileMutex);
    DLWaveReader reader = {};
    if (DLWaveReaderOpen(&reader, FeppingReadPath, 0) != 0) return -1;
    const int64_t fileFrames = reader.sampleCount == kWaveFieldAbsent ? 0 : reader.sampleCount;
    if (readStart >= fileFrames) {
        DLWaveReaderClose(&reader);
        return 0;
    }
    // The part before the file's first sample is skipped in the buffer, not read: a readStart of
    // -2560 gives a head of 2560 silent samples. When start lies further into the file, the lead
    // is real audio from before the range. A range that ends before first gives wanted = 0 and a
    // wholly silent block.
    const int64_t first = std::max<int64_t>(0, readStart);
    const int64_t stop = std::min<int64_t>(end, readEnd);
    const uint32_t head = static_cast<uint32_t>(first - readStart);
    const uint32_t wanted = stop > first ? static_cast<uint32_t>(stop - first) : 0;
    for (uint32_t c = 0; c < AnalysedChannels(); ++c) {
        uint8_t* buffer = ChannelBytes(c, bytesPerSample);
        // Zeros before the file's first sample and after the range's end: the lead of the first block
        // and the tail of the last.
        std::memset(buffer, bytesPerSample == 1 ? 128 : 0, static_cast<size_t>(samples) * bytesPerSample);
        mmioFlush(reader.handle, 0);
        // Every channel is picked out of the same interleaved frames, and the previous channel's
        // read has moved the stream on, so the position is set again for each one.
        mmioSeek(reader.handle, reader.dataOffset + first * format.blockAlign, 0);
        // The count returned is not needed: whatever a short read does not reach keeps the silence
        // written above.
        DLReadChannelBlock(reader.handle, buffer + static_cast<size_t>(head) * bytesPerSample, wanted * bytesPerSample, c);
    }
    DLWaveReaderClose(&reader);
    return 1;
}

}  // namespace

// Channel 0 yields the average of all source channels, and channel n from 1 up yields source
// channel n - 1. Both bytes and the result count one output channel, not the interleaved data. The
// stream must already stand at the first wanted frame, and it is left after the data read.
uint32_t DLReadChannelBlock(HMMIO stream, void* destination, uint32_t bytes, uint32_t channel) {
    const WaveFormat& format = *DLSourceWave.format;
    const uint32_t channels = format.channels;
    const uint32_t bits = format.bitsPerSample;
    // Zero channels would make the frame size 0 and lead to a division by zero below.
    if (channels == 0 || channels > 16 || (bits != 8 && bits != 16)) return 0;
    // For 16-bit stereo, a request of 2048 bytes is 1024 frames of 4 bytes each, so 4096
    // interleaved bytes are read.
    const uint32_t frames = bytes * 8 / bits;
    const uint32_t frameBytes = channels * bits / 8;
    interleavedScratch.resize(static_cast<size_t>(frames) * frameBytes);
    const int64_t got = mmioRead(stream, interleavedScratch.data(), static_cast<int64_t>(interleavedScratch.size()));
    // An error or the end of the file counts as no frames, and an incomplete last frame is
    // dropped.
    const uint32_t framesRead = got > 0 ? static_cast<uint32_t>(got / frameBytes) : 0;
    // A channel past the source's last one falls back to the last, so a mono source gives the same
    // samples for every channel number.
    const uint32_t source = channel == 0 ? 0 : std::min(channel - 1, channels - 1);
    for (uint32_t f = 0; f < framesRead; ++f) {
        if (bits == 16) {
            const int16_t* frame = reinterpret_cast<const int16_t*>(interleavedScratch.data() + f * frameBytes);
            int16_t value;
            if (channel == 0) {
                int32_t sum = 0;
                for (uint32_t k = 0; k < channels; ++k) sum += frame[k];
                // Division truncates towards zero, so this step rounds stereo halves away from
                // zero: a sum of 3 becomes 4 and gives 2, -3 gives -2, while 4 becomes 5 and still
                // gives 2. The extremes stay within 16 bits.
                if (channels == 2) sum += sum > 0 ? 1 : (sum < 0 ? -1 : 0);
                value = static_cast<int16_t>(sum / static_cast<int32_t>(channels));
            } else {
                value = frame[source];
            }
            std::memcpy(static_cast<uint8_t*>(destination) + 2 * f, &value, 2);
        } else {
            const uint8_t* frame = interleavedScratch.data() + f * frameBytes;
            uint8_t value;
            if (channel == 0) {
                uint32_t sum = 0;
                for (uint32_t k = 0; k < channels; ++k) sum += frame[k];
                value = static_cast<uint8_t>(sum / channels);
            } else {
                value = frame[source];
            }
            static_cast<uint8_t*>(destination)[f] = value;
        }
    }
    return framesRead * bits / 8;
}

// Passes the mix of [start, end) to take in chunks of at most 32768 frames. The sample buffer is
// reused, so the pointer is good only during the call, and take runs with WaveFileMutex held. A
// range that begins at or past the file's end returns true without calling take.
bool DLReadSourceMix(uint32_t start, uint32_t end, const std::function<void(const float*, uint32_t)>& take) {
    const WaveFormat* format = DLSourceWave.format;
    if (format == nullptr || (format->bitsPerSample != 8 && format->bitsPerSample != 16)) return false;
    constexpr uint32_t kChunkFrames = 1 << 15;
    const uint32_t bytesPerSample = format->bitsPerSample / 8;
    std::vector<uint8_t> raw(static_cast<size_t>(kChunkFrames) * bytesPerSample);
    std::vector<float> samples(kChunkFrames);
    MutexGuard guard(&WaveFileMutex);
    DLWaveReader reader = {};
    if (DLWaveReaderOpen(&reader, FeppingReadPath, 0) != 0) return false;
    const uint32_t fileFrames = reader.sampleCount == kWaveFieldAbsent ? 0 : reader.sampleCount;
    const uint32_t stop = std::min(end, fileFrames);
    mmioFlush(reader.handle, 0);
    mmioSeek(reader.handle, reader.dataOffset + static_cast<int64_t>(start) * format->blockAlign, 0);
    for (uint32_t at = start; at < stop;) {
        const uint32_t wanted = std::min(kChunkFrames, stop - at);
        const uint32_t got = DLReadChannelBlock(reader.handle, raw.data(), wanted * bytesPerSample, 0) / bytesPerSample;
        // Without this exit, a file that ends earlier than its header says would keep the loop
        // running, since at would no longer advance.
        if (got == 0) break;
        for (uint32_t i = 0; i < got; ++i) {
            if (bytesPerSample == 2) {
                int16_t value;
                std::memcpy(&value, raw.data() + 2 * i, 2);
                samples[i] = value;
            } else {
                // Unsigned 8-bit samples are centred on 128 and brought to the 16-bit scale: 0
                // becomes -32768, 128 becomes 0 and 255 becomes 32512.
                samples[i] = (static_cast<float>(raw[i]) - 128.0f) * 256.0f;
            }
        }
        take(samples.data(), got);
        at += got;
    }
    DLWaveReaderClose(&reader);
    return true;
}

bool DLQueueBlock(uint32_t startFrame, int32_t firstBlock, int32_t block, bool last, int32_t section) {
    // The same length that GrowChannelBuffers was given, so the whole source buffer is converted,
    // including any silence at its ends.
    const uint32_t samples = DLBlockBufferSamples;
    const uint32_t bits = DLSourceWave.format->bitsPerSample;
    float* channels[3] = {nullptr, nullptr, nullptr};
    for (uint32_t c = 0; c < AnalysedChannels(); ++c) {
        // A buffer a worker gave back: every sample is written below.
        float* out = DLTakeChannelBuffer();
        channels[c] = out;
        if (out == nullptr) continue;
        if (bits == 16 && DLSourceWave.buffers16[c] != nullptr) {
            const int16_t* in = DLSourceWave.buffers16[c];
            for (uint32_t i = 0; i < samples; ++i) out[i] = in[i];
        } else if (bits == 8 && DLSourceWave.buffers8[c] != nullptr) {
            const uint8_t* in = DLSourceWave.buffers8[c];
            for (uint32_t i = 0; i < samples; ++i) out[i] = (static_cast<float>(in[i]) - 128.0f) * 256.0f;
        } else {
            // Returned buffers can still hold an earlier block's samples, so a channel without
            // source data has to be silenced explicitly.
            std::memset(out, 0, sizeof(float) * samples);
        }
    }
    return DLAssignBlockToWorker(channels, startFrame, firstBlock, block, last, section);
}

bool DLQueueSectionBlock(int32_t section, int32_t block) {
    int32_t first = 0;
    bool last = false;
    {
        // The lock covers only the table reads. WorkerMutex ranks before SectionMutex, so it must
        // be released before the block goes to a worker.
        MutexGuard guard(&SectionMutex);
        first = DLSections[section].firstBlock;
        // endBlock is exclusive: in a section with endBlock 8, block 7 is the last. A stop request
        // also marks the current block as last, because the feed loop then queues no more.
        last = FeppingStopRequested.load() != 0 || block == DLSections[section].endBlock - 1;
    }
    return DLQueueBlock(DLWorkerRun.blockFrames * static_cast<uint32_t>(block), first, block, last, section);
}

bool DLFeedContinue(uint32_t ignored, uint32_t readStartTick) {
    (void)ignored;
    (void)readStartTick;
    if (FeppingStopRequested.load() != 0) return false;
    // A file fep has no end test here; its loop ends when DLNextSectionBlock returns a negative
    // section or a read falls past the file's end.
    if (RecordingActive.load() == 0) return true;
    if (FeppingInputLayerRecording.load() >= 0 && DLFeed.totalSamples != 0) {
        const DLTrack* track = DLTrackRecord(-1);
        const int64_t hop = track != nullptr ? track->frameSize : 0;
        const int64_t block = static_cast<int64_t>(DLWorkerRun.blockFrames) * hop;
        // One extra block is allowed beyond the total. With 100000 samples in all, a start of 0
        // and blocks of 25600, a current sample of 120000 leaves 5600 and goes on, while 125600
        // leaves 0 and stops.
        const int64_t left = static_cast<int64_t>(DLFeed.totalSamples) -
                             (static_cast<int64_t>(DLFeed.currentSample) - DLFeed.startSample) + block;
        if (left < 1) return false;
    }
    return true;
}

void DLJoinSectionSeams(const DLRunSettings& run) {
    // A single section has no inner boundary, so there is nothing to join.
    if (DLSectionCount < 2) return;
    MutexGuard slices(&SliceStoreMutex);
    {
        MutexGuard layers(&LayerCacheMutex);
        DLTrack* track = DLTrackRecord(-1);
        if (track != nullptr) {
            DLTrackSortNoteList(track->noteLists[0].notes, track->noteLists[0].count, -1);
            const int32_t blockFrames = static_cast<int32_t>(run.blockFrames);
            uint32_t joins = 0;
            for (uint32_t i = 0; i + 1 < DLSectionCount; ++i) {
                // The run's frames lie AnalysisStartFrame further on in the track.
                const int32_t seam = AnalysisStartFrame + blockFrames * DLSections[i].endBlock - blockFrames / 2;
                // The seam lies half a block before the section's end: with 100 frames per block,
                // endBlock 8 and AnalysisStartFrame 0, it is frame 750, the middle of block 7.
                DLJoinNotesAtFrame(seam, &joins, 1, 1);
            }
        }
    }
    // Announced once after all seams, when LayerCacheMutex has been released but SliceStoreMutex
    // is still held.
    AnnounceDocumentChange({DocumentChange::NoteImagesStale, -1, -1, kNoteImagesDropNow});
}

bool DLOpenFullWaveFileInConcurrentSections() {
    uint32_t start = 0;
    uint32_t end = 0;
    // Nothing has been started yet, so this and the track test can simply return. From
    // DLAnalysisStart on, each way out passes through DLAnalysisFinish.
    if (!DLPlanSourceSections(FeppingReadPath, &start, &end)) return false;
    if (DLTrackRecord(-1) == nullptr) return false;
    DLAnalysisStart(true, false);
    const uint32_t bits = DLSourceWave.format->bitsPerSample;
    if ((bits != 8 && bits != 16) || !GrowChannelBuffers(DLBlockBufferSamples, bits / 8)) return FailRun();
    uint32_t lastImageClear = GetTickCountLow32();
    int32_t block = 0;
    int32_t section = DLNextSectionBlock(&block);
    while (section >= 0) {
        const int32_t read = ReadSectionBlock(block, start, end);
        if (read < 0) {
            ShowMessage(0, u"Input Wave file could not be opened by DLOpenFullWaveFileInConcurrentSections (2)", 0);
            return FailRun();
        }
        // Running past the file's end is not a failure: the blocks already queued are finished,
        // numbered and joined as usual.
        if (read == 0) break;
        if (!DLQueueSectionBlock(section, block)) {
            DLShowCoreRamMessage(DLWorkerCount, 0);
            return FailRun();
        }
        if (TickDifferenceMs(lastImageClear, GetTickCountLow32()) >= kImageRefreshMs) {
            AnnounceDocumentChange({DocumentChange::NoteImagesStale, -1, -1, kNoteImagesDropNow});
            lastImageClear = GetTickCountLow32();
        }
        // Tested after queueing, so a stop seen here leaves the blocks already handed over to be
        // finished below.
        if (!DLFeedContinue(0, 0)) break;
        section = DLNextSectionBlock(&block);
    }
    // The seams are joined once every worker has stored its blocks: a worker still analysing a block
    // next to a seam would otherwise store its notes after the join and leave them split.
    DLAnalysisFinish();
    {
        // The new notes' ids, the same whatever order the workers analysed and stored their blocks in.
        MutexGuard slices(&SliceStoreMutex);
        DLTrack* track = DLTrackRecord(-1);
        // Numbering comes before the seams are joined, and a negative FepFirstNewNote counts as 0
        // so that the unsigned conversion cannot wrap.
        DLNumberRunNoteIds(track != nullptr ? &track->noteLists[0] : nullptr,
                           static_cast<uint32_t>(std::max(0, FepFirstNewNote)));
    }
    // Called outside the block above, since it takes SliceStoreMutex itself, followed by
    // LayerCacheMutex.
    DLJoinSectionSeams(DLWorkerRun);
    // The new notes are split where the recording's attacks are heard.
    if (FeppingStopRequested.load() == 0) DLDetectSourceOnsets(start, end);
    // A stopped run also returns true, having skipped only the onset step; false is kept for
    // failures to plan, allocate, open or queue, or for a lack of a current track.
    return true;
}
