// Hand-built peak lists for the peak tests: a block state whose only tables are the peak rows of
// frames 10 .. 21 (first frame 10) with their counts, plus an optional borrowed list standing for the
// previous block's frame 9. Peaks are added by frequency, level and pan; mono unless told.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/harmonics/frequency_pitch.h"
#include "document/notes/note_record.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/block_tables.h"

class PeakRows {
public:
    static constexpr int32_t kFirst = 10;
    static constexpr uint32_t kRows = 12;

    explicit PeakRows(uint32_t channelSlots = 1) {
        savedSlots_ = AnalysisChannelSlots;
        AnalysisChannelSlots = channelSlots;
        state_ = std::make_unique<DLBlockState>();
        peaks_.assign(static_cast<size_t>(kRows) * kMaxFramePeaks, DLSpectralPeak{});
        counts_.assign(kRows, 0);
        state_->firstFrame = kFirst;
        state_->endFrame = kFirst + 8;
        state_->tableFrames = kRows;
        state_->peaks = peaks_.data();
        state_->peakCounts = counts_.data();
    }
    ~PeakRows() { AnalysisChannelSlots = savedSlots_; }
    PeakRows(const PeakRows&) = delete;
    PeakRows& operator=(const PeakRows&) = delete;

    DLBlockState* state() { return state_.get(); }
    int32_t End() const { return kFirst + static_cast<int32_t>(kRows); }

    // Appends a peak to a frame (frame 9 goes to the borrowed previous list).
    DLSpectralPeak& Add(int32_t frame, float f, float level, int16_t pan = 0) {
        DLSpectralPeak p{};
        p.frequency = f;
        p.pitch = FreqToPitch(f, 440.0f);
        p.level = level;
        p.pan = pan;
        p.score = f;
        if (frame == kFirst - 1) {
            previous_.push_back(p);
            state_->previousPeaks = previous_.data();
            state_->previousPeakCount = static_cast<uint32_t>(previous_.size());
            return previous_.back();
        }
        DLSpectralPeak* row = DLFramePeakRow(state_.get(), frame);
        uint16_t& n = counts_[frame - kFirst];
        row[n] = p;
        return row[n++];
    }
    uint16_t& Count(int32_t frame) { return counts_[frame - kFirst]; }
    std::vector<DLSpectralPeak> Peaks(int32_t frame) {
        uint32_t n = 0;
        const DLSpectralPeak* p = DLFramePeaks(state_.get(), frame, &n);
        return std::vector<DLSpectralPeak>(p, p + n);
    }

private:
    std::unique_ptr<DLBlockState> state_;
    std::vector<DLSpectralPeak> peaks_;
    std::vector<uint16_t> counts_;
    std::vector<DLSpectralPeak> previous_;
    uint32_t savedSlots_ = 1;
};
