// A one-track analysis run for the engine tests: the current track gets a sample rate, frame step and
// time step, the analysis parameters get a 32-frame block and margin, the run is prepared
// (DLAnalysisStart; its record takes the 21 Hz .. Nyquist range from the rate) and one mono worker
// block state is set up. Everything is put back (the empty track table, the bank freed) when the
// fixture ends.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "document/notes/note_record.h"
#include "document/harmonics/sine_table.h"
#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/fir_band_filters.h"
#include "engine/analysis/peak_map.h"
#include "engine/fepping/analysis_workers.h"

inline uint32_t TestFrameSizeForRate(uint32_t rate) { return rate > 48000 ? 1024 : 512; }

// Makes the given rate the current track's and prepares the run; channelSlots 1 (mono) or 3 (stereo).
class AnalysisRun {
public:
    explicit AnalysisRun(uint32_t rate, uint32_t channelSlots = 1) {
        DLNumTracks = 1;
        DLCurrentTrack = 0;
        DLTrack& track = DLTracks[0];
        track.flags = kTrackSlotInUse;
        track.frameSize = TestFrameSizeForRate(rate);
        track.timeStep = static_cast<double>(static_cast<float>(track.frameSize) / static_cast<float>(rate));
        track.sourceFormat.sampleRate = rate;
        track.sourceFormat.channels = static_cast<uint16_t>(channelSlots >= 3 ? 2 : 1);
        DLBlockFrames = 32;
        DLOverlapFrames = 32;
        AnalysisChannelSlots = channelSlots;
        SineTableInit();
        DLAnalysisStart(false, false);
        state_ = std::make_unique<DLBlockState>();
        initialised_ = DLWorkerContextInit(state_.get());
        EXPECT_TRUE(initialised_) << "a worker block state could not be set up";
    }
    ~AnalysisRun() {
        DLAnalysisFinish();
        if (initialised_) DLWorkerContextFree(state_.get());
        DLFreeBandFilters();
        DLTracks[0].flags = 0;
        DLTracks[0].frameSize = 0;
        DLTracks[0].timeStep = 0.0;
        DLTracks[0].sourceFormat.sampleRate = 0;
        DLNumTracks = 0;
        DLCurrentTrack = -1;
        AnalysisChannelSlots = 1;
    }
    AnalysisRun(const AnalysisRun&) = delete;
    AnalysisRun& operator=(const AnalysisRun&) = delete;

    DLBlockState* state() { return state_.get(); }
    uint32_t frameSize() const { return DLTracks[0].frameSize; }
    uint32_t rate() const { return DLTracks[0].sourceFormat.sampleRate; }

    // Fills channel group c's input block with amplitude x sin(2 pi f n / rate + phase).
    void FillSine(uint32_t c, float amplitude, double frequency, double phase) {
        float* input = state_->bandSignals[c].slots[0];
        for (uint32_t n = 0; n < DLBlockBufferSamples; ++n) {
            input[n] += static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * n / rate() + phase));
        }
    }

private:
    std::unique_ptr<DLBlockState> state_;
    bool initialised_ = false;
};
