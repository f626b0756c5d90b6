// The ribbon columns kept with the note images: after each change a ribbon's look depends on (the
// pointer coming and going, the selection and its time range, zoom, whole and part-pixel scrolls, the
// layer's level and line width, a louder note in view, the join mode, playback, an edit of a note's
// pitch or time) the frame draws exactly the vertices and column levels a frame drawn from scratch
// (every image and its kept columns dropped first) draws, and the change shows.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "audio_io/playback/transport.h"
#include "document/notes/note_access.h"
#include "document/notes/note_image_cache_lock.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "editor/display_peak_levels.h"
#include "editor/edit_modes.h"
#include "editor/notes/note_transpose.h"
#include "editor/notes/note_view_refresh.h"
#include "editor/notes/notes_pass.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "note_image_fixture.h"
#include "platform/backing_scale.h"

namespace {

// The view's width in pixels, which is also where the side panel starts and how many column levels
// a frame has.
constexpr int32_t kWidth = 1280;

// One frame: its vertices and its column levels.
struct Frame {
    // Copies of the shared buffers, so a frame can still be compared after later draws have
    // overwritten them.
    std::vector<GuiVertex> vertices;
    std::vector<float> levels;
};

// Whether two frames are the same to the byte; otherwise says where they part.
::testing::AssertionResult SameFrame(const Frame& a, const Frame& b) {
    // The sizes are compared first, since the loop below uses one index for both lists.
    if (a.vertices.size() != b.vertices.size()) {
        return ::testing::AssertionFailure() << a.vertices.size() << " vertices against " << b.vertices.size();
    }
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        // Compares all the bytes of a vertex, so a difference in a field that the message does not
        // print also counts.
        if (std::memcmp(&a.vertices[i], &b.vertices[i], sizeof(GuiVertex)) != 0) {
            return ::testing::AssertionFailure() << "vertex " << i << " differs: x " << a.vertices[i].x << " / "
                                                 << b.vertices[i].x << ", y " << a.vertices[i].y << " / "
                                                 << b.vertices[i].y << ", alpha " << int{a.vertices[i].alpha} << " / "
                                                 << int{b.vertices[i].alpha};
        }
    }
    // Both frames come from Draw, which stores kWidth levels each time, so one length serves for
    // both.
    if (std::memcmp(a.levels.data(), b.levels.data(), a.levels.size() * sizeof(float)) != 0) {
        return ::testing::AssertionFailure() << "the column levels differ";
    }
    return ::testing::AssertionSuccess();
}

