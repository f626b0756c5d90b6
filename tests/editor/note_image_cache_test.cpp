// The note image cache's table: clearing by body id, the 4,096-entry limit and the purge that makes
// room, refreshing sets up to 256 notes in place and clearing for more, the purge while playing and
// idle, highlight expiry (a kind-1 item removes its entry), ghost images, the deferred clear a
// playback-thread caller asks for, and the images live input has dropped or rebuilt by its announcements.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "document/document_changes.h"
#include "document/notes/note_set.h"
#include "editor/notes/note_highlights.h"
#include "editor/notes/note_image_build.h"
#include "editor/notes/note_view_refresh.h"
#include "note_image_fixture.h"
#include "platform/clocks.h"

namespace {

// As in the building tests, no entry is passed, so a new image is made. A ghost image stands
// beside the note's own image: building one does not replace the other.
NoteImageCacheEntry* BuildCached(DLNote& note, bool ghost = false) {
    return NoteImageBuild(&note, note.part.body, nullptr, 0, ghost, -1, nullptr, nullptr);
}

// A note set of the first n notes of the current track's list.
struct LocalSet {
    std::vector<uint32_t> indexes;
    NoteSet set{};
    explicit LocalSet(uint32_t n) : indexes(n) {
        for (uint32_t i = 0; i < n; ++i) indexes[i] = i;
        set.indexes = indexes.data();
        set.count = n;
        set.capacity = n;
        set.start = set.end = -1.0f;
        set.track = -1;
    }
};

}  // namespace

class NoteImageCacheTable : public NoteImageTrack {};

// The ghost is built first and so is the oldest of the two images that share a's body id. After
// the clear the table closes up: a's own image moves from position 1 to 0, while its entry keeps
// its address.
TEST_F(NoteImageCacheTable, ClearingByIdRemovesOnlyTheOldestImageOfThatBody) {
    DLNote& a = AddImageNote(0.0f);
    DLNote& b = AddImageNote(1.0f);
    NoteImageCacheEntry* ghost = nullptr;
    NoteImageCacheEntry* own = nullptr;
    {
        NoteImageCacheLock lock;
        ghost = BuildCached(a, true);
        own = BuildCached(a);
        ASSERT_NE(BuildCached(b), nullptr) << "the second note got no image";
        ASSERT_NE(ghost, nullptr);
        ASSERT_NE(own, nullptr);
    }
    NoteImageCacheClear(static_cast<int32_t>(a.part.body->id), false);
    NoteImageCacheLock lock;
    ASSERT_EQ(NoteImageCacheEntryCount(), 2u) << "clearing one body's id removed more or less than one image";
    EXPECT_EQ(NoteImageCacheEntryAt(0), own) << "the clear did not take the oldest image of the body";
    EXPECT_EQ(NoteImageCacheFind(&b, 1)->body, b.part.body) << "another note's image went with the clear";
}

// Entries appended by hand carry no drawn mark and no highlight, so a purge with nothing playing
// drops all 4,096 and leaves room for the build that was refused before.
TEST_F(NoteImageCacheTable, AFullTableBuildsNothingUntilThePurgeMakesRoom) {
    DLNote& note = AddImageNote(0.0f);
    NoteImageCacheLock lock;
    for (int32_t i = 0; i < kNoteImageCacheCapacity; ++i) ASSERT_NE(NoteImageCacheAppend(), nullptr);
    EXPECT_EQ(NoteImageCacheAppend(), nullptr) << "the table grew past 4,096 entries";
    EXPECT_EQ(BuildCached(note), nullptr) << "a build into a full table made an image";
    EXPECT_EQ(NoteImageCacheEntryCount(), static_cast<uint32_t>(kNoteImageCacheCapacity))
        << "a refused build changed the table";
    NoteImageCacheBeginFrame();
    NoteImageCachePurge(false, false);
    EXPECT_EQ(NoteImageCacheEntryCount(), 0u) << "images drawn in no frame survived the purge";
    EXPECT_NE(BuildCached(note), nullptr) << "after the purge there was no room for the note's image";
}

