// Render bodies for the render-body and effect tests: a track table with one FepList document owning
// track 0, note bodies from the track fixture, and voices (render bodies) made from a note's body and
// registered the way the mixer does, each needed until a given time. The render-body table, the loop
// state, the playback flags and the current range start empty and are emptied again after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "../document/fep_owned_track_fixture.h"
#include "document/notes/note_data.h"
#include "document/timing/playback_start_time.h"
#include "document/render_cache_lock.h"
#include "render/deferred_note_frees.h"
#include "render/playback_render_state.h"
#include "render/playback_state.h"
#include "render/render_bodies.h"
#include "storage/fep_list.h"

class RenderBodyFixture : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        ResetPlayback();
        FixtureTrack table;
        table.notes = {FixtureNote{0.0f, 0.5f}, FixtureNote{1.0f, 1.5f}, FixtureNote{2.0f, 2.5f},
                       FixtureNote{3.0f, 3.5f}};
        track = AddTrack(table);
        ASSERT_EQ(track, 0) << "the fixture track could not be made";
        ASSERT_TRUE(MakeFepList(track)) << "the fixture FepList could not be made";
    }

    void TearDown() override {
        PlaybackLoop.active = 0;
        DLFlushDeferredNoteFrees();
        ResetPlayback();
        FepOwnedTrackFixture::TearDown();
    }

    static void ResetPlayback() {
        RenderBodyCount = 0;
        PlaybackLoop = PlaybackLoopState{0, -1, -1.0f, -1.0f, 0};
        PlaybackPreviewing = false;
        PlaybackChunkAtStart = false;
        PlaybackChunkAtEnd = false;
        PlaybackStartTime = 0.0;
    }

    // Sets the current Fep's selected time range, which loops follow.
    static void SetCurrentRange(float start, float end) {
        FepListEntries[0].selStart = start;
        FepListEntries[0].selEnd = end;
    }

    // Makes a render body of note i's body in the body's next slot and registers it as needed until
    // neededUntil; offset is its render time offset. Returns the render body.
    DLNoteData* AddVoice(uint32_t i, float neededUntil, float offset = 0.0f) {
        DLNote& note = NoteAt(track, i);
        DLNoteData* body = note.part.body;
        const uint16_t slot = body->renderCacheCount;
        EXPECT_TRUE(DLNoteDataReserveRenderBodies(body, static_cast<uint16_t>(slot + 1)))
            << "the body's render-body array could not grow";
        DLNoteData* renderBody = nullptr;
        EXPECT_EQ(NoteDataCopy(body, &renderBody, false, false, false, 0, nullptr, true, -1.0f, -1.0f, false), 1)
            << "a render body could not be made";
        renderBody->renderTimeOffset = offset;
        body->renderCache[slot] = renderBody;
        MutexGuard renderCache(&RenderCacheMutex);  // the mixer adds voices under the render-cache lock
        DLNoteDataAddRenderBody(&note, renderBody, track, neededUntil);
        return renderBody;
    }

    DLNoteData* BodyOf(uint32_t i) { return NoteAt(track, i).part.body; }

    // DLReleasePlayedRenderBodies under the render-cache lock, as the mixer calls it after a block.
    static void ReleasePlayed(float t, float loopEnd) {
        MutexGuard renderCache(&RenderCacheMutex);
        DLReleasePlayedRenderBodies(t, loopEnd);
    }

    // Whether the table lists the render body.
    static bool Listed(const DLNoteData* renderBody) {
        for (uint32_t i = 0; i < RenderBodyCount; ++i) {
            if (RenderBodyTable[i].renderBody == renderBody) return true;
        }
        return false;
    }

    int32_t track = -1;
};
