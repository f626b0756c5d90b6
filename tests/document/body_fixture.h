// Small note bodies and a one-track table for the note-body tests: bodies are built from a list of
// layer counts and filled with recognisable samples, so a copy or rebuild can be checked sample by
// sample; the track fixture gives the current track a time step, sample rate and frame size and
// restores the empty table afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "document/harmonics/harmonic_layout.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"

struct BodyDeleter {
    void operator()(DLNoteData* body) const {
        DLNoteDataDestroy(body);
        delete body;
    }
};
using BodyPtr = std::unique_ptr<DLNoteData, BodyDeleter>;

// A body of `frames` frames whose harmonic k has layers[k] layers, zeroed, pitched unless asked, with
// harmonic numbers k + 1 (0 on percussion bodies), the given time step and a flat fundamental.
inline BodyPtr MakeBody(int32_t frames, const std::vector<uint8_t>& layers, bool percussion = false,
                        float timeStep = 0.01f, float fundamental = 220.0f) {
    auto* body = new DLNoteData{};
    body->firstFrame = 0;
    body->endFrame = frames;
    body->flags = percussion ? kNoteDataPercussion : int16_t{0};
    body->timeStep = timeStep;
    body->originId = 0xFFFFFFFF;
    uint8_t counts[kMaxHarmonics] = {};
    std::memcpy(counts, layers.data(), layers.size());
    const int allocated = NoteDataAllocate(body, kFramesOfBody, static_cast<uint32_t>(layers.size()), counts);
    EXPECT_EQ(allocated, 1) << "a small body could not be allocated";
    body->harmonicCount = static_cast<uint8_t>(layers.size());
    for (uint32_t k = 0; k < layers.size(); ++k) {
        body->harmonics[k]->harmonicNumber = percussion ? 0 : static_cast<uint8_t>(k + 1);
    }
    for (int32_t t = 0; t < NoteDataPitchFrameCount(body); ++t) {
        body->pitch[t] = fundamental;
        body->formant[t] = fundamental;
    }
    return BodyPtr(body);
}

// The recognisable samples of harmonic k, layer l, frame position t.
inline uint16_t TestAmplitude(uint32_t k, uint32_t l, int32_t t) {
    return static_cast<uint16_t>(1000 * k + 100 * l + t + 1);
}
inline uint32_t TestPhase(uint32_t k, uint32_t l, int32_t t) {
    return (k << 24) | (l << 16) | static_cast<uint32_t>(t);
}
inline float TestFrequency(uint32_t k, uint32_t l, int32_t t) { return 100.0f * (k + 1) + l + 0.25f * t; }
inline int16_t TestPan(uint32_t k, uint32_t l, int32_t t) {
    return static_cast<int16_t>(-(int32_t(k) * 100 + int32_t(l) * 10 + t));
}

// Writes the recognisable samples into every layer of every harmonic.
inline void FillTestSamples(DLNoteData* body) {
    const int32_t frames = NoteDataFrameCount(body);
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        DLHarmonicData* h = body->harmonics[k];
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
            for (int32_t t = 0; t < frames; ++t) {
                h->amplitude[l * frames + t] = TestAmplitude(k, l, t);
                h->phase[l * frames + t] = TestPhase(k, l, t);
                h->pan[l * frames + t] = TestPan(k, l, t);
            }
            for (int32_t t = 0; t < pitchFrames; ++t) h->frequency[l * pitchFrames + t] = TestFrequency(k, l, t);
        }
    }
}

// Sample accessors by (harmonic, layer, frame position), for checks.
inline uint16_t AmplitudeOf(const DLNoteData* b, uint32_t k, uint32_t l, int32_t t) {
    return b->harmonics[k]->amplitude[l * NoteDataFrameCount(b) + t];
}
inline uint32_t PhaseOf(const DLNoteData* b, uint32_t k, uint32_t l, int32_t t) {
    return b->harmonics[k]->phase[l * NoteDataFrameCount(b) + t];
}
inline float FrequencyOf(const DLNoteData* b, uint32_t k, uint32_t l, int32_t t) {
    return b->harmonics[k]->frequency[l * NoteDataPitchFrameCount(b) + t];
}
inline int16_t PanOf(const DLNoteData* b, uint32_t k, uint32_t l, int32_t t) {
    return b->harmonics[k]->pan[l * NoteDataFrameCount(b) + t];
}

// Gives the note's body one layer per level: a flat amplitude, harmonic frequencies and phase 0.
inline void SetHarmonics(DLNote* note, const std::vector<uint16_t>& levels) {
    DLNoteData* body = note->part.body;
    uint8_t counts[kMaxHarmonics] = {};
    std::fill(counts, counts + levels.size(), uint8_t{1});
    ASSERT_EQ(NoteDataRebuildHarmonics(body, kFramesOfBody, static_cast<uint32_t>(levels.size()), counts,
                                       kKeepPercussion, 0.0),
              1);
    const int32_t frames = NoteDataFrameCount(body);
    for (uint32_t k = 0; k < levels.size(); ++k) {
        for (int32_t t = 0; t < frames; ++t) {
            body->harmonics[k]->amplitude[t] = levels[k];
            body->harmonics[k]->phase[t] = 0;
            body->harmonics[k]->frequency[t] = body->pitch[t] * static_cast<float>(k + 1);
        }
    }
}

inline float HarmonicLevel(const DLNote& note, uint32_t k, int32_t t) {
    const DLNoteData* body = note.part.body;
    if (body == nullptr || k >= body->harmonicCount) return 0.0f;
    float sum = 0.0f;
    for (uint32_t l = 0; l < body->layerCounts[k]; ++l) sum += AmplitudeOf(body, k, l, t);
    return sum;
}

// One current track with a prepared analysis: time step frameSize / sampleRate unless given. The slot is
// set up directly (no temporary files are touched) and freed with whatever a test added to it.
class OneTrackFixture : public ::testing::Test {
protected:
    void SetUpTrack(double timeStep, uint32_t sampleRate = 44100, uint32_t frameSize = 441) {
        DLTrackFree(&DLTracks[0]);
        DLTracks[0] = DLTrack{};
        DLTracks[0].flags = kTrackSlotInUse;
        DLTracks[0].timeStep = timeStep;
        DLTracks[0].frameSize = frameSize;
        DLTracks[0].sourceFormat.sampleRate = sampleRate;
        DLNumTracks = 1;
        DLCurrentTrack = 0;
    }
    void SetUp() override { SetUpTrack(0.01); }
    void TearDown() override {
        DLTrackFree(&DLTracks[0]);
        DLTracks[0] = DLTrack{};
        DLNumTracks = 0;
        DLCurrentTrack = -1;
    }
};
