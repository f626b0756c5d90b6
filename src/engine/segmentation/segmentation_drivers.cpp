// The segmentation drivers (see segmentation_drivers.h): band records rebuilt from the unpitched band
// table, the region steps run in order, carried regions, per-mode measurement and the band-energy
// query. Works on one worker's band-record ring and signals; no lock (the hand-over orders blocks).
#include "engine/segmentation/segmentation_drivers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_record.h"
#include "document/tracks/pan_gains.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/analysis_support.h"
#include "engine/analysis/band_tracks.h"
#include "engine/analysis/block_handover.h"
#include "engine/analysis/frame_lists.h"
#include "engine/analysis/measurement_windows.h"
#include "engine/analysis/onset_splitting.h"
#include "engine/analysis/sinusoid_measurement.h"
#include "engine/analysis/sinusoid_synthesis.h"
#include "engine/segmentation/band_noise_levels.h"
#include "engine/segmentation/band_records.h"
#include "engine/segmentation/low_hit_marking.h"
#include "engine/segmentation/region_layers.h"
#include "engine/segmentation/region_merging.h"
#include "engine/segmentation/segment_frame_ranges.h"
#include "engine/segmentation/segmentation_internal.h"

namespace {

// M: 1 for a mono source, 3 for stereo (mix, left, right).
uint32_t ChannelModes(const DLBlockState* worker) {
    return worker->run.channelGroups >= 3 ? 3 : 1;
}

// Writes a band record's layer-0 values from its measurement (measured[1] and [2] for stereo, [0] mono).
void WriteMeasured(DLBandRecord& record, const DLPartialRecord* measured, uint32_t m) {
    float* layer0 = record.layers[0];
    uint32_t packed = 0;
    if (m >= 3) {
        const float levels[3] = {0.0f, measured[1].amplitude, measured[2].amplitude};
        record.pan = static_cast<int16_t>(DLPanFromChannelLevels(levels));
        layer0[1] = static_cast<float>(layer0[1] +
                                       (static_cast<double>(measured[1].amplitude) + measured[2].amplitude) * 0.5);
        DLPackPhasePair(&packed, measured[1].phase, measured[2].phase);
        layer0[kBandColumnLeft] = measured[1].amplitude;
        layer0[kBandColumnRight] = measured[2].amplitude;
        layer0[2] = measured[1].phase;
        layer0[3] = measured[2].phase;
    } else {
        record.pan = 0;
        layer0[1] += measured[0].amplitude;
        DLPackPhasePair(&packed, measured[0].phase, measured[0].phase);
        layer0[kBandColumnLeft] = measured[0].amplitude;
        layer0[kBandColumnRight] = measured[0].amplitude;
        layer0[2] = measured[0].phase;
        layer0[3] = measured[0].phase;
    }
    std::memcpy(&layer0[0], &packed, sizeof packed);  // the pair's bits, kept exactly
}

// DLMeasureAtFrequency(worker, w.frame, 0, records, 1, compress, frequency) for a stereo source, read
// from a ready window of that frame.
void MeasureOnWindow(const DLInputWindowPair& w, float frequency, bool compress, const DLStoredPhasePass* stored,
                     DLPartialRecord* records) {
    for (uint32_t c = 1; c < 3; ++c) {
        DLPartialRecord& r = records[c];
        r = DLPartialRecord{};
        r.bandSelector = -1;
        r.panSide = c;
        r.windowStart = w.start;
        r.windowEnd = w.end;
        r.frequency = frequency;
    }
    DLMeasureInputWindowPair(w, &records[1], &records[2], stored);
    for (uint32_t c = 1; c < 3; ++c) {
        if (compress) records[c].amplitude = DLCompressAmplitude(records[c].amplitude);
    }
}

// Frames of a block whose band measurements run together, frequency by frequency: one frequency's stored
// phase pass is made once for them and stays in the cache while their windows are read. A whole block
// at 44.1 kHz (64 frames) is one tile, so each frequency's pass is made once a block.
constexpr uint32_t kWindowTileFrames = 64;

// A worker thread's scratch for measuring the band records of a tile's frames by windows (kept from
// block to block, grown as needed).
struct BandWindowScratch {
    std::vector<float> samples;              // two window lengths a frame: its windowed left and right
    std::vector<DLInputWindowPair> windows;  // a frame's window; not ready when measured the usual way
    std::vector<DLBandRecord*> records;      // a frame's ring records
    std::vector<float> pass;                 // one frequency's stored phase pass
};

thread_local BandWindowScratch threadBandWindows;

// The frequencies of the band records a frame gets from the unpitched band table, in record order;
// returns their count.
uint32_t FrameBandFrequencies(float frequencies[kMaxFrameBandRecords]) {
    uint32_t index = 0;
    for (uint32_t t = 0; t <= kMaxBandTableEntries; ++t) {
        const DLBandTableEntry& entry = DLBandTable.entries[t];
        if (entry.kind == 0) break;
        const uint32_t n = entry.binCount > 0.0f ? static_cast<uint32_t>(entry.binCount) : 0;
        if (n == 0 || index > kMaxFrameBandRecords - 1) continue;
        for (uint32_t k = 1; k <= n && index < kMaxFrameBandRecords; ++k) {
            frequencies[index++] = DLUnpitchedBandFrequency(entry.kind, k);
        }
    }
    return index;
}

}  // namespace

