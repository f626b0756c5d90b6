// Small fixtures for the per-type applier tests: a current track (10 ms time step, ending late enough
// that envelopes are never cut short, bar lines on request), one effect entry built from constants with
// an optional envelope, and one-harmonic bodies whose frames are filled from literal rows, so that a
// test can name what each frame holds before and after.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../document/body_fixture.h"
#include "document/timing/bar_lines.h"
#include "document/notes/note_data.h"
#include "document/tracks/track_table.h"
#include "effect_list_fixture.h"

// A body of one harmonic with one layer and `frames` frames of 10 ms at `pitch` Hz, every amplitude
// `amplitude`, pan 0, the harmonic's frequency equal to the pitch.
inline BodyPtr FlatBody(int32_t frames, uint16_t amplitude = 1000, float pitch = 220.0f, bool percussion = false) {
    BodyPtr body = MakeBody(frames, {1}, percussion, 0.01f, pitch);
    for (int32_t t = 0; t < frames; ++t) {
        body->harmonics[0]->amplitude[t] = amplitude;
        body->harmonics[0]->pan[t] = 0;
    }
    for (int32_t t = 0; t < NoteDataPitchFrameCount(body.get()); ++t) body->harmonics[0]->frequency[t] = pitch;
    return body;
}

class ApplierFixture : public CurrentTrackFixture {
protected:
    void SetUp() override {
        CurrentTrackFixture::SetUp();
        DLTracks[0].timeStep = 0.01;
        DLTracks[0].frameSize = 441;
        DLTracks[0].sourceFormat.sampleRate = 44100;
        DLTracks[0].timeSigNumerator = 4;
        DLTracks[0].timeSigDenominator = 4;
        SetTrackEnd(1000.0f);
    }

    // Gives the current track its start time and bar lines (seconds); the track then ends at the last.
    static void SetBars(float startTime, const std::vector<float>& lines) {
        DLTracks[0].startTime = startTime;
        for (uint32_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(DLSetBarLine(i, 0, lines[i]), 1u) << "a bar line could not be set";
        }
    }

    // Appends an entry of type with the given constants and time span to the test's list and returns it.
    EffectEntry& Entry(uint32_t type, std::vector<float> values, float start = -1.0f, float end = -1.0f) {
        const int32_t index = list.Append(type, std::move(values), start, end);
        EXPECT_GE(index, 0) << "the effect entry could not be made";
        return list.entries[index < 0 ? 0 : index];
    }

    OwnedEffectList list;
};