// Draws notes into a vertex buffer of its own and lets a test compare whole frames. The drawing
// code reads its state from globals, so the fixture saves them, sets a plain state and puts them
// back. MakeNotes gives the same four notes with an empty cache, and Draw returns one finished
// frame.
class NoteColumnCacheDrawing : public NoteImageTrack {
protected:
    void SetUp() override {
        NoteImageTrack::SetUp();
        savedBatch = std::move(GuiVertexBatch);
        GuiVertexBatch.reset(new GuiVertex[GuiVertexBatchCapacity]);
        savedScale[0] = BackingScaleX;
        savedScale[1] = BackingScaleY;
        // At scale 1 a point is a pixel, so the shifts in the tests can be counted in pixels.
        BackingScaleX = BackingScaleY = 1.0f;
        savedPlayStart = PlayStartPosition;
        savedPlayEnd = PlaybackEndPosition;
        PlayStartPosition = kNoPlayPosition;
        PlaybackEndPosition = kPlaybackNoEnd;
        savedEditMode = EditMode;
        savedHover = HoverNote;
        savedHoverBody = HoverNoteBodyId;
        savedHoverSince = HoverNoteSince;
        savedHoverLeft = HoverNoteLeftAt;
        // A selection of its own for the time range the selected look reads.
        savedSelection = NoteSelectionSet;
        // A start and end of -1 stand for a selection without a time range.
        selection.start = selection.end = -1.0f;
        NoteSelectionSet = &selection;
        DLTrackTables* tables = DLTrackTablesOf(&DLTracks[0]);
        // The globals are all saved by this point, because TearDown still runs and restores them
        // when a fatal check stops SetUp.
        ASSERT_NE(tables, nullptr);
        // Starts from an empty layer, so only the colour and line width below differ from the
        // defaults.
        tables->layers[0] = DLLayer{};
        tables->layers[0].colour = MakeRGBColor(120, 200, 255);
        tables->layers[0].size = 6;
        DLTracks[0].layerCount = 1;
    }
    void TearDown() override {
        for (uint32_t i = 0; i < DLTracks[0].noteLists[0].count; ++i) {
            DLTracks[0].noteLists[0].notes[i].flags &= ~kNoteSelectedMark;
        }
        // The global points into this fixture, so it must be set back before the fixture is
        // destroyed.
        NoteSelectionSet = savedSelection;
        HoverNote = savedHover;
        HoverNoteBodyId = savedHoverBody;
        HoverNoteSince = savedHoverSince;
        HoverNoteLeftAt = savedHoverLeft;
        EditMode = savedEditMode;
        PlayStartPosition = savedPlayStart;
        PlaybackEndPosition = savedPlayEnd;
        // The move also frees the test's own buffer.
        GuiVertexBatch = std::move(savedBatch);
        BackingScaleX = savedScale[0];
        BackingScaleY = savedScale[1];
        NoteImageTrack::TearDown();
    }

    // Both calls of the pass over the view {0, 0, 800, 1280} at t100 (1/100 s); playing: the playing
    // position, or -1.
    static Frame Draw(float playing, uint32_t t100) {
        // Held until the frame has been copied, so the note images stay under one lock across both
        // passes.
        NoteImageCacheLock lock;
        NoteImageCacheBeginFrame();
        NotesPassArgs args{};
        uint32_t count = 0;
        // Both passes add to the same count, which at the end is the number of vertices in the
        // whole frame.
        args.vertexCount = &count;
        args.viewRect = Rect32{0, 0, 800, kWidth};
        args.panelLeft = kWidth;
        args.axis = PitchAxisLayout();
        args.firstPass = true;
        // At zoom 4 this is 128 pixels per second, so the 1280 pixels show 10 s and a scroll of 40
        // pixels moves the view by 0.3125 s.
        args.pixelsPerSecond = ViewZoomX * 32.0;
        args.viewStart = ViewScrollX / args.pixelsPerSecond;
        args.viewEnd = args.viewStart + kWidth / args.pixelsPerSecond;
        // A negative position means that the track is not playing; 0 already counts as playing.
        args.currentTrackPlaying = playing >= 0.0f;
        args.playbackTime = playing;
        args.t100 = t100;
        int32_t first[2];
        int32_t last[2];
        DrawNotes(args, first, last);
        // Runs between the two passes and covers the frames in view with 16 more on each side.
        UpdateDisplayPeakLevels(DLTimeToFrame(0, args.viewStart) - 16, DLTimeToFrame(0, args.viewEnd) + 16);
        args.firstPass = false;
        DrawNotes(args, first, last);
        Frame frame;
        // Only the first count vertices belong to this frame; the rest of the buffer is stale or
        // unset.
        frame.vertices.assign(GuiVertexBatch.get(), GuiVertexBatch.get() + count);
        frame.levels.assign(ColumnLevels, ColumnLevels + kWidth);
        return frame;
    }

    // Four ribbons, the first starting 0.2 s in (partly out of view after a scroll of 40 pixels).
    static void MakeNotes() {
        // Drops the old notes and their images before adding new ones, so moves, transpositions
        // and extra notes from an earlier row are gone.
        DLTracks[0].noteLists[0].count = 0;
        EmptyCache();
        AddImageNote(0.2f, 40, 440.0f, 9000.0f);
        AddImageNote(0.9f, 30, 660.0f, 4000.0f);
        // At 12000 this is the loudest of the four, so the note of 30000 that one row adds is
        // louder than each of them.
        AddImageNote(1.5f, 50, 990.0f, 12000.0f);
        AddImageNote(2.4f, 20, 1320.0f, 6000.0f);
    }