void DLCarriedRegionsFree(DLSegRegion* carried, uint32_t count) {
    if (carried == nullptr) return;
    for (uint32_t i = 0; i < count; ++i) delete[] carried[i].endProfile;
    delete[] carried;
}

void DLMeasureAtFrequency(DLBlockState* worker, int32_t frame, int32_t offset, DLPartialRecord* records,
                          uint32_t noBandSelector, uint32_t compress, float frequency) {
    const uint32_t m = ChannelModes(worker);
    for (uint32_t c = (m >= 3 ? 1 : 0); c < m; ++c) {
        DLPartialRecord& r = records[c];
        r = DLPartialRecord{};
        r.bandSelector = noBandSelector != 0 ? -1 : static_cast<int32_t>(DLBandForFrequency(1, frequency));
        r.panSide = c;
        int32_t start = 0;
        int32_t end = 0;
        DLFrameSampleRange(frame, offset, &start, &end);
        r.windowStart = static_cast<uint32_t>(std::max(0, start));
        r.windowEnd = static_cast<uint32_t>(std::max(0, end));
        r.frequency = frequency;
    }
    const uint32_t measureFrame = static_cast<uint32_t>(std::max(0, frame - offset));
    if (m >= 3) {
        DLMeasurePartialPair(worker, measureFrame, &records[1], &records[2], 1, 0, 0);
    } else {
        DLMeasurePartial(worker, measureFrame, &records[0], 1, 0, 0);
    }
    for (uint32_t c = (m >= 3 ? 1 : 0); c < m; ++c) {
        if (compress != 0) records[c].amplitude = DLCompressAmplitude(records[c].amplitude);
    }
}

float DLBandEnergyNear(DLBlockState* worker, int32_t frame, uint32_t channel, uint32_t layerMask, uint32_t tag,
                       float frequency) {
    float low = 0.0f;
    float high = 0.0f;
    DLSegmentFrequencyLimits(worker->run, &low, &high);
    if (!(frequency >= low && frequency <= high) || high <= 0.0f) return 0.0f;
    const int64_t first = static_cast<int64_t>(worker->firstFrame) - DLHistoryFrames;
    const int64_t end = static_cast<int64_t>(worker->endFrame) + DLLookaheadFrames;
    if (frame < first || frame >= end) return 0.0f;
    uint32_t count = 0;
    const DLBandRecord* records = DLBandRingFrame(worker, frame, &count);
    if (records == nullptr || count == 0) return 0.0f;
    const float reach = DLBandTable.binWidth / 1.9f;
    float best = 0.0f;
    for (uint32_t k = 0; k < count; ++k) {
        const DLBandRecord& record = records[k];
        if (record.frequency < frequency - reach) continue;
        if (record.frequency > frequency + reach) break;
        float sum = 0.0f;
        for (uint32_t h = 0; h < kBandRecordLayers; ++h) {
            if ((layerMask & (1u << h)) == 0) continue;
            if (tag != 0 && record.tag[h] != tag) continue;
            const float a = (channel == 0 || channel == 255) ? DLBandRecordAmplitude(&record, h)
                                                             : record.layers[h][kBandColumnLeft + std::min(channel - 1, 1u)];
            sum += DLExpandAmplitude(a);
        }
        best = std::max(best, sum);
    }
    return DLCompressAmplitude(best);
}

