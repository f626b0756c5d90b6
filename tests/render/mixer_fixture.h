// A track of notes for the mixer and render-file tests: the rendering fixture's track 0 with one note
// list, its length set by a bar line, notes added from steady one-harmonic bodies (or bodies a test
// builds), the shared folder made, and the playback, loop and render-body state put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "render/playback_position.h"
#include "audio_io/playback/transport.h"
#include "document/notes/note_list.h"
#include "platform/app_folder_tree.h"
#include "platform/folders.h"
#include "render/deferred_note_frees.h"
#include "render/playback_render_state.h"
#include "render/playback_state.h"
#include "render_track_fixture.h"

class MixerFixture : public RenderTrackFixture {
protected:
    void SetUp() override {
        RenderTrackFixture::SetUp();
        InitFolderGlobals();
        CreateAppFolders(0);
        DLTracks[0].listCount = 1;
        PlaybackTrack = 0;
        PlaybackBufferDuration = 0.2f;
        PlaybackLoopingOn = false;
        PlaybackLoop = PlaybackLoopState{0, -1, -1.0f, -1.0f, 0};
    }
    void TearDown() override {
        DLFlushDeferredNoteFrees();
        PlaybackTrack = -1;
        PlaybackBufferDuration = 0.0f;
        RenderTrackFixture::TearDown();
    }

    // Gives the track a length: one bar from 0 to seconds.
    static void SetLength(float seconds) { SetBars(0.0f, {seconds}); }

    // Appends a note for the body (which the note then owns) placed at startSeconds, analysed over the
    // same span. Notes must be added in order of start.
    static DLNote& AddNote(BodyPtr body, float startSeconds) {
        EXPECT_EQ(DLAddNotes(0, 0, 1), 1u) << "room for a note could not be made";
        DLNoteList& list = DLTracks[0].noteLists[0];
        DLNote& note = list.notes[list.count++];
        DLNoteInit(&note, 1);
        const float length = body->timeStep * static_cast<float>(NoteDataFrameCount(body.get()));
        note.sourceStart = note.start = note.placementStart = note.sortedStart = startSeconds;
        note.sourceEnd = note.end = note.placementEnd = note.sortedEnd = startSeconds + length;
        note.part.volume = 1000;
        note.part.body = body.release();
        return note;
    }

    // A steady partial note: frames frames of 10 ms at freq Hz and amplitude amp from startSeconds,
    // both channels starting at phase 0.
    static DLNote& AddSteadyNote(float startSeconds, int32_t frames, float freq, float amp) {
        return AddNote(SteadyPartial(frames, freq, amp, 0.0, 0.0), startSeconds);
    }
};

// The largest absolute sample of a range of a buffer.
inline float PeakOf(const std::vector<float>& samples, size_t from, size_t to) {
    float peak = 0.0f;
    for (size_t i = from; i < to && i < samples.size(); ++i) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}
