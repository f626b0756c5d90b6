// A current track of small rendered notes for the note image tests: the mixer fixture's track 0 (10 ms
// frames, 100 s long), notes of steady partials with unique body ids, the editing view's bounds and
// zoom, and the note image cache emptied (with no clear left pending) before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "document/notes/note_data.h"
#include "document/notes/note_image_cache_lock.h"
#include "document/notes/note_set.h"
#include "document/view_ranges.h"
#include "editor/notes/note_image_cache.h"
#include "editor/view/straight_notes_view.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "platform/window_calls.h"
#include "render/mixer_fixture.h"

class NoteImageTrack : public MixerFixture {
protected:
    void SetUp() override {
        MixerFixture::SetUp();
        SetLength(100.0f);
        savedBounds = StoredViewBounds;
        StoredViewBounds = Rect32{0, 0, 800, 1280};
        savedZoom = ViewZoomX;
        savedScroll = ViewScrollX;
        ViewZoomX = 4.0f;
        ViewScrollX = 0.0f;
        StraightNotes = 0;
        EmptyCache();
        // No selected time range: a range left by an earlier test limits the selected look to its times.
        if (NoteSelectionSet != nullptr) {
            savedRange[0] = NoteSelectionSet->start;
            savedRange[1] = NoteSelectionSet->end;
            NoteSelectionSet->start = NoteSelectionSet->end = -1.0f;
        }
    }
    void TearDown() override {
        EmptyCache();
        if (NoteSelectionSet != nullptr) {
            NoteSelectionSet->start = savedRange[0];
            NoteSelectionSet->end = savedRange[1];
        }
        StraightNotes = 0;
        StoredViewBounds = savedBounds;
        ViewZoomX = savedZoom;
        ViewScrollX = savedScroll;
        MixerFixture::TearDown();
    }

    // Empties the cache and drops a clear an earlier edit left for the next frame (a bracket or an edge
    // split asks for one): no frame ran since, so it would empty the cache in the middle of this test.
    static void EmptyCache() {
        NoteImageCacheClear(-1, false);
        NoteImageCacheLock lock;
        NoteImageCacheRunDeferredClear();
    }

    // A steady note of `frames` 10 ms frames at freq Hz from startSeconds, its body given a fresh id.
    static DLNote& AddImageNote(float startSeconds, int32_t frames = 8, float freq = 440.0f, float amp = 8000.0f,
                                bool percussion = false) {
        BodyPtr body = SteadyPartial(frames, freq, amp, 0.0, 0.0, 0.01f, percussion);
        body->id = NoteDataIdCounter++;
        return AddNote(std::move(body), startSeconds);
    }

    static uint32_t ImageCount() {
        NoteImageCacheLock lock;
        return NoteImageCacheEntryCount();
    }

private:
    Rect32 savedBounds{};
    float savedZoom = 4.0f;
    float savedRange[2] = {-1.0f, -1.0f};
    float savedScroll = 0.0f;
};