void DLRegionCarryOver(DLBlockState* worker, DLSegRegion* regions, uint32_t count, DLSegRegion** carried,
                       uint32_t* carriedCount) {
    *carried = nullptr;
    *carriedCount = 0;
    const int32_t endFrame = worker->endFrame;
    uint32_t keep = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (regions[i].startFrame <= endFrame - 1 && regions[i].endFrame >= endFrame) ++keep;
    }
    DLSegRegion* out = new (std::nothrow) DLSegRegion[std::max(keep, 1u)]();
    uint32_t n = 0;
    const uint32_t blockFrames = worker->run.blockFrames;
    const auto lower = [blockFrames](uint16_t frame) {
        return static_cast<uint16_t>(frame > blockFrames ? frame - blockFrames : 0);
    };
    for (uint32_t i = 0; i < count; ++i) {
        DLSegRegion& region = regions[i];
        const bool carry = region.startFrame <= endFrame - 1 && region.endFrame >= endFrame;
        if (!carry || out == nullptr) {
            delete[] region.endProfile;
            region.endProfile = nullptr;
            continue;
        }
        DLSegRegion copy = region;
        if (copy.peakFrame >= endFrame) copy.strength = 0.0f;
        copy.startFrame = lower(copy.startFrame);
        copy.endFrame = lower(copy.endFrame);
        copy.peakFrame = lower(copy.peakFrame);
        copy.share = nullptr;
        copy.profile = nullptr;
        region.endProfile = nullptr;  // the copy owns it now
        out[n++] = copy;
    }
    *carried = out;
    *carriedCount = n;
}

void DLSegmentBlock(DLBlockState* worker, int32_t firstFrame, int32_t lastFrame, DLSegRegion* carriedIn,
                    uint32_t carriedInCount, DLSegRegion** carriedOut, uint32_t* carriedOutCount,
                    bool shareBackground) {
    *carriedOut = nullptr;
    *carriedOutCount = 0;
    const float binWidth = DLBandTable.binWidth;
    const uint32_t k500 = binWidth > 0.0f ? static_cast<uint32_t>(std::max(1, SegNearest(500.0 / binWidth))) : 1;
    DLCoarseBandWidth = binWidth * static_cast<float>(k500);
    if (SegDefaultPath(worker)) DLMarkLowHits(worker, firstFrame - static_cast<int32_t>(DLHistoryFrames), lastFrame);
    uint32_t nb = 0;
    DLCoarseBandLevel* levels = DLBandNoiseLevels(worker, k500, 3, firstFrame, lastFrame, &nb);
    uint32_t count = 0;
    DLSegRegion* regions = nullptr;
    if (levels != nullptr) {
        regions = DLRegionFindAll(worker, levels, nb, &count, firstFrame, lastFrame, carriedIn, carriedInCount);
    }
    DLRegionCarryOver(worker, regions, count, carriedOut, carriedOutCount);
    if (levels != nullptr) {
        DLRegionClassify(worker, nb, k500, firstFrame, 0, &regions, &count, *carriedOut, *carriedOutCount);
        DLRegionAssignLayers(worker, nb, k500, regions, count, firstFrame, lastFrame, shareBackground);
    }
    DLRegionListFree(&regions, &count);

    const uint32_t m = ChannelModes(worker);
    for (int32_t f = firstFrame; f <= lastFrame; ++f) {
        uint32_t n = 0;
        DLBandRecord* records = DLBandRingFrame(worker, f, &n);
        for (uint32_t k = 0; k < n; ++k) {
            for (uint32_t h = 0; h < kBandRecordLayers; ++h) {
                for (uint32_t c = (m >= 3 ? 1 : 0); c < m; ++c) {
                    float& a = records[k].layers[h][kBandColumnLeft + (c > 0 ? c - 1 : 0)];
                    a = DLCompressAmplitude(a);
                }
            }
        }
    }
    DLBandNoiseLevelsFree(levels);
}

