// One small band-record ring for the segmentation tests: a worker block state whose ring holds band
// records one bin width apart (from firstHz), layer-0 amplitudes set per frame and band, mono or
// stereo, on a 44.1 kHz track with 512-sample frames (time step 0.01161 s: 17 look-back frames, a
// 32-frame block, 8 look-ahead frames). Coarse-band levels can be made by hand for the region scans.
// Every engine global it touches is put back when it goes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_state.h"
#include "engine/segmentation/band_noise_levels.h"
#include "engine/segmentation/band_records.h"
#include "engine/segmentation/region_ids.h"

class BandRing {
public:
    static constexpr uint32_t kBlock = 32;
    static constexpr uint32_t kLookahead = 8;

    BandRing(uint32_t bandCount, float firstHz, float binWidth, uint32_t channelSlots = 1)
        : bandCount_(bandCount), savedTrack_(DLTracks[0]) {
        savedNumTracks_ = DLNumTracks;
        savedCurrent_ = DLCurrentTrack;
        savedHistory_ = DLHistoryFrames;
        savedBlock_ = DLBlockFrames;
        savedLookahead_ = DLLookaheadFrames;
        savedSlots_ = AnalysisChannelSlots;
        savedCoarse_ = DLCoarseBandWidth;

        DLTrack& track = DLTracks[0];
        track = DLTrack{};
        track.flags = kTrackSlotInUse;
        track.frameSize = 512;
        track.sourceFormat.sampleRate = 44100;
        track.timeStep = static_cast<double>(512.0f / 44100.0f);
        DLNumTracks = 1;
        DLCurrentTrack = 0;
        DLHistoryFrames = 17;
        DLBlockFrames = kBlock;
        DLLookaheadFrames = kLookahead;
        AnalysisChannelSlots = channelSlots;
        DLCoarseBandWidth = binWidth * static_cast<float>(static_cast<int>(500.0f / binWidth + 0.5f));
        DLRegionIdMutexInit();

        state_ = std::make_unique<DLBlockState>();  // its run: the default path, no mode flags
        state_->run.blockFrames = kBlock;
        state_->run.overlapFrames = DLOverlapFrames;
        state_->run.channelGroups = channelSlots >= 3 ? 3 : 1;
        state_->firstFrame = 17;
        state_->endFrame = 17 + kBlock;
        slots_ = DLHistoryFrames + kBlock + kLookahead;
        records_.assign(static_cast<size_t>(slots_) * kMaxFrameBandRecords, DLBandRecord{});
        counts_.assign(slots_, static_cast<uint16_t>(bandCount));
        state_->bandRecords = records_.data();
        state_->bandRecordCounts = counts_.data();
        state_->bandRingSlots = slots_;
        for (int32_t f = Oldest(); f <= Last(); ++f) {
            for (uint32_t k = 0; k < bandCount; ++k) {
                DLBandRecord* record = Record(f, k);
                record->frequency = firstHz + binWidth * static_cast<float>(k);
                record->tag[0] = 126;
                record->origin = 1;
            }
        }
    }

    ~BandRing() {
        DLTracks[0] = savedTrack_;
        DLNumTracks = savedNumTracks_;
        DLCurrentTrack = savedCurrent_;
        DLHistoryFrames = savedHistory_;
        DLBlockFrames = savedBlock_;
        DLLookaheadFrames = savedLookahead_;
        AnalysisChannelSlots = savedSlots_;
        DLCoarseBandWidth = savedCoarse_;
    }
    BandRing(const BandRing&) = delete;
    BandRing& operator=(const BandRing&) = delete;

    DLBlockState* worker() { return state_.get(); }
    // The block's first frame F0, the oldest look-back frame, the block's end frame (exclusive) and
    // the last frame of the ring.
    int32_t F0() const { return static_cast<int32_t>(state_->firstFrame); }
    int32_t Oldest() const { return F0() - static_cast<int32_t>(DLHistoryFrames); }
    int32_t End() const { return state_->endFrame; }
    int32_t Last() const { return Oldest() + static_cast<int32_t>(slots_) - 1; }
    uint32_t bandCount() const { return bandCount_; }

    DLBandRecord* Record(int32_t frame, uint32_t k) { return DLBandRingRecord(state_.get(), frame, k); }

    // Layer-0 amplitude of band k in frame (both columns in stereo; right = left unless given).
    void Set(int32_t frame, uint32_t k, float left, float right = -1.0f) {
        DLBandRecord* record = Record(frame, k);
        record->layers[0][kBandColumnLeft] = left;
        if (AnalysisChannelSlots >= 3) record->layers[0][kBandColumnRight] = right < 0.0f ? left : right;
    }
    // The same layer-0 amplitude on the frames first..last of band k, in order.
    void SetRun(uint32_t k, int32_t first, const std::vector<float>& amplitudes) {
        for (size_t i = 0; i < amplitudes.size(); ++i) Set(first + static_cast<int32_t>(i), k, amplitudes[i]);
    }
    float Layer(int32_t frame, uint32_t k, uint32_t layer, uint32_t column = kBandColumnLeft) {
        return Record(frame, k)->layers[layer][column];
    }

    // Hand-made coarse-band levels: rows for every frame of the ring, nb bands, all `floor`, with the
    // look-back rows 0 as the noise-floor pass leaves them.
    std::vector<DLCoarseBandLevel> MakeLevels(uint32_t nb, float floor) {
        std::vector<DLCoarseBandLevel> levels(static_cast<size_t>(slots_) * nb, DLCoarseBandLevel{});
        for (int32_t f = F0(); f <= Last(); ++f) {
            for (uint32_t b = 0; b < nb; ++b) LevelAt(levels, nb, f, b) = floor;
        }
        return levels;
    }
    float& LevelAt(std::vector<DLCoarseBandLevel>& levels, uint32_t nb, int32_t frame, uint32_t band) {
        return DLCoarseLevelAt(levels.data(), state_.get(), nb, frame, band).level;
    }

private:
    uint32_t bandCount_;
    uint32_t slots_ = 0;
    std::unique_ptr<DLBlockState> state_;
    std::vector<DLBandRecord> records_;
    std::vector<uint16_t> counts_;
    DLTrack savedTrack_;
    uint32_t savedNumTracks_ = 0;
    int32_t savedCurrent_ = -1;
    uint32_t savedHistory_ = 0;
    uint32_t savedBlock_ = 0;
    uint32_t savedLookahead_ = 0;
    uint32_t savedSlots_ = 1;
    float savedCoarse_ = 0.0f;
};
