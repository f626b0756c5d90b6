// Small hand-built notes for the script-side mixing and timbre-removal tests: track 0 as the current
// track, notes that are plain records (not in the track's list) owning bodies made from a few flat
// values per harmonic, and the edit lock held for the whole test, as a script call holds it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/body_fixture.h"
#include "document/selection/edit_lock.h"
#include "document/notes/note_record.h"
#include "document/selection/script_note_edits.h"

class NoteMixFixture : public OneTrackFixture {
public:
    void SetUp() override {
        OneTrackFixture::SetUp();
        EditLock();
    }
    void TearDown() override {
        NoteEditsEnd(-1, -1);
        EditUnlock();
        OneTrackFixture::TearDown();
    }

    // A note record owning the body (the body stays with its BodyPtr).
    static DLNote NoteOf(const BodyPtr& body) {
        DLNote note{};
        note.part.body = body.get();
        note.partCount = 1;
        return note;
    }

    // A body of `frames` frames with one harmonic per entry of `amplitudes` (layers[k] layers each, one
    // when not given), every layer of harmonic k at amplitude amplitudes[k] in every frame, frequency
    // (k + 1) x fundamental, pan 0.
    static BodyPtr FlatBody(int32_t frames, const std::vector<uint16_t>& amplitudes, float fundamental = 220.0f,
                            bool percussion = false, float step = 0.01f, std::vector<uint8_t> layers = {}) {
        if (layers.empty()) layers.assign(amplitudes.size(), 1);
        BodyPtr body = MakeBody(frames, layers, percussion, step, fundamental);
        for (uint32_t k = 0; k < amplitudes.size(); ++k) {
            DLHarmonicData* h = body->harmonics[k];
            for (uint32_t l = 0; l < layers[k]; ++l) {
                for (int32_t t = 0; t < frames; ++t) h->amplitude[l * frames + t] = amplitudes[k];
                for (int32_t t = 0; t < NoteDataPitchFrameCount(body.get()); ++t) {
                    h->frequency[l * NoteDataPitchFrameCount(body.get()) + t] = fundamental * (k + 1);
                }
            }
        }
        return body;
    }

    // Every amplitude of the body, harmonic by harmonic, layer by layer, frame by frame.
    static std::vector<uint16_t> Amplitudes(const DLNoteData* body) {
        std::vector<uint16_t> all;
        const int32_t frames = NoteDataFrameCount(body);
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
                for (int32_t t = 0; t < frames; ++t) all.push_back(AmplitudeOf(body, k, l, t));
            }
        }
        return all;
    }

    // Amplitudes, then pitches, frequencies and pans of the body, as one list of numbers.
    static std::vector<double> Snapshot(const DLNoteData* body) {
        std::vector<double> all;
        for (uint16_t a : Amplitudes(body)) all.push_back(a);
        for (int32_t t = 0; t < NoteDataPitchFrameCount(body); ++t) all.push_back(body->pitch[t]);
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
                for (int32_t t = 0; t < NoteDataPitchFrameCount(body); ++t) all.push_back(FrequencyOf(body, k, l, t));
                for (int32_t t = 0; t < NoteDataFrameCount(body); ++t) all.push_back(PanOf(body, k, l, t));
            }
        }
        return all;
    }
};
