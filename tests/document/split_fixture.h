// Helpers for the splitting, slice-editing and new-note tests: a track whose notes carry bodies with
// one frame per time step, filled with recognisable amplitudes and model harmonic frequencies, and
// read-backs of a note's times and samples. Builds on the note-set fixture (selection and sets).
#pragma once

#include <cstdint>
#include <vector>

#include "document/harmonics/harmonic_access.h"
#include "document/notes/note_data.h"
#include "note_set_fixture.h"

class SplitFixture : public NoteSetFixture {
protected:
    // A current track of notes given as (start, end) pairs, each with a pitched body of one frame per
    // `step` seconds, `harmonics` harmonics of one layer, fundamental f0, harmonic k at f0 (k + 1) and
    // amplitudes TestAmplitude(k, 0, t).
    int32_t AddFilledTrack(const std::vector<std::pair<float, float>>& spans, uint32_t harmonics = 3,
                           float f0 = 100.0f, double step = 0.01) {
        FixtureTrack table;
        table.timeStep = step;
        for (const auto& span : spans) {
            FixtureNote row;
            row.start = span.first;
            row.end = span.second;
            row.frames = static_cast<int32_t>((span.second - span.first) / step + 0.5);
            row.fundamental = f0;
            table.notes.push_back(row);
        }
        const int32_t track = AddTrack(table, true);
        for (uint32_t i = 0; i < DLTracks[track].noteLists[0].count; ++i) {
            DLNote& note = NoteAt(track, i);
            const int32_t frames = NoteDataFrameCount(note.part.body);
            BodyPtr old(note.part.body);
            BodyPtr body = MakeBody(frames, std::vector<uint8_t>(harmonics, 1), false, static_cast<float>(step), f0);
            for (uint32_t k = 0; k < harmonics; ++k) {
                for (int32_t t = 0; t < frames; ++t) {
                    body->harmonics[k]->amplitude[t] = TestAmplitude(k, 0, t);
                    body->harmonics[k]->frequency[t] = f0 * static_cast<float>(k + 1);
                }
            }
            note.part.body = body.release();
        }
        return track;
    }

    static int32_t Frames(int32_t track, uint32_t i) { return NoteDataFrameCount(NoteAt(track, i).part.body); }
    static uint32_t NoteCount(int32_t track) { return DLTracks[track].noteLists[0].count; }
    static float Amp(int32_t track, uint32_t i, uint32_t k, int32_t t) {
        return NoteDataHarmonicAmplitude(NoteAt(track, i).part.body, k, t, 0);
    }
};
