// A current track for the rendering tests: track 0 with a time step, layers with given mix levels and
// pans, optional bar lines, the sine table made and the playback block flags cleared; everything put
// back afterwards. Steady partials are built as one-harmonic bodies whose phases follow their
// frequency, so a render can be compared with a directly computed sine.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/playback_state.h"
#include "document/timing/bar_lines.h"
#include "document/harmonics/harmonic_phase_refresh.h"
#include "document/notes/note_record.h"
#include "document/harmonics/sine_table.h"
#include "document/tracks/track_table.h"
#include "document/body_fixture.h"
#include "render/output_format.h"
#include "support/bare_current_track.h"

// One layer of the fixture track.
struct RenderLayerRow {
    uint16_t id = 0;
    int16_t level = 0;                 // 1/128 dB
    int16_t bands[3] = {0, 0, 0};      // bass, middle, treble, 1/128 dB
    int16_t pan = 0;
};

class RenderTrackFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SineTableInit(), 1) << "the sine table could not be made";
        savedFormat = OutputFormat;
        OutputFormat.sampleRate = 48000;
        OutputFormat.channels = 2;
        PlaybackChunkAtStart = false;
        PlaybackChunkAtEnd = false;
        MakeBareCurrentTrack(0.01);
        SetLayers({RenderLayerRow{}});
    }
    void TearDown() override {
        FreeBareCurrentTrack();
        PlaybackChunkAtStart = false;
        PlaybackChunkAtEnd = false;
        OutputFormat = savedFormat;
    }

    // Replaces the track's layers.
    static void SetLayers(const std::vector<RenderLayerRow>& rows) {
        DLTrackTables* tables = DLTrackTablesOf(&DLTracks[0]);
        ASSERT_NE(tables, nullptr) << "the track's tables could not be made";
        DLTracks[0].layerCount = 0;
        for (const RenderLayerRow& row : rows) {
            DLLayer& layer = tables->layers[DLTracks[0].layerCount++];
            layer = DLLayer{};
            layer.id = row.id;
            layer.level = row.level;
            for (int i = 0; i < 3; ++i) layer.levels[i] = row.bands[i];
            layer.levelSetting = static_cast<uint16_t>(row.pan);
        }
    }

    // Sets the track's bar lines (seconds) after its start time.
    static void SetBars(float startTime, const std::vector<float>& lines) {
        DLTracks[0].startTime = startTime;
        for (uint32_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(DLSetBarLine(i, 0, lines[i]), 1u) << "a bar line could not be set";
        }
    }

    // A pitched body of `frames` frames of `step` seconds with one harmonic of one layer at freq Hz and
    // amplitude amp, pan 0, phases starting at phase0 / phase1 and following the frequency.
    static BodyPtr SteadyPartial(int32_t frames, float freq, float amp, double phase0, double phase1,
                                 float step = 0.01f, bool percussion = false) {
        BodyPtr body = MakeBody(frames, {1}, percussion, step, freq);
        DLHarmonicData* h = body->harmonics[0];
        for (int32_t t = 0; t < frames; ++t) {
            h->amplitude[t] = static_cast<uint16_t>(amp);
            h->pan[t] = 0;
        }
        for (int32_t t = 0; t < NoteDataPitchFrameCount(body.get()); ++t) h->frequency[t] = freq;
        DLPackPhasePair(&h->phase[0], phase0, phase1);
        NoteDataRefreshPhases(body.get(), false, nullptr, nullptr, 0, -1, -1);
        return body;
    }

private:
    WaveFormat savedFormat{};
};

// Two planar channels of n samples with a row of sentinels after each, to catch writes past the end.
struct StereoBuffers {
    static constexpr float kSentinel = 12345.0f;
    static constexpr int32_t kGuard = 64;
    std::vector<float> left, right;
    float* channels[2];
    int32_t length;

    explicit StereoBuffers(int32_t n) : left(n + kGuard, 0.0f), right(n + kGuard, 0.0f), length(n) {
        for (int32_t i = n; i < n + kGuard; ++i) left[i] = right[i] = kSentinel;
        channels[0] = left.data();
        channels[1] = right.data();
    }
    bool GuardsIntact() const {
        for (int32_t i = length; i < length + kGuard; ++i) {
            if (left[i] != kSentinel || right[i] != kSentinel) return false;
        }
        return true;
    }
};