namespace {

// E, the last frame a block's segmentation works on. A fep has no analysis time limit, so E is never
// lowered and the block's frame offset within the analysis is not needed; nothing reads the band
// table's largest band count, so it is not kept.
int64_t SegmentedEndFrame(const DLBlockState* worker) {
    const bool segment = SegModeA(worker) || SegDefaultPath(worker);
    return static_cast<int64_t>(worker->endFrame) + (segment ? static_cast<int64_t>(DLLookaheadFrames) - 1 : 0);
}

// The last frame whose band records SegmentRange measures: E, or lastNeeded when that is lower and
// nothing segments the block.
int64_t LastMeasuredFrame(const DLBlockState* worker, int64_t lastNeeded) {
    const int64_t e = SegmentedEndFrame(worker);
    return SegModeA(worker) || SegDefaultPath(worker) ? e : std::min(e, lastNeeded);
}

// The samples [start, end) of the windows of frames first .. last; an empty span when last < first.
struct WindowSpan {
    int64_t start = 0;
    int64_t end = 0;
};

WindowSpan FrameWindowSpan(int64_t first, int64_t last) {
    WindowSpan span;
    if (last < first) return span;
    int32_t start = 0;
    int32_t end = 0;
    DLFrameSampleRange(static_cast<int32_t>(first), 0, &start, &end);
    span.start = start;
    DLFrameSampleRange(static_cast<int32_t>(last), 0, &start, &end);
    span.end = end;
    return span;
}

// True when a partial's sinusoid of frame `frame` (its frame of `size` samples and half a frame of
// cross-fade on each side) writes no sample of span.
bool MissesSpan(int64_t frame, int64_t size, const WindowSpan& span) {
    const int64_t pos = size * frame;
    return pos + size + size / 2 <= span.start || pos - size / 2 >= span.end;
}

// DLSegmentRange, with the band records of the frames after lastNeeded left unmeasured when nothing
// segments the block (only a caller that reads no such frame passes one below E).
uint32_t SegmentRange(DLBlockState* worker, uint32_t fromFrame, uint32_t limitToRange, DLSegRegion* carriedIn,
                      uint32_t carriedInCount, DLSegRegion** carriedOut, uint32_t* carriedOutCount,
                      int64_t lastNeeded) {
    *carriedOut = nullptr;
    *carriedOutCount = 0;
    const uint32_t f0 = worker->firstFrame;
    float low = 0.0f;
    float high = 0.0f;
    DLSegmentFrequencyLimits(worker->run, &low, &high);
    if (high == 0.0f && limitToRange != 0) return f0;

    const bool segment = SegModeA(worker) || SegDefaultPath(worker);
    const int64_t e = SegmentedEndFrame(worker);
    const int64_t lastMeasured = LastMeasuredFrame(worker, lastNeeded);

    const uint32_t m = ChannelModes(worker);
    const bool compress = !SegDefaultPath(worker) && !SegModeA(worker);
    // A stereo source's frames are measured by windows, a tile of frames at a time: each frame's window
    // made ready in frame order (the state's caches left as the usual measurement leaves them), then
    // the band frequencies measured one by one over the tile's windows. A frame whose window is not
    // ready is measured the usual way at once.
    float bandFrequencies[kMaxFrameBandRecords];
    uint32_t bandCount = 0;
    const uint32_t length = DLFrameWindowLength();
    const bool byWindows = m >= 3 && length > 0;
    BandWindowScratch& scratch = threadBandWindows;
    if (byWindows) {
        scratch.samples.resize(static_cast<size_t>(kWindowTileFrames) * 2 * length);
        scratch.windows.resize(kWindowTileFrames);
        scratch.records.resize(kWindowTileFrames);
        scratch.pass.resize(DLStoredPhasePassFloats(length));
    }
    const int64_t tile = byWindows ? kWindowTileFrames : std::max<int64_t>(1, lastMeasured - fromFrame + 1);
    const uint32_t frameRecords = FrameBandFrequencies(bandFrequencies);
    for (int64_t t0 = fromFrame; t0 <= lastMeasured; t0 += tile) {
        const int64_t t1 = std::min(lastMeasured, t0 + tile - 1);
        for (int64_t f = t0; f <= t1; ++f) {
            const uint32_t j = static_cast<uint32_t>(f - t0);
            if (byWindows) scratch.windows[j] = DLInputWindowPair{};
            const int32_t slot = DLBandRingSlot(worker, static_cast<int32_t>(f));
            if (slot < 0) continue;
            // A slot's pages that no earlier frame filled are made resident in one call before the
            // records are written, instead of a fault a page (a worker's first blocks).
            const uint32_t filled = worker->bandRecordCounts[slot];
            worker->bandRecordCounts[slot] = 0;
            DLBandRecord* records = worker->bandRecords + static_cast<size_t>(slot) * kMaxFrameBandRecords;
            if (filled < frameRecords) DLPopulateWrittenRange(records, sizeof(DLBandRecord) * frameRecords);
            int32_t start = 0;
            int32_t end = 0;
            DLFrameSampleRange(static_cast<int32_t>(f), 0, &start, &end);
            bool later = false;
            if (byWindows) {
                DLPrepareInputWindowPair(worker, static_cast<uint32_t>(std::max<int64_t>(0, f)),
                                         static_cast<uint32_t>(std::max(0, start)),
                                         static_cast<uint32_t>(std::max(0, end)),
                                         scratch.samples.data() + static_cast<size_t>(j) * 2 * length,
                                         &scratch.windows[j]);
                scratch.records[j] = records;
                later = scratch.windows[j].ready;
            } else {
                DLResetMeasureCache(worker, static_cast<uint32_t>(std::max(0, start)),
                                    static_cast<uint32_t>(std::max(0, end)));
            }
            for (uint32_t index = 0; index < frameRecords; ++index) {
                const float frequency = bandFrequencies[index];
                DLBandRecord& record = records[index];
                record = DLBandRecord{};
                record.frequency = frequency;
                record.tag[0] = kKindBackground;
                record.regionId[0] = 0;
                if (!later && (limitToRange == 0 || (low < frequency && frequency < high))) {
                    DLPartialRecord measured[kMaxChannelGroups] = {};
                    DLMeasureAtFrequency(worker, static_cast<int32_t>(f), 0, measured, 1, compress ? 1 : 0,
                                         frequency);
                    WriteMeasured(record, measured, m);
                }
                record.layers[1][0] = frequency;
                record.origin = 1;
            }
            bandCount = frameRecords;
            worker->bandRecordCounts[slot] = static_cast<uint16_t>(frameRecords);
        }
        if (!byWindows) continue;
        const uint32_t frames = static_cast<uint32_t>(t1 - t0 + 1);
        for (uint32_t i = 0; i < bandCount; ++i) {
            const float frequency = bandFrequencies[i];
            if (!(limitToRange == 0 || (low < frequency && frequency < high))) continue;
            DLStoredPhasePass stored{};
            bool made = false;
            for (uint32_t j = 0; j < frames; ++j) {
                const DLInputWindowPair& w = scratch.windows[j];
                if (!w.ready) continue;
                if (!made) {
                    stored = DLStorePhasePass(frequency, length, scratch.pass.data());
                    made = true;
                }
                DLPartialRecord measured[kMaxChannelGroups];
                MeasureOnWindow(w, frequency, compress, &stored, measured);
                WriteMeasured(scratch.records[j][i], measured, m);
            }
        }
    }

    if (segment) {
        for (int64_t f = f0; f < fromFrame; ++f) {
            uint32_t n = 0;
            DLBandRecord* records = DLBandRingFrame(worker, static_cast<int32_t>(f), &n);
            for (uint32_t k = 0; k < n; ++k) {
                DLBandRecord& record = records[k];
                const float amount = record.layers[0][1];
                if (m < 3) {
                    record.layers[0][kBandColumnLeft] = amount;
                    record.layers[0][kBandColumnRight] = amount;
                } else {
                    float gains[2] = {};
                    DLPanGains(gains, record.pan, 2);
                    record.layers[0][kBandColumnLeft] = amount * gains[0];
                    record.layers[0][kBandColumnRight] = amount * gains[1];
                }
                for (uint32_t h = 1; h < kBandRecordLayers; ++h) {
                    record.layers[h][kBandColumnLeft] = 0.0f;
                    record.layers[h][kBandColumnRight] = 0.0f;
                }
                for (uint32_t h = 0; h < kBandRecordLayers; ++h) {
                    record.regionId[h] = 0;
                    record.tag[h] = 0;
                }
                record.tag[0] = kKindBackground;
                record.origin = 1;
            }
        }
        DLSegmentBlock(worker, static_cast<int32_t>(f0), static_cast<int32_t>(e), carriedIn, carriedInCount, carriedOut,
                       carriedOutCount, limitToRange == 0);
    }
    return static_cast<uint32_t>(e + 1);
}

}  // namespace