// The limit is inclusive: 256 notes are rebuilt one by one, 257 empty the cache. Both rows draw on
// the same 257 notes, added in order of start time so that index i of the set is notes[i].
TEST_F(NoteImageCacheTable, RefreshRebuildsUpTo256NotesInPlaceAndClearsForMore) {
    struct Row {
        const char* name;
        uint32_t setSize;
        bool rebuiltInPlace;
    };
    const Row kRows[] = {{"256 notes are rebuilt", 256, true}, {"257 notes clear every image", 257, false}};
    std::vector<DLNote*> notes;
    for (uint32_t i = 0; i < 257; ++i) notes.push_back(&AddImageNote(0.01f * static_cast<float>(i), 4));
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        std::vector<NoteImageCacheEntry*> before;
        {
            NoteImageCacheLock lock;
            for (uint32_t i = 0; i < row.setSize; ++i) {
                NoteImageCacheEntry* entry = BuildCached(*notes[i]);
                ASSERT_NE(entry, nullptr);
                // Set by hand to tell a rebuilt entry from an untouched one, as the address stays
                // the same in both cases.
                entry->state = 7;  // a mark a rebuild does not keep
                before.push_back(entry);
            }
        }
        LocalSet set(row.setSize);
        // Called after the lock's scope has ended; the lock is taken again below to look at the
        // result.
        RefreshNoteSetImages(true, &set.set);
        NoteImageCacheLock lock;
        if (!row.rebuiltInPlace) {
            EXPECT_EQ(NoteImageCacheEntryCount(), 0u) << "a refresh of 257 notes did not clear the cache";
            continue;
        }
        ASSERT_EQ(NoteImageCacheEntryCount(), row.setSize) << "the refresh changed how many images there are";
        for (uint32_t i = 0; i < row.setSize; ++i) {
            EXPECT_EQ(NoteImageCacheEntryAt(i), before[i]) << "an image was not rebuilt in its own entry";
            EXPECT_EQ(before[i]->state, 0) << "an image was left as it was instead of being rebuilt";
        }
        NoteImageCacheClear(-1, false);
    }
}

// A drawn image survives. An undrawn one needs a highlight, and that helps only while the current
// track is not playing. A preview counts as not playing, so playingCurrent together with preview
// keeps the highlighted image just as idle does.
TEST_F(NoteImageCacheTable, ThePurgeKeepsDrawnImagesAndHighlightedOnesOnlyWhileTheTrackIsNotPlaying) {
    struct Row {
        const char* name;
        bool playingCurrent;
        bool preview;
        bool drawn;
        bool highlighted;
        bool kept;
    };
    const Row kRows[] = {
        {"drawn, playing", true, false, true, false, true},
        {"undrawn, playing", true, false, false, false, false},
        {"undrawn with a highlight, playing", true, false, false, true, false},
        {"undrawn with a highlight, idle", false, false, false, true, true},
        {"undrawn with a highlight, a preview plays", true, true, false, true, true},
        {"undrawn, idle", false, false, false, false, false},
    };
    DLNote& note = AddImageNote(0.0f);
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        NoteImageCacheLock lock;
        NoteImageCacheEntry* entry = BuildCached(note);
        ASSERT_NE(entry, nullptr);
        // The frame is begun before the drawn flag is set, in the order of a real pass: begin,
        // draw, purge.
        NoteImageCacheBeginFrame();
        if (row.drawn) entry->flags |= kNoteImageDrawn;
        if (row.highlighted) {
            // Lasts 500 hundredths, 5 seconds, so the highlight is still running at the purge and
            // the result depends on the playing state alone.
            ASSERT_TRUE(NoteHighlightAdd(&note, NoteHighlight{2, 0, 0.0f, 0.0f, GetTime100ths(), 500}, true, false));
        }
        NoteImageCachePurge(row.playingCurrent, row.preview);
        EXPECT_EQ(NoteImageCacheEntryCount(), row.kept ? 1u : 0u) << "the purge kept or dropped the wrong image";
        NoteImageCacheClear(-1, false);
    }
}

