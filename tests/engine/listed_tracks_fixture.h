// A block state holding a few hand-made partial tracks and the frame lists that name them, for the
// tests of the routines that walk a block's tracks: each track's points live in the fixture, every
// frame's list names the tracks that cover it in the order they were added, and the peak rows cover
// the same frames. The block's first frame is 0; nothing of the run (pools, spectra) is set up.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/analysis/block_state.h"
#include "engine/analysis/frame_lists.h"
#include "engine/analysis/partial_track_records.h"

class ListedTracks {
public:
    explicit ListedTracks(uint32_t frames) : frames_(frames) {
        state_ = std::make_unique<DLBlockState>();
        tracks_.assign(64, DLPartialTrack{});
        state_->tracks = tracks_.data();
        state_->tableFrames = frames;
        state_->endFrame = static_cast<int32_t>(frames);
        peaks_.assign(static_cast<size_t>(frames) * kMaxFramePeaks, DLSpectralPeak{});
        peakCounts_.assign(frames, 0);
        state_->peaks = peaks_.data();
        state_->peakCounts = peakCounts_.data();
        entries_.assign(static_cast<size_t>(frames) * kMaxFrameListEntries, DLFrameListEntry{});
        counts_.assign(frames, 0);
        lists_ = DLFrameLists{entries_.data(), counts_.data(), nullptr, frames, 0};
        state_->frameLists = &lists_;
    }
    ListedTracks(const ListedTracks&) = delete;
    ListedTracks& operator=(const ListedTracks&) = delete;

    // Adds a track of `points` points from startFrame, each point with one active layer, the given
    // fundamental and layer-0 frequency and both amplitudes; lists it in the frames it covers.
    // Returns its index.
    uint32_t Add(int32_t groupId, uint8_t harmonic, float fundamental, float frequency, float amplitude,
                 int16_t startFrame, uint16_t points, uint8_t kind = 1) {
        const uint32_t index = state_->trackCount++;
        points_.emplace_back(points, DLPartialPoint{});
        DLPartialTrack& track = tracks_[index];
        track.points = points_.back().data();
        track.pointCount = points;
        track.startFrame = startFrame;
        track.groupId = groupId;
        track.groupFundamental = fundamental;
        track.kind = kind;
        track.harmonicNumber = harmonic;
        for (DLPartialPoint& p : points_.back()) {
            p.activeLayers = 1;
            p.fundamental = fundamental;
            p.layers[0].frequency[0] = frequency;
            p.layers[0].frequency[1] = frequency;
            p.layers[0].amplitude[0] = amplitude;
            p.layers[0].amplitude[1] = amplitude;
        }
        for (uint32_t i = 0; i < points; ++i) {
            const uint32_t f = static_cast<uint32_t>(startFrame) + i;
            if (f >= frames_) break;
            entries_[static_cast<size_t>(f) * kMaxFrameListEntries + counts_[f]++] = {index, i};
        }
        return index;
    }

    DLBlockState* state() { return state_.get(); }
    DLPartialTrack& Track(uint32_t i) { return tracks_[i]; }
    DLPartialPoint& Point(uint32_t track, uint32_t i) { return tracks_[track].points[i]; }
    const DLFrameListEntry* List(uint32_t frame) const {
        return entries_.data() + static_cast<size_t>(frame) * kMaxFrameListEntries;
    }
    uint32_t ListCount(uint32_t frame) const { return counts_[frame]; }
    const DLSpectralPeak* Peaks(uint32_t frame) const {
        return peaks_.data() + static_cast<size_t>(frame) * kMaxFramePeaks;
    }
    uint32_t PeakCount(uint32_t frame) const { return peakCounts_[frame]; }

private:
    uint32_t frames_;
    std::unique_ptr<DLBlockState> state_;
    std::vector<DLPartialTrack> tracks_;
    std::vector<std::vector<DLPartialPoint>> points_;
    std::vector<DLSpectralPeak> peaks_;
    std::vector<uint16_t> peakCounts_;
    std::vector<DLFrameListEntry> entries_;
    std::vector<uint32_t> counts_;
    DLFrameLists lists_{};
};