uint32_t DLSegmentRange(DLBlockState* worker, uint32_t fromFrame, uint32_t limitToRange, DLSegRegion* carriedIn,
                        uint32_t carriedInCount, DLSegRegion** carriedOut, uint32_t* carriedOutCount) {
    return SegmentRange(worker, fromFrame, limitToRange, carriedIn, carriedInCount, carriedOut, carriedOutCount,
                        INT64_MAX);
}

void DLSegmentWorkerBlock(DLBlockState* worker) {
    const int64_t f0 = worker->firstFrame;
    const int64_t fend = worker->endFrame;
    DLHandoverWorkerFields fields{};
    if (DLHandoverWorkerFieldsOf(worker, &fields) && fields.openTracks != nullptr) {
        const int64_t from = std::max<int64_t>(0, f0 - DLHistoryFrames);
        const int64_t to = std::min<int64_t>(fend + worker->run.overlapFrames, fend + DLLookaheadFrames);
        // The input is read after this only by the band measurement below, over the windows of the frames
        // it measures (from the block's first frame on), so a point whose sinusoid writes none of their
        // samples is not taken out: every sample read gets the same subtractions in the same order.
        const WindowSpan read = FrameWindowSpan(f0, LastMeasuredFrame(worker, fend - 1));
        const DLTrack* record = DLTrackRecord(-1);
        const int64_t size = record == nullptr ? 0 : record->frameSize;
        for (uint32_t i = 0; i < fields.openTrackCount; ++i) {
            const DLPartialTrack& track = fields.openTracks[i];
            if ((track.flags & kTrackClosed) != 0 || track.kind != 1 || track.points == nullptr) continue;
            for (uint32_t p = 0; p < track.pointCount; ++p) {
                const int64_t frame = static_cast<int64_t>(track.startFrame) + p;
                if (frame < from || frame >= to || MissesSpan(frame, size, read)) continue;
                // A point's entries are its active layers (at most the three it holds).
                const uint32_t entries = std::min<uint32_t>(track.points[p].activeLayers, 3);
                for (uint32_t entry = 0; entry < entries; ++entry) {
                    DLSubtractPartial(worker->run, worker->bandSignals, &track, static_cast<uint32_t>(frame), entry, 1,
                                      0, 1, 0, 1);
                }
            }
        }
    }

    DLSegRegion* handed = nullptr;
    uint32_t handedCount = 0;
    const int32_t start = DLHandoverGetSegmentHistory(worker, &handed, &handedCount);
    DLSegRegion* carried = nullptr;
    uint32_t carriedCount = 0;
    // Without segmenting, only the block's own frames are read after this: the band tracks of frames
    // f0 .. fend - 1, the history handed on (the last DLHistoryFrames of them); the ring slots past the
    // block are emptied below. So the frame at the block's end is not measured.
    const uint32_t next =
        SegmentRange(worker, static_cast<uint32_t>(std::max<int32_t>(start, static_cast<int32_t>(f0))), 0, handed,
                     handedCount, &carried, &carriedCount, fend - 1);
    // The band records handed on are read only where a block segments: by its region steps and (voice
    // mode, where the band energies are looked up) by the stages before them. Anywhere else the next
    // block would copy them into its ring's look-back slots and empty those unread, so none are handed
    // on there (an end at the first frame of the handed-on span copies no frame).
    const bool historyRead = SegModeA(worker) || SegDefaultPath(worker);
    const int32_t upTo = SegDefaultPath(worker) ? static_cast<int32_t>(next)
                         : historyRead          ? static_cast<int32_t>(fend)
                                                : static_cast<int32_t>(fend - DLHistoryFrames);
    DLHandoverPutSegmentHistory(worker, upTo, carried, carriedCount);

    for (int64_t f = f0 - DLHistoryFrames; f < fend + DLLookaheadFrames; ++f) {
        if (f >= f0 && f < fend) continue;
        const int32_t slot = DLBandRingSlot(worker, static_cast<int32_t>(f));
        if (slot >= 0) worker->bandRecordCounts[slot] = 0;
    }

    DLBuildBandTracks(worker);
    DLBuildFrameLists(worker, true);
    DLSplitTracksAtOnsets(worker, static_cast<int32_t>(f0), static_cast<int32_t>(fend));
}