// What happens to an ended item depends on its kind and flags: kind 1 takes the whole image with
// it, even though another item is still active; flag 1 starts the item again; otherwise the item
// alone is removed.
TEST_F(NoteImageCacheTable, ExpiredHighlightsRestartEndOrRemoveTheirImage) {
    struct Row {
        const char* name;
        uint32_t kind;
        uint32_t flags;
        bool entryRemoved;
        uint8_t itemsLeft;
    };
    const Row kRows[] = {
        {"a kind-1 item removes the image", 1, 0, true, 0},
        {"a restarting item stays", 2, 1, false, 1},
        {"a plain item ends", 2, 0, false, 0},
    };
    DLNote& note = AddImageNote(0.0f);
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        NoteImageCacheLock lock;
        NoteImageCacheEntry* entry = BuildCached(note);
        ASSERT_NE(entry, nullptr);
        const uint32_t now = GetTime100ths();
        // Started 50 ticks ago with a length of 20, so it ended 30 ticks before now.
        ASSERT_TRUE(NoteHighlightAdd(&note, NoteHighlight{row.kind, row.flags, 0.0f, 0.0f, now - 50, 20}, true, false));
        // An active item before it must survive the walk.
        ASSERT_TRUE(NoteHighlightAdd(&note, NoteHighlight{3, 0, 0.0f, 0.0f, now, 1000}, true, false));
        const bool removed = NoteImageExpireHighlights(entry, 0);
        EXPECT_EQ(removed, row.entryRemoved) << "the expiry reported the image's removal wrongly";
        EXPECT_EQ(NoteImageCacheEntryCount(), row.entryRemoved ? 0u : 1u) << "the image was kept or removed wrongly";
        // After a removal the entry no longer belongs to the table, so it may be read only when
        // the call returned false.
        if (!removed) {
            // The added 1 is the active kind-3 item. It was added second and must still be last,
            // whether the item ahead of it stayed or was taken out.
            EXPECT_EQ(entry->highlightCount, row.itemsLeft + 1) << "the wrong items are left on the image";
            EXPECT_EQ(entry->highlights[entry->highlightCount - 1]->kind, 3u) << "the active item was lost";
        }
        NoteImageCacheClear(-1, false);
    }
}

// Removing a note looks past its ghost image and reports whether an own image went. Ghosts have
// their own removal call, so both calls are needed to empty the table.
TEST_F(NoteImageCacheTable, RemovingANoteWhoseOnlyImageIsAGhostRemovesNothing) {
    DLNote& note = AddImageNote(0.0f);
    {
        NoteImageCacheLock lock;
        ASSERT_NE(BuildCached(note, true), nullptr);
    }
    EXPECT_FALSE(NoteImageCacheRemoveNote(&note, true)) << "a ghost image counted as the note's own";
    EXPECT_EQ(ImageCount(), 1u) << "the ghost image was removed with the note";
    {
        NoteImageCacheLock lock;
        ASSERT_NE(BuildCached(note), nullptr);
    }
    EXPECT_TRUE(NoteImageCacheRemoveNote(&note, true)) << "the note's own image was not removed";
    NoteImageCacheRemoveGhosts(true);
    EXPECT_EQ(ImageCount(), 0u) << "a ghost image survived the ghost removal";
    // Value-initialised, so its body pointer is null; the removal has to return false before it
    // reads a body id.
    DLNote bodiless{};
    EXPECT_FALSE(NoteImageCacheRemoveNote(&bodiless, true)) << "a note without a body reported a removal";
}

