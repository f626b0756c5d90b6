// A worker's candidate state for the candidate tests: a zeroed block state (sort stacks, peak order)
// and the candidate arrays, with a 512-sample frame step at 44100 Hz and a run record without mode flags.
// Candidates are added with harmonic series given per slot. Everything is released when it ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "document/harmonics/frequency_pitch.h"
#include "document/notes/note_record.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/candidate_rematching.h"
#include "engine/analysis/candidate_state.h"

class CandidateStateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        block_ = std::make_unique<DLBlockState>();  // its run record has no mode flags
        ASSERT_TRUE(DLCandidateStateInit(&ctx_, block_.get(), 18)) << "the candidate state could not be made";
        ctx_.timeStep = 512.0 / 44100.0;
        ctx_.upperFrequencyLimit = 4300.0f;
    }
    void TearDown() override {
        DLCandidateStateFree(&ctx_);
        AnalysisChannelSlots = 1;
    }

    // A candidate at f0 with raw and shaped amplitudes amps (slot k = harmonic k + 1), each slot
    // matched to peaks[k] (-1 none), pitches of the harmonic frequencies; added to the order list.
    DLFundamentalCandidate* Add(float f0, const std::vector<float>& amps, const std::vector<int32_t>& peaks = {},
                                int16_t pan = 0) {
        DLFundamentalCandidate* c = DLAddCandidate(&ctx_, pan, f0, 0.0f);
        EXPECT_NE(c, nullptr) << "no room for another candidate";
        if (c == nullptr) return nullptr;
        for (size_t k = 0; k < amps.size(); ++k) {
            c->slots[k].rawAmplitude = amps[k];
            c->slots[k].amplitude = amps[k];
            c->slots[k].pitch = FreqToPitch(f0 * static_cast<float>(k + 1), 440.0f);
            c->slots[k].peak = k < peaks.size() ? peaks[k] : -1;
        }
        c->harmonicCount = static_cast<uint8_t>(amps.size());
        c->historyLength = 255;
        ctx_.order[ctx_.count - 1] = static_cast<uint16_t>(ctx_.count - 1);
        return c;
    }

    std::unique_ptr<DLBlockState> block_;
    DLCandidateState ctx_{};
};