    static DLNote& NoteAt(uint32_t i) { return DLTracks[0].noteLists[0].notes[i]; }

    // Moves note i later by seconds.
    static void MoveNote(uint32_t i, float seconds) {
        DLNote& note = NoteAt(i);
        // All eight times move together, which keeps the note's length and its order of fields
        // consistent. No image refresh is asked for, so the kept columns have to notice the move
        // by themselves.
        for (float* t : {&note.start, &note.sourceStart, &note.placementStart, &note.sortedStart, &note.end,
                         &note.sourceEnd, &note.placementEnd, &note.sortedEnd}) {
            *t += seconds;
        }
    }

private:
    std::unique_ptr<GuiVertex[]> savedBatch;
    float savedScale[2] = {1.0f, 1.0f};
    int32_t savedPlayStart = kNoPlayPosition;
    int32_t savedPlayEnd = kPlaybackNoEnd;
    uint32_t savedEditMode = kEditModeMoveResize;
    int32_t savedHover = -1;
    uint32_t savedHoverBody = 0;
    uint32_t savedHoverSince = 0;
    uint32_t savedHoverLeft = 0;
    // Belongs to the fixture, so changing the time range leaves the real selection alone.
    NoteSet selection{};
    NoteSet* savedSelection = nullptr;
};

