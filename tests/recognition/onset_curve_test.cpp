// The onset curve: rises of note loudness per semitone band, spread over five frames, only where a
// note begins or grows; the window of a curve; and snapping a time to the frame before a loud onset.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "document/track_fixture.h"
#include "recognition/onset_curve.h"

namespace {

class OnsetCurves : public TrackTableFixture {
protected:
    // A track of one note per (start, frames) at 220 Hz with three harmonics of amplitude level,
    // body time step `noteStep` on a track step of 0.01 s.
    static int32_t NotesTrack(const std::vector<std::pair<float, int32_t>>& notes, uint16_t level = 20000,
                              float noteStep = 0.01f) {
        FixtureTrack table;
        for (const auto& [start, frames] : notes) {
            FixtureNote note;
            note.start = start;
            note.end = start + frames * noteStep;
            note.frames = frames;
            table.notes.push_back(note);
        }
        const int32_t track = AddTrack(table);
        // One bar line at 1 s gives the track its duration.
        DLTracks[track].barCount = 1;
        DLTrackTablesOf(&DLTracks[track])->barLineTimes[0] = 1.0f;
        for (uint32_t i = 0; i < notes.size(); ++i) {
            DLNoteData* body = NoteAt(track, i).part.body;
            body->timeStep = noteStep;
            const int32_t frames = NoteDataFrameCount(body);
            for (uint32_t k = 0; k < body->harmonicCount; ++k) {
                std::fill(body->harmonics[k]->amplitude, body->harmonics[k]->amplitude + frames, level);
            }
        }
        return track;
    }

    // A very loud low note (48 harmonics of 254 layers at full amplitude, 100 Hz) of five frames,
    // whose onset rises far above the snapping threshold.
    static void AddLoudNote(int32_t track, uint32_t index) {
        DLNote& note = NoteAt(track, index);
        DLNoteDataDestroy(note.part.body);
        delete note.part.body;
        BodyPtr body = MakeBody(5, std::vector<uint8_t>(48, 254), false, 0.01f, 100.0f);
        const size_t samples = static_cast<size_t>(body->storeLayerCount) * 5;
        std::fill(body->amplitudeStore, body->amplitudeStore + samples, uint16_t{65535});
        note.part.body = body.release();
    }
};

TEST_F(OnsetCurves, TrackWithoutNotesGivesZerosAndAReversedWindowNothing) {
    AddTrack(FixtureTrack{});
    uint32_t n = 99;
    float* curve = OnsetCurve(&n, -1, 0.0f, 0.5f);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(n, 50u);
    EXPECT_TRUE(std::all_of(curve, curve + n, [](float v) { return v == 0.0f; })) << "no notes, no onsets";
    FreeOnsetCurve(&curve, &n);
    EXPECT_EQ(curve, nullptr);
    EXPECT_EQ(OnsetCurve(&n, -1, 0.5f, 0.2f), nullptr) << "a reversed window has no curve";
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(OnsetCurve(&n, 5, 0.0f, 1.0f), nullptr) << "a bad track has no curve";
}

TEST_F(OnsetCurves, SustainedNoteRisesOnlyAtItsFirstRowSpreadOverFiveFrames) {
    const struct {
        const char* name;
        float start;
        float noteStep;
        float windowStart;
        int32_t onsetRow;
    } rows[] = {
        {"inside the window", 0.10f, 0.01f, 0.0f, 10},
        {"note step twice the track's fills the rows between", 0.10f, 0.02f, 0.0f, 10},
        {"starting before the window", 0.10f, 0.01f, 0.15f, 0},
    };
    for (const auto& row : rows) {
        ResetTable();
        NotesTrack({{row.start, 20}}, 20000, row.noteStep);
        uint32_t n = 0;
        float* curve = OnsetCurve(&n, -1, row.windowStart, 1.0f);
        ASSERT_NE(curve, nullptr) << row.name;
        const float rise = NoteLoudness(60000.0f);
        for (int32_t i = 0; i < static_cast<int32_t>(n); ++i) {
            const int32_t d = std::abs(i - row.onsetRow);
            const float expected = d == 0 ? rise : d == 1 ? 0.6667f * rise : d == 2 ? 0.3333f * rise : 0.0f;
            EXPECT_NEAR(curve[i], expected, 1e-5f) << row.name << ", row " << i;
        }
        FreeOnsetCurve(&curve, &n);
    }
}

TEST_F(OnsetCurves, SnappingWithoutALoudPeakOnlyMovesToTheFrameStart) {
    NotesTrack({{0.40f, 5}, {0.60f, 5}});
    float time = 0.537f;
    SnapTimeToOnsetPeak(&time, 0.2f);
    EXPECT_NEAR(time, 0.53f, 1e-6f) << "nothing above 512: the time only moves to its frame's start";
    time = -1.0f;
    SnapTimeToOnsetPeak(&time, 0.2f);
    EXPECT_EQ(time, 0.0f);
}

TEST_F(OnsetCurves, EqualPeaksAtEqualDistancesSnapToTheEarlierOne) {
    const int32_t track = NotesTrack({{0.40f, 5}, {0.60f, 5}});
    AddLoudNote(track, 0);
    AddLoudNote(track, 1);
    float time = 0.50f;
    SnapTimeToOnsetPeak(&time, 0.2f);
    EXPECT_NEAR(time, 0.39f, 1e-6f) << "the earlier peak wins; the time lands one frame before it";

    ResetTable();
    const int32_t later = NotesTrack({{0.40f, 5}, {0.58f, 5}});
    AddLoudNote(later, 1);
    time = 0.50f;
    SnapTimeToOnsetPeak(&time, 0.2f);
    EXPECT_NEAR(time, 0.57f, 1e-6f) << "the only loud peak lies after the time";
}

}  // namespace