// With true as its second argument the clear just leaves a request, which the next
// NoteImageCacheRunDeferredClear carries out and uses up. Its result says whether a request was
// waiting: true the first time, false the second.
TEST_F(NoteImageCacheTable, ADeferredClearFromAnotherThreadLandsAtTheNextNotesPassOnly) {
    DLNote& note = AddImageNote(0.0f);
    {
        NoteImageCacheLock lock;
        ASSERT_NE(BuildCached(note), nullptr);
        // The playback thread asks while the frame holds the mutex: it must not wait for it.
        std::thread playback([] { NoteImageCacheClear(-1, true); });
        // Joined while this thread still holds the lock. If the deferred clear waited for the
        // mutex, neither thread could go on and the test would hang here.
        playback.join();
        EXPECT_EQ(NoteImageCacheEntryCount(), 1u) << "a deferred clear removed images at once";
        EXPECT_TRUE(NoteImageCacheRunDeferredClear()) << "the notes pass found no deferred clear";
        EXPECT_EQ(NoteImageCacheEntryCount(), 0u) << "the notes pass did not carry out the deferred clear";
        EXPECT_FALSE(NoteImageCacheRunDeferredClear()) << "the deferred clear ran twice";
    }
}

// Live input names the layers it changed and the notes it changed; the view drops the images of those
// layers' notes that end after the given time and rebuilds the named notes' images in place.
TEST_F(NoteImageCacheTable, LiveInputAnnouncementsDropLayerImagesAndRebuildNamedNotes) {
    DLNote& a = AddImageNote(0.0f);
    DLNote& b = AddImageNote(0.5f);
    NoteImageCacheEntry* imageA = nullptr;
    NoteImageCacheEntry* imageB = nullptr;
    {
        NoteImageCacheLock lock;
        imageA = BuildCached(a);
        imageB = BuildCached(b);
        ASSERT_NE(imageA, nullptr);
        ASSERT_NE(imageB, nullptr);
        // Layer ids and end times are written into the images by hand, so the rows depend on these
        // values and not on the notes' real layers or lengths.
        imageA->layerId = 3;
        imageB->layerId = 4;
        imageA->endTime = imageB->endTime = 2.0f;
    }
    struct Row {
        const char* name;
        uint32_t layerId;
        float seconds;
        uint32_t imagesLeft;
    };
    // The rows share the two images, so the one that drops an image comes last. Both end at 2.0:
    // layer 4 with 3.0 s keeps its image because 2.0 is not after 3.0, layer 5 matches neither,
    // and layer 3 with 1.0 s loses imageA.
    const Row kRows[] = {
        {"an image ending before the time stays", 4, 3.0f, 2},
        {"an image of another layer stays", 5, 1.0f, 2},
        {"the named layer's image ending later goes", 3, 1.0f, 1},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const uint32_t ids[] = {row.layerId};
        DocumentChangeRecord record{DocumentChange::LayerNoteImagesStale, DLCurrentTrack};
        record.count = 1;
        record.seconds = row.seconds;
        // indexMap holds layer ids for this kind of change, but note indexes for
        // LiveNoteImagesStale below. The array is a local one; the change has taken effect by the
        // time the announcement returns, as the count checked right after it shows.
        record.indexMap = ids;
        AnnounceDocumentChange(record);
        EXPECT_EQ(ImageCount(), row.imagesLeft);
    }
    {
        NoteImageCacheLock lock;
        ASSERT_EQ(NoteImageCacheFind(&b, 1), imageB) << "the other layer's image went with the drop";
        imageB->state = 7;  // a mark a rebuild does not keep
    }
    const uint32_t notes[] = {1};  // b, the second note of the list
    DocumentChangeRecord record{DocumentChange::LiveNoteImagesStale, DLCurrentTrack};
    record.count = 1;
    record.indexMap = notes;
    AnnounceDocumentChange(record);
    NoteImageCacheLock lock;
    // One image is left from the rows above, and the rebuild must neither add a second nor move it
    // to another entry.
    ASSERT_EQ(NoteImageCacheEntryCount(), 1u) << "the rebuild changed how many images there are";
    EXPECT_EQ(NoteImageCacheEntryAt(0), imageB) << "the named note's image was not rebuilt in its own entry";
    EXPECT_EQ(imageB->state, 0) << "the named note's image was left as it was";
}