TEST_F(NoteColumnCacheDrawing, AfterEachChangeTheKeptColumnsDrawAsAFrameFromScratch) {
    // The frames' clock, 1/100 s.
    constexpr uint32_t kNow = 100000;
    // The pointer over note 1, long enough ago that its fade is over.
    const auto hoverNote1 = [] {
        HoverNote = 1;
        HoverNoteBodyId = NoteAt(1).part.body->id;
        // 500 ticks of 1/100 s are 5 s, far beyond the fade, so the clock alone no longer changes
        // the note's look.
        HoverNoteSince = kNow - 500;
    };
    struct Row {
        // One change and the two states around it. The playing position and the clock are
        // arguments of Draw, so they have fields of their own; a row can change just these and
        // leave its change function empty.
        std::string what;
        std::function<void()> before;  // the state the columns are kept in
        std::function<void()> change;
        float playingBefore;
        float playing;  // the playing position of the frames after the change
        uint32_t t100 = kNow;  // the clock of the frames after the change
    };
    const auto none = [] {};
    // Several rows are chosen to move things by less than a pixel, where a reused column is
    // easiest to miss: a zoom of 4.002 adds 0.064 pixels per second, or 0.15 pixels at 2.4 s, and
    // a move of 0.004 s is 0.51 pixels.
    const Row rows[] = {
        {"the pointer comes to a note", none, hoverNote1, -1, -1},
        {"the pointer leaves the note", hoverNote1,
         [] {
             HoverNote = -1;
             // One second before the frames' clock.
             HoverNoteLeftAt = kNow - 100;
         },
         -1, -1},
        {"the pointer's note brightens over its first tenth of a second",
         [&] {
             hoverNote1();
             // The hover is 2 ticks old in the kept frame and 6 ticks old after the clock moves on
             // by 4. Both ages lie inside the first tenth of a second, so the brightness must
             // differ although nothing else does.
             HoverNoteSince = kNow - 2;
         },
         none, -1, -1, kNow + 4},
        {"a note is selected", none, [] { NoteAt(2).flags |= kNoteSelectedMark; }, -1, -1},
        {"the selection gets a time range",
         [] { NoteAt(2).flags |= kNoteSelectedMark; },
         [] {
             // The note is already selected when the columns are kept, so only the range is new.
             NoteSelectionSet->start = 1.7f;
             NoteSelectionSet->end = 1.9f;
         },
         -1, -1},
        {"the view zooms in", none, [] { ViewZoomX = 5.0f; }, -1, -1},
        {"the view zooms in less than a pixel at the notes' starts", none, [] { ViewZoomX = 4.002f; }, -1, -1},
        {"the view scrolls by whole pixels", none, [] { ViewScrollX = 40.0f; }, -1, -1},
        {"the view scrolls back", [] { ViewScrollX = 40.0f; }, [] { ViewScrollX = 3.0f; }, -1, -1},
        {"the view scrolls by part of a pixel", none, [] { ViewScrollX = 0.25f; }, -1, -1},
        {"the layer's level changes", none, [] { DLTrackTablesOf(&DLTracks[0])->layers[0].level = -768; }, -1, -1},
        {"the layer's line width changes", none, [] { DLTrackTablesOf(&DLTracks[0])->layers[0].size = 12; }, -1, -1},
        {"a louder note comes into view", none, [] { AddImageNote(3.0f, 20, 500.0f, 30000.0f); }, -1, -1},
        {"the join mode is on", none, [] { EditMode = kEditModeJoin; }, -1, -1},
        {"playback starts inside note 2", none, none, -1, 1.8f},
        {"playback stops", none, none, 1.8f, -1},
        {"a note is transposed",
         none,
         [] {
             TransposeNote(0, 1, 0, 0, 0, 0, 1, 0, -1, -1, true, false, 3.0f);
             // The transposition is followed by a refresh of the track's images, unlike the moves
             // in time below.
             RefreshTrackNoteImages(true);
         },
         -1, -1},
        {"a note is moved in time", none, [] { MoveNote(3, 0.05f); }, -1, -1},
        {"a note is moved by less than a pixel", none, [] { MoveNote(3, 0.004f); }, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MakeNotes();
        ViewZoomX = 4.0f;
        ViewScrollX = 0.0f;
        EditMode = kEditModeMoveResize;
        HoverNote = -1;
        HoverNoteBodyId = 0;
        NoteSelectionSet->start = NoteSelectionSet->end = -1.0f;
        // Runs after the resets above, so a row only states how it differs from the plain view.
        row.before();
        Draw(row.playingBefore, kNow);
        // The first draw fills the empty cache, and this second one can draw from what was kept.
        const Frame kept = Draw(row.playingBefore, kNow);
        // Guards against two empty frames, which would compare as equal.
        ASSERT_GT(kept.vertices.size(), 400u) << "the ribbons are drawn";
        row.change();
        const Frame changed = Draw(row.playing, row.t100);
        // If the change left the picture as it was, stale columns would pass the comparisons
        // below.
        EXPECT_FALSE(SameFrame(changed, kept)) << "the change does not show";
        // The first frame after a change may draw correctly and still keep wrong columns; the next
        // two would then show them.
        const Frame again = Draw(row.playing, row.t100);
        const Frame third = Draw(row.playing, row.t100);
        // Drops the images and their columns but leaves the notes, view and clock alone, so the
        // last frame can differ from the others only through what was kept.
        EmptyCache();
        const Frame scratch = Draw(row.playing, row.t100);
        EXPECT_TRUE(SameFrame(changed, scratch)) << "the first frame after the change";
        EXPECT_TRUE(SameFrame(again, scratch)) << "the second frame after the change";
        EXPECT_TRUE(SameFrame(third, scratch)) << "the third frame after the change";
        // MakeNotes and the resets at the top of the loop do not cover the layer's level and line
        // width, so they are put back here to the values from SetUp, along with the selected
        // marks.
        for (uint32_t i = 0; i < DLTracks[0].noteLists[0].count; ++i) NoteAt(i).flags &= ~kNoteSelectedMark;
        DLTrackTablesOf(&DLTracks[0])->layers[0].level = 0;
        DLTrackTablesOf(&DLTracks[0])->layers[0].size = 6;
    }
}

}  // namespace
