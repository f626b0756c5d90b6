// What the notes pass draws: a note in view as a ribbon at its pitch between its start and end
// columns, nothing (and no image) for a note outside the view, a note cut at the side panels' edge,
// the straight bars below the zoom limit (a folded group's notes in its band, hidden from the pointer
// until the group opens), the layers painted from
// the last to the first, percussion into the unpitched strips in edit mode 64, highlight items, and the
// ghosts of dragged notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "document/analysis/input_activity.h"
#include "audio_io/playback/transport.h"
#include "document/selection/edit_lock.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "editor/drag/clip_ticks.h"
#include "editor/display_peak_levels.h"
#include "editor/drag/drag_action.h"
#include "editor/edit_modes.h"
#include "editor/drag/note_drag_snapshots.h"
#include "editor/notes/note_highlights.h"
#include "editor/drag/press_state.h"
#include "editor/notes/unpitched_strip_drawing.h"
#include "editor/notes/unpitched_strips.h"
#include "document/notes/note_set.h"
#include "editor/view/editor_scroll_bars.h"
#include "document/notes/note_image_cache_lock.h"
#include "editor/notes/notes_pass.h"
#include "editor/view/pitch_axis_layout.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "editor/view/particle_effect.h"
#include "platform/clocks.h"
#include "note_image_fixture.h"
#include "platform/backing_scale.h"

namespace {

// The vertices one pass appended.
struct Drawn {
    std::vector<GuiVertex> vertices;
    // An empty pass gives 1e9 here and -1e9 from Right, values that satisfy the bounds the tests
    // check. The tests therefore assert first that something was drawn.
    float Left() const {
        float x = 1e9f;
        for (const GuiVertex& v : vertices) x = std::min(x, v.x);
        return x;
    }
    float Right() const {
        float x = -1e9f;
        for (const GuiVertex& v : vertices) x = std::max(x, v.x);
        return x;
    }
};

}  // namespace

class NotesPassDrawing : public NoteImageTrack {
protected:
    void SetUp() override {
        NoteImageTrack::SetUp();
        // The pass appends to the global batch, so each test gets a buffer of its own and the
        // former one is kept until TearDown.
        savedBatch = std::move(GuiVertexBatch);
        GuiVertexBatch.reset(new GuiVertex[GuiVertexBatchCapacity]);
        savedScale[0] = BackingScaleX;
        savedScale[1] = BackingScaleY;
        // At scale 1 the columns the tests work out from seconds are directly the x values of the
        // vertices.
        BackingScaleX = BackingScaleY = 1.0f;
        // The playback glow starts at the transport's play start and stops at its end: a press in an
        // earlier test's view may have moved them, so the pass sees a playback of the whole track.
        savedPlayStart = PlayStartPosition;
        savedPlayEnd = PlaybackEndPosition;
        PlayStartPosition = kNoPlayPosition;
        PlaybackEndPosition = kPlaybackNoEnd;
    }
    void TearDown() override {
        PlayStartPosition = savedPlayStart;
        PlaybackEndPosition = savedPlayEnd;
        GuiVertexBatch = std::move(savedBatch);
        BackingScaleX = savedScale[0];
        BackingScaleY = savedScale[1];
        NoteImageTrack::TearDown();
    }

    // Runs both calls of the pass over the view {0, 0, 800, 1280} (origin 0) with the side panels
    // starting at panelLeft.
    Drawn Pass(int32_t panelLeft = 1280, float playing = -1.0f, PitchColourEntry* keys = nullptr,
               int32_t* lastInView = nullptr) {
        // Held over the frame start and both calls, so the image entries stay put for the whole
        // frame. Tests that look into the cache themselves do so in a block that ends before the
        // next Pass.
        NoteImageCacheLock lock;
        NoteImageCacheBeginFrame();
        NotesPassArgs args{};
        uint32_t count = 0;
        // Both calls append through this one counter, so the second continues where the first
        // stopped.
        args.vertexCount = &count;
        args.viewRect = Rect32{0, 0, 800, 1280};
        args.panelLeft = panelLeft;
        args.axis = PitchAxisLayout();
        args.firstPass = true;
        args.originX = 0;
        // At zoom 4 this is 128 pixels a second, so the 1280 pixel view covers 10 s and a note at
        // 50 s lies far outside it.
        args.pixelsPerSecond = ViewZoomX * 32.0;
        args.viewStart = ViewScrollX / args.pixelsPerSecond;
        args.viewEnd = args.viewStart + 1280.0 / args.pixelsPerSecond;
        // A negative time means that nothing plays, which is the default.
        args.currentTrackPlaying = playing >= 0.0f;
        args.playbackTime = playing;
        args.keyTable = keys;
        args.t100 = GetTime100ths();
        int32_t first[2];
        int32_t last[2];
        DrawNotes(args, first, last);
        // The order is that of a frame: the first call, then the display's peak levels for the
        // visible time, then the second call.
        UpdateDisplayPeakLevels(args.viewStart, args.viewEnd);
        args.firstPass = false;
        DrawNotes(args, first, last);
        // Kept for the tests, which turn frequencies into rows with it. It is filled only once a
        // Pass has run.
        axis = args.axis;
        if (lastInView != nullptr) *lastInView = last[0];
        // The notes, without the lower band's fill in the view's background colour (6, 20, 30).
        Drawn drawn;
        for (uint32_t i = 0; i < count; ++i) {
            const GuiVertex& v = GuiVertexBatch[i];
            // The fill is recognised by colour alone, so a note vertex of exactly this colour
            // would be dropped as well. The layer colours used in the tests stay clear of it.
            if (v.red == 6 && v.green == 20 && v.blue == 30) continue;
            drawn.vertices.push_back(v);
        }
        return drawn;
    }

    // Gives the current track layers with the ids, coloured as given.
    static void SetColouredLayers(const std::vector<std::pair<uint16_t, RGBColor>>& layers) {
        DLTrackTables* tables = DLTrackTablesOf(&DLTracks[0]);
        // A failed ASSERT in this helper returns only from the helper, not from the test that
        // called it.
        ASSERT_NE(tables, nullptr);
        for (size_t i = 0; i < layers.size(); ++i) {
            DLLayer& layer = tables->layers[i];
            // The entry is reset as a whole, so flags and options set earlier are lost. A test
            // that wants a layer option or flag sets it after this call.
            layer = DLLayer{};
            layer.id = layers[i].first;
            layer.colour = layers[i].second;
            layer.size = 6;
        }
        DLTracks[0].layerCount = static_cast<uint16_t>(layers.size());
    }

    PitchAxis axis{};

private:
    std::unique_ptr<GuiVertex[]> savedBatch;
    float savedScale[2] = {1.0f, 1.0f};
    int32_t savedPlayStart = kNoPlayPosition;
    int32_t savedPlayEnd = kPlaybackNoEnd;
};

TEST_F(NotesPassDrawing, ANoteInViewIsDrawnAtItsTimeAndPitchAndOneOutsideIsNot) {
    AddImageNote(1.0f, 8, 440.0f);   // 128 .. 138 pixels at zoom 4
    AddImageNote(50.0f, 8, 880.0f);  // far right of the view
    const Drawn drawn = Pass();
    ASSERT_FALSE(drawn.vertices.empty()) << "the note in view was not drawn";
    // 1.0 s * 128 = 128. The end at 1.08 s is 138.24, so the right limit of 139 allows for one
    // started column.
    EXPECT_GE(drawn.Left(), 128.0f) << "the note was drawn before its start";
    EXPECT_LE(drawn.Right(), 139.0f) << "the note was drawn past its end";
    const float row = static_cast<float>(FreqToY(axis, 440.0f));
    for (const GuiVertex& v : drawn.vertices) {
        // The 20 pixels leave room for the ribbon's thickness around its centre row.
        ASSERT_NEAR(v.y, row, 20.0f) << "the 440 Hz note was not drawn at its pitch";
    }
    // One image for two notes shows that the walk did no work for the one out of view.
    EXPECT_EQ(ImageCount(), 1u) << "an image was made for a note outside the view";
}

TEST_F(NotesPassDrawing, ANoteIsCutAtTheSidePanelsEdge) {
    AddImageNote(1.0f, 40, 440.0f);  // 128 .. 179 pixels
    // The panels start at 150, inside the note's 128 to 179 pixels, so the note has to be cut and
    // not just left out.
    const Drawn drawn = Pass(150);
    ASSERT_FALSE(drawn.vertices.empty()) << "the note was not drawn";
    EXPECT_LE(drawn.Right(), 150.0f) << "the note was drawn over the side panels";
}

TEST_F(NotesPassDrawing, BelowTheZoomLimitNotesAreBarsWithoutImages) {
    struct Row {
        float zoom;
        bool image;
    };
    // The two zooms lie on either side of the limit: 1.739 still draws a bar, 1.74 already makes
    // an image.
    for (const Row row : {Row{1.739f, false}, Row{1.74f, true}}) {
        NoteImageCacheClear(-1, false);
        ViewZoomX = row.zoom;
        // Setting the count to 0 empties the list between rows. With the cache emptied too, the
        // image count belongs to this row's note alone.
        DLTracks[0].noteLists[0].count = 0;
        AddImageNote(1.0f, 40, 440.0f);
        const Drawn drawn = Pass();
        EXPECT_FALSE(drawn.vertices.empty()) << "nothing was drawn at zoom " << row.zoom;
        EXPECT_EQ(ImageCount(), row.image ? 1u : 0u) << "at zoom " << row.zoom << " the note "
                                                     << (row.image ? "got no image" : "was not drawn as a bar");
    }
}

TEST_F(NotesPassDrawing, LayersArePaintedFromTheLastToTheFirstAndPercussionAfterThem) {
    SetColouredLayers({{0, MakeRGBColor(255, 0, 0)}, {1, MakeRGBColor(0, 255, 0)}, {2, MakeRGBColor(0, 0, 255)}});
    // The drum is first both in the list and in time, yet is expected last, so neither list order
    // nor start time could produce the expected sequence.
    DLNote& drum = AddImageNote(0.9f, 8, 200.0f, 8000.0f, true);
    drum.part.body->layerBlock[0].layerId = 2;
    // The list order 0, 2, 1 is neither the paint order nor its reverse, so only sorting by layer
    // gives 2, 1, 0.
    const uint16_t layerOf[] = {0, 2, 1};
    for (int i = 0; i < 3; ++i) {
        DLNote& note = AddImageNote(1.0f + 0.2f * static_cast<float>(i), 8, 440.0f);
        note.part.body->layerBlock[0].layerId = layerOf[i];
    }
    const Drawn drawn = Pass();
    // The colours in drawing order, runs of one colour taken once.
    std::vector<uint32_t> order;
    for (const GuiVertex& v : drawn.vertices) {
        const uint32_t rgb = (static_cast<uint32_t>(v.red) << 16) | (v.green << 8) | v.blue;
        // Blue appears twice in the result because green and red come between layer 2's pitched
        // note and its drum. Had the drum been painted along with its layer, the two would have
        // merged into a single run.
        if (order.empty() || order.back() != rgb) order.push_back(rgb);
    }
    // Without selection every note keeps its layer colour: blue (2), green (1), red (0), then the drum.
    const std::vector<uint32_t> expected = {0x0000FF, 0x00FF00, 0xFF0000, 0x0000FF};
    EXPECT_EQ(order, expected) << "the layers were not painted from the last to the first, then percussion";
}

TEST_F(NotesPassDrawing, APercussionNoteIsASpectrumAtTheFootOfTheAxisOnEverySecondColumn) {
    AddImageNote(1.0f, 8, 5000.0f, 8000.0f, true);  // 128 .. 138 pixels
    const Drawn drawn = Pass();
    ASSERT_FALSE(drawn.vertices.empty()) << "the percussion note was not drawn";
    // Rows grow downwards, so a y greater than that of 40 Hz is below the pitched part of the
    // axis.
    const float foot = static_cast<float>(FreqToY(axis, 40.0f));
    // Four vertices make a quad, and only the first of each is looked at.
    for (size_t i = 0; i < drawn.vertices.size(); i += 4) {
        const GuiVertex& v = drawn.vertices[i];
        EXPECT_GT(v.y, foot) << "a drum band was drawn above the foot of the axis";
        EXPECT_EQ(static_cast<int32_t>(v.x) % 2, 0) << "a drum band was drawn off the every-second columns";
    }
    EXPECT_EQ(ImageCount(), 0u) << "a percussion note made an image";
}

TEST_F(NotesPassDrawing, NotesUnderThePlayingPositionLightTheirKeyInEveryLayerColour) {
    SetColouredLayers({{0, MakeRGBColor(255, 0, 0)}, {1, MakeRGBColor(0, 0, 255)}});
    // With 20 frames each, the first two notes last from 1.0 to 1.2 and from 1.05 to 1.25, so both
    // contain the playing position 1.1.
    const float starts[] = {1.0f, 1.05f, 2.0f};  // the third is not under the playing position
    const uint16_t layers[] = {0, 1, 0};
    for (int i = 0; i < 3; ++i) {
        DLNote& note = AddImageNote(starts[i], 20, 440.0f);
        // Pitch 69 is the 440 Hz A, hence the table index 69 below.
        note.part.pitch = 69.0f;
        note.part.body->layerBlock[0].layerId = layers[i];
    }
    PitchColourEntry keys[128] = {};
    Pass(1280, 1.1f, keys);
    EXPECT_EQ(keys[69].count, 2.0f) << "the A above middle C was not lit by both playing notes";
    // The colours are summed per key: red 255 from the first note and blue 255 from the second.
    // The third note is red, so counting it by mistake would give 510 here and a count of 3 above.
    EXPECT_EQ(keys[69].redSum, 255.0f) << "the red note's colour is missing from the key";
    EXPECT_EQ(keys[69].blueSum, 255.0f) << "the blue note's colour is missing from the key";
    // A fresh table, because the entries add up and the first pass has already left its sums in
    // the other one.
    PitchColourEntry still[128] = {};
    Pass(1280, -1.0f, still);
    EXPECT_EQ(still[69].count, 0.0f) << "a key was lit while nothing plays";
}

TEST_F(NotesPassDrawing, ClipTicksMarkColumnsPastTheClipLevelRedderTheFurther) {
    const Rect32 savedBar = TimeScrollBarRect;
    // The ticks are placed from the scroll bar's top, so it is fixed at 780 here; 780 - 7 gives
    // the row 773 expected below.
    TimeScrollBarRect = Rect32{780, 0, 790, 1280};
    const float full = ClipFullRedLevel();
    struct Row {
        float level;
        int32_t red;  // -1: no tick
        const char* what;
    };
    const Row kRows[] = {
        {100000.0f, -1, "a level below the clip level"},
        {kClipLevel, -1, "exactly the clip level"},
        {kClipLevel + (full - kClipLevel) * 0.1f, -1, "a tenth of the way to full red"},
        {kClipLevel + (full - kClipLevel) * 0.5f, 128, "half way to full red"},
        {full * 2.0f, 255, "beyond full red"},
    };
    for (const Row& row : kRows) {
        // One level per column, and the rectangle spans columns 10 to 13. The second level is
        // therefore column 11, where the tick is expected.
        float levels[4] = {0.0f, row.level, 0.0f, 0.0f};
        uint32_t count = 0;
        DrawClipTicks(&count, 800, Rect32{0, 10, 800, 14}, levels);
        // The lower band's fill always takes the first four vertices, so a tick can only be
        // vertices 4 to 7.
        ASSERT_GE(count, 4u) << "the lower band was not filled";
        if (row.red < 0) {
            EXPECT_EQ(count, 4u) << row.what << " drew a tick";
            continue;
        }
        ASSERT_EQ(count, 8u) << row.what << " drew no tick";
        const GuiVertex& v = GuiVertexBatch[4];
        EXPECT_EQ(v.x, 11.0f) << row.what << ": the tick is not at its column";
        EXPECT_EQ(v.red, row.red) << row.what << ": the tick has the wrong red";
        EXPECT_EQ(v.green + v.blue, 0) << row.what << ": the tick is not pure red";
        EXPECT_EQ(v.y, 773.0f) << row.what << ": the tick does not end 7 points above the scroll bar";
    }
    TimeScrollBarRect = savedBar;
}

TEST_F(NotesPassDrawing, ANoteOfAHiddenLayerStaysUntilItsRemovalItemExpires) {
    DLNote& note = AddImageNote(1.0f, 8, 440.0f);
    ASSERT_FALSE(Pass().vertices.empty()) << "the visible note was not drawn";
    // Hidden only after a pass has made the image, since fading out needs an image to fade.
    DLTrackTablesOf(&DLTracks[0])->layers[0].flags |= kLayerHidden;
    EXPECT_FALSE(Pass().vertices.empty()) << "the note vanished at once when its layer was hidden";
    NoteImageCacheEntry* image = nullptr;
    {
        // The block gives the lock back before the next Pass takes it. The image pointer must not
        // be used after that Pass, which removes the entry.
        NoteImageCacheLock lock;
        image = NoteImageCacheFind(&note, 1);
        ASSERT_NE(image, nullptr) << "the hidden note lost its image at once";
        ASSERT_EQ(image->highlightCount, 1u) << "the hidden note's image got no removal item";
        EXPECT_EQ(image->highlights[0]->kind, 1u) << "the hidden note's item does not remove its image";
        // Let the item run out.
        image->highlights[0]->startTime = GetTime100ths() - 20;
    }
    Pass();
    EXPECT_EQ(ImageCount(), 0u) << "the expired item did not remove the image";
    // A second pass checks that the hidden note is not given a new image once the old one is gone.
    EXPECT_TRUE(Pass().vertices.empty()) << "the hidden note is still drawn after it faded";
}

TEST_F(NotesPassDrawing, APlayingNoteSwellsAndWhitensJustBehindThePlayingPosition) {
    AddImageNote(1.0f, 40, 440.0f, 30000.0f);  // 128 .. 179 pixels
    // The tallest column and the most white in it, with and without the playing position at 1.2 s
    // (column 153).
    const auto measure = [this](float playing) {
        const Drawn drawn = Pass(1280, playing);
        float top = 1e9f;
        float bottom = -1e9f;
        int32_t blue = 0;
        for (const GuiVertex& v : drawn.vertices) {
            // Only the columns just behind the playing position count: 1.2 s * 128 = 153.6, so 150
            // to 153 are the last ones already played.
            if (v.x < 150.0f || v.x > 153.0f) continue;
            top = std::min(top, v.y);
            bottom = std::max(bottom, v.y);
            // Blue stands for whiteness here, because a colour that moves towards white gains blue
            // unless it already has all of it.
            blue = std::max<int32_t>(blue, v.blue);
        }
        return std::pair<float, int32_t>{bottom - top, blue};
    };
    // Both measurements use the same note in the same place, so any difference comes from the
    // playing position alone.
    const auto [stillHeight, stillBlue] = measure(-1.0f);
    const auto [playingHeight, playingBlue] = measure(1.2f);
    EXPECT_GT(playingHeight, stillHeight + 1.0f) << "the note did not swell behind the playing position";
    EXPECT_GT(playingBlue, stillBlue) << "the note did not go towards white behind the playing position";
}

TEST_F(NotesPassDrawing, APlayingNoteShowsItsCurveWhileOthersAreBars) {
    ViewZoomX = 1.5f;  // below the bar limit
    DLNote& playing = AddImageNote(1.0f, 40, 440.0f);
    AddImageNote(2.0f, 40, 880.0f);
    playing.flags |= kNoteSelectedMark;
    // At 1.1 s only the first note, 1.0 to 1.4 s, is playing. At this zoom the second should be a
    // bar, so exactly one image is right: 0 would mean that the playing note was a bar too, 2 that
    // both notes had images.
    Pass(1280, 1.1f);
    EXPECT_EQ(ImageCount(), 1u) << "the playing note was not drawn from its image, or the still one was";
    playing.flags &= ~kNoteSelectedMark;
}

TEST_F(NotesPassDrawing, InTheUnpitchedModePercussionFeedsTheStripsInsteadOfQuads) {
    const uint32_t savedMode = EditMode;
    EditMode = kEditModeUnpitched;
    // The track is copied whole, but only the two fields changed below are put back. Restoring all
    // of it would also undo the note list that AddImageNote has changed since.
    const DLTrack saved = DLTracks[0];
    // The spacing is the sample rate over twice the frame size: 44100 / 2048 = 21.5 Hz.
    DLTracks[0].frameSize = 1024;  // bands 21.5 Hz apart
    DLTracks[0].sourceFormat.sampleRate = 44100;
    AddImageNote(1.0f, 8, 2000.0f, 20000.0f, true);  // 128 .. 138 pixels
    const Drawn drawn = Pass();
    // All that was drawn are the strips themselves.
    uint32_t stripVertices = 0;
    {
        NoteImageCacheLock lock;
        // Drawing the strips once more on their own tells how many vertices they take; the counts
        // differ if the pass drew the drum itself as well. This writes over the batch from its
        // start, which does no harm because Pass returned copies.
        DrawUnpitchedStrips(&stripVertices, Rect32{0, 0, 800, 1280}, 0, false, false, nullptr, -1.0f);
    }
    EXPECT_EQ(drawn.vertices.size(), stripVertices) << "the drum was drawn as quads besides the strips";
    float weight = 0.0f;
    uint32_t widthOfStrips = 0;
    for (uint32_t s = 0; s < UnpitchedStrips.slotCount; ++s) {
        const UnpitchedStripSlot& slot = UnpitchedStrips.slots[s];
        // Cells are stored in groups of four values, and the sum takes the fourth of each group.
        for (size_t i = 3; i < slot.cells.size(); i += 4) weight += slot.cells[i];
        ++widthOfStrips;
    }
    EditMode = savedMode;
    DLTracks[0].frameSize = saved.frameSize;
    DLTracks[0].sourceFormat.sampleRate = saved.sourceFormat.sampleRate;
    EXPECT_EQ(widthOfStrips, 1u) << "the drum's bands did not go into one strip of its band width";
    EXPECT_GT(weight, 0.0f) << "the drum added nothing to the unpitched strips";
}

TEST_F(NotesPassDrawing, HighlightKindsLightTheirQuarterOfTheNote) {
    SetColouredLayers({{0, MakeRGBColor(0, 255, 0)}});
    struct Row {
        uint32_t kind;
        float from, to;  // the lit part of the note, 0..1
        uint8_t red, green, blue;
    };
    // On a pure green layer neither magenta nor cyan occurs by itself, so an exact colour match
    // means a lit vertex. Kind 6 lights the first quarter, kind 9 the last.
    const Row kRows[] = {{6, 0.0f, 0.25f, 255, 0, 255}, {9, 0.75f, 1.0f, 0, 255, 255}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.kind);
        // Emptying the cache also drops the previous row's highlight item, which is kept with the
        // image.
        NoteImageCacheClear(-1, false);
        DLTracks[0].noteLists[0].count = 0;
        DLNote& note = AddImageNote(1.0f, 100, 440.0f, 20000.0f);  // 128 .. 256 pixels
        // This first pass makes the image entry that holds the highlight items, so it has to come
        // before the item is added.
        ASSERT_FALSE(Pass().vertices.empty());
        {
            NoteImageCacheLock lock;
            // Half-way through a 2 s item, over the whole note's time.
            ASSERT_TRUE(NoteHighlightAdd(&note, NoteHighlight{row.kind, 0, 1.0f, 2.0f, GetTime100ths() - 100, 200},
                                         true, false));
        }
        const Drawn drawn = Pass();
        int32_t lit = 0;
        int32_t litOutside = 0;
        for (const GuiVertex& v : drawn.vertices) {
            // The note's 1.28 ms-free span of 128 pixels maps to 0 to 1: column 160 is 0.25, the
            // end of the first quarter.
            const float place = (v.x - 128.0f) / 128.0f;
            const bool isLit = v.red == row.red && v.green == row.green && v.blue == row.blue;
            // A margin of 0.02, about 2.5 pixels, on both sides of each edge belongs to neither
            // count, so rounding at the border cannot fail the test.
            const bool inside = place >= row.from + 0.02f && place < row.to - 0.02f;
            const bool outside = place < row.from - 0.02f || place >= row.to + 0.02f;
            if (isLit && inside) ++lit;
            if (isLit && outside) ++litOutside;
        }
        EXPECT_GT(lit, 40) << "the highlight did not light its quarter of the note";
        EXPECT_EQ(litOutside, 0) << "the highlight lit outside its quarter of the note";
    }
}

TEST_F(NotesPassDrawing, ResizingNotesDoesNotEndTheWalkAtTheFirstNoteAfterTheView) {
    AddImageNote(1.0f, 8, 440.0f);
    AddImageNote(50.0f, 8, 440.0f);  // after the view
    DLNote& back = AddImageNote(2.0f, 8, 440.0f);  // out of order, as a resize drag leaves it
    (void)back;
    // Starts at -2, a value the pass does not report, since an empty view gives -1. An unwritten
    // result would therefore show up.
    int32_t last = -2;
    Pass(1280, -1.0f, nullptr, &last);
    // The walk relies on the list being sorted by time, so the note at 50 s ends it and index 2 is
    // never reached.
    EXPECT_EQ(last, 0) << "without a drag the walk went on past the first note after the view";
    // A resize can leave the list out of order for as long as it lasts, so the walk has to go on
    // past notes beyond the view.
    DragAction = kDragNoteEnd;
    Pass(1280, -1.0f, nullptr, &last);
    DragAction = kDragNone;
    EXPECT_EQ(last, 2) << "during a resize drag the note after the view ended the walk";
}

TEST_F(NotesPassDrawing, GhostsOfMovedNotesAreDrawnWhereTheyWereBeforeTheMovedNotes) {
    if (NoteSelectionSet == nullptr) NoteSetsInit();
    for (int i = 0; i < 5; ++i) AddImageNote(1.0f + 0.5f * static_cast<float>(i), 8, 440.0f);
    NoteSelectionSet->count = 0;
    for (uint32_t i = 0; i < 5; ++i) {
        // A selected note is recorded twice, by its index in the set and by the mark on the note,
        // and the two must agree.
        NoteSelectionSet->indexes[NoteSelectionSet->count++] = i;
        DLTracks[0].noteLists[0].notes[i].flags |= kNoteSelectedMark;
    }
    NoteSelectionSet->start = NoteSelectionSet->end = -1.0f;
    // The drag is begun from the note under the pointer, here the middle one of the five.
    HoverNote = 2;
    ASSERT_TRUE(BeginNoteDrag(false, true, false, false, false, false, false)) << "the drag could not start";
    ASSERT_EQ(DragOriginalNotes.size(), 5u);
    // The notes moved 10 s later; the ghosts stay at 1 .. 3 s.
    for (uint32_t i = 0; i < 5; ++i) {
        DLNote& note = DLTracks[0].noteLists[0].notes[i];
        // All four times are shifted, because a note keeps its placement and its own start and end
        // separately.
        note.placementStart += 10.0f;
        note.placementEnd += 10.0f;
        note.start += 10.0f;
        note.end += 10.0f;
    }
    // The view is now 1280 / 55.68, about 23 s wide, so the ghosts at 1 to 3 s and the moved notes
    // at 11 to 13 s both fit.
    ViewZoomX = 1.74f;  // 55.7 pixels a second: both places in view
    DragAction = kDragMoveNotes;
    const Drawn drawn = Pass();
    DragAction = kDragNone;
    HoverNote = -1;
    size_t lastGhost = 0;
    size_t firstMoved = drawn.vertices.size();
    std::vector<bool> ghostAt(5, false);
    for (size_t i = 0; i < drawn.vertices.size(); ++i) {
        const float t = drawn.vertices[i].x / 55.68f;
        // 5 s lies between the two groups, so the time alone tells a ghost from a moved note.
        if (t < 5.0f) {
            lastGhost = i;
            // Turns a time into a note number: 1.0 s gives 0.2 and so 0, 3.0 s gives 4.2 and so 4.
            // The minimum keeps later columns from running past the five entries.
            ghostAt[std::min<size_t>(4, static_cast<size_t>((t - 0.9f) / 0.5f))] = true;
        } else {
            firstMoved = std::min(firstMoved, i);
        }
    }
    // Only freed after the pass, because the ghosts are drawn from these snapshots.
    FreeNoteDragSnapshots();
    for (uint32_t i = 0; i < 5; ++i) DLTracks[0].noteLists[0].notes[i].flags &= ~kNoteSelectedMark;
    NoteSelectionSet->count = 0;
    EXPECT_EQ(ghostAt, std::vector<bool>(5, true)) << "not every moved note left a ghost where it was";
    // Vertices are painted in the order they were appended, so every ghost vertex must come before
    // the first vertex of a moved note.
    EXPECT_LT(lastGhost, firstMoved) << "a ghost was drawn over the moved notes";
}

TEST_F(NotesPassDrawing, ASelectedBarShowsTheSelectedTimeRangeBrighterAndThicker) {
    if (NoteSelectionSet == nullptr) NoteSetsInit();
    SetColouredLayers({{0, MakeRGBColor(255, 0, 0)}});
    ViewZoomX = 1.5f;  // 48 pixels a second: bars
    DLNote& note = AddImageNote(1.0f, 200, 440.0f);  // 48 .. 144 pixels
    note.flags |= kNoteSelectedMark;
    NoteSelectionSet->count = 1;
    NoteSelectionSet->indexes[0] = 0;
    NoteSelectionSet->start = 1.5f;  // 72 .. 120 pixels
    NoteSelectionSet->end = 2.5f;
    const Drawn drawn = Pass();
    NoteSelectionSet->count = 0;
    NoteSelectionSet->start = NoteSelectionSet->end = -1.0f;
    note.flags &= ~kNoteSelectedMark;
    // Height and greenest component of the bar inside and outside the selected range.
    float top[2] = {1e9f, 1e9f};
    float bottom[2] = {-1e9f, -1e9f};
    int32_t green[2] = {0, 0};
    for (const GuiVertex& v : drawn.vertices) {
        // 1 is inside the selected range, 0 outside. Columns within 2 pixels of its edges at 72
        // and 120 get -1 and are skipped, so a soft or rounded edge does not matter.
        const int inside = v.x > 74.0f && v.x < 118.0f ? 1 : (v.x < 70.0f || v.x > 122.0f ? 0 : -1);
        if (inside < 0) continue;
        top[inside] = std::min(top[inside], v.y);
        bottom[inside] = std::max(bottom[inside], v.y);
        green[inside] = std::max<int32_t>(green[inside], v.green);
    }
    EXPECT_GT(bottom[1] - top[1], bottom[0] - top[0] + 1.0f) << "the selected part of the bar is not thicker";
    EXPECT_GT(green[1], 100) << "the selected part of the bar did not go towards white";
    // The layer is pure red, so green can only come from mixing in white. None at all outside the
    // range shows that the selected look stops at its edges.
    EXPECT_EQ(green[0], 0) << "the parts outside the selection were drawn selected";
}

TEST_F(NotesPassDrawing, AFullImageCacheDrawsNothingForANoteWithoutAnImage) {
    AddImageNote(1.0f, 8, 440.0f);
    {
        NoteImageCacheLock lock;
        // Filled up to the capacity, so that no entry is left for the note's image.
        while (NoteImageCacheEntryCount() < static_cast<uint32_t>(kNoteImageCacheCapacity)) {
            ASSERT_NE(NoteImageCacheAppend(), nullptr) << "the cache could not be filled";
        }
    }
    // Keep the filler entries through the frame's purge by drawing nothing else; one frame only.
    NoteImageCacheLock lock;
    // The arguments are built by hand because Pass would start a new frame with
    // NoteImageCacheBeginFrame. Fields not set here stay zero, among them the origin and the
    // playing flag.
    NotesPassArgs args{};
    uint32_t count = 0;
    args.vertexCount = &count;
    args.viewRect = Rect32{0, 0, 800, 1280};
    args.panelLeft = 1280;
    args.axis = PitchAxisLayout();
    args.pixelsPerSecond = ViewZoomX * 32.0;
    args.viewEnd = 1280.0 / args.pixelsPerSecond;
    args.playbackTime = -1.0f;
    int32_t first[2];
    int32_t last[2];
    args.firstPass = true;
    DrawNotes(args, first, last);
    args.firstPass = false;
    DrawNotes(args, first, last);
    // The lower band's fill is counted here, since nothing filters it out as Pass does.
    EXPECT_EQ(count, 4u) << "a note was drawn although no image could be made (only the lower band is expected)";
    EXPECT_EQ(NoteImageCacheEntryCount(), static_cast<uint32_t>(kNoteImageCacheCapacity))
        << "the full cache changed";
}

TEST_F(NotesPassDrawing, AnEmptyViewReportsNoNotes) {
    AddImageNote(50.0f, 8, 440.0f);  // after the view
    int32_t last = -2;
    EXPECT_TRUE(Pass(1280, -1.0f, nullptr, &last).vertices.empty()) << "a note outside the view was drawn";
    // -1 is what the pass itself writes for an empty view; the initial -2 would mean that it wrote
    // nothing.
    EXPECT_EQ(last, -1) << "an empty view reported a last note";
}

TEST_F(NotesPassDrawing, LayersWithSparklesSendParticlesFromJustBehindThePlayingPosition) {
    ASSERT_TRUE(InitParticles());
    const auto live = [] {
        int32_t n = 0;
        // A slot whose spawnTime is -1 is free; all others hold a live particle.
        for (int32_t i = 0; i < kParticleSlotCount; ++i) n += ParticleTable[i].spawnTime != -1 ? 1 : 0;
        return n;
    };
    struct Row {
        uint32_t option;
        bool sparkles;
    };
    for (const Row row : {Row{0, false}, Row{1, true}}) {
        SCOPED_TRACE(row.option);
        InitParticles();
        NoteImageCacheClear(-1, false);
        DLTracks[0].noteLists[0].count = 0;
        SetColouredLayers({{0, MakeRGBColor(255, 255, 0)}});
        // Set after SetColouredLayers, which resets the whole layer entry including this option.
        DLTrackTablesOf(&DLTracks[0])->layers[0].option = row.option;
        AddImageNote(1.0f, 40, 440.0f, 30000.0f);
        // 1.2 s lies inside the note's 1.0 to 1.4 s, so the playing position has sounding columns
        // just behind it.
        Pass(1280, 1.2f);
        EXPECT_EQ(live() > 0, row.sparkles) << (row.sparkles ? "a sparkling layer sent no particles"
                                                             : "a layer without sparkles sent particles");
    }
    FreeParticles();
}

TEST_F(NotesPassDrawing, AFoldedGroupHidesItsNotesFromThePointerUntilItOpensAgain) {
    DLNote& note = AddImageNote(1.0f, 40, 220.0f);
    auto* group = new NoteGroupNode{};
    group->id = 5;
    group->flags = kGroupBoxed | kGroupFolded;
    group->placementStart = 1.0f;
    group->placementEnd = 1.4f;
    group->lowPitch = 56.0f;
    group->highPitch = 58.0f;
    group->clickTime = -1;
    group->memberCount = 1;
    // The track's group list owns the node and its member array once groupHead points at the node.
    // NoteGroupsFreeAll releases them at the end of the test.
    group->members = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t)));
    group->members[0] = 0;
    DLTracks[0].groupHead = group;
    // The note has to name the group as well; the node's member list is only one side of the link.
    note.groupId = group->id;
    EXPECT_FALSE(Pass().vertices.empty()) << "the folded group's note was not drawn in its band";
    EXPECT_FALSE(DLNoteIsVisible(&note, 0, false, false)) << "a folded group's note can still be picked";
    // Only the folded bit goes and the group stays boxed. The cast is needed because the operation
    // is carried out in int.
    group->flags = static_cast<uint16_t>(group->flags & ~kGroupFolded);
    // A frame is drawn between opening the group and asking again, so the answer is the one after
    // a redraw.
    Pass();
    EXPECT_TRUE(DLNoteIsVisible(&note, 0, false, false)) << "the note stayed hidden after its group opened";
    // The group list is changed under the edit lock, here as elsewhere in these tests.
    EditLock();
    NoteGroupsFreeAll(&DLTracks[0]);
    EditUnlock();
}

TEST_F(NotesPassDrawing, AStraightNoteOfAFoldedGroupLiesInTheMiddleOfTheGroupsBand) {
    StraightNotes = 1;
    DLNote& note = AddImageNote(1.0f, 40, 220.0f);
    auto* group = new NoteGroupNode{};
    group->id = 5;
    group->flags = kGroupBoxed | kGroupFolded;
    group->placementStart = 1.0f;
    group->placementEnd = 1.4f;
    // The group lies at pitches 79 to 81, while the 220 Hz note has pitch 57. A note drawn at its
    // own pitch would end up far from the band.
    group->lowPitch = 79.0f;
    group->highPitch = 81.0f;
    group->clickTime = -1;
    group->memberCount = 1;
    group->members = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t)));
    group->members[0] = 0;
    DLTracks[0].groupHead = group;
    note.groupId = group->id;
    const Drawn drawn = Pass();
    ASSERT_FALSE(drawn.vertices.empty()) << "the folded group's note was not drawn";
    // The band is 20.5 pixels high at any zoom of the pitch axis, so its height in pitch units
    // follows from the visible range divided by the axis height.
    const float band = 20.5f * (ViewPitchRange[1] - ViewPitchRange[0]) / static_cast<float>(axis.height);
    // The band starts at the group's highest pitch, 81, and extends upwards, so its middle is half
    // its height above that.
    const float row = static_cast<float>(FreqToY(axis, static_cast<float>(DLPitchToFrequency(81.0 + band / 2.0, 440.0))));
    for (const GuiVertex& v : drawn.vertices) {
        ASSERT_NEAR(v.y, row, 12.0f) << "the note should lie in its folded group's band, not at its own pitch";
    }
    EditLock();
    NoteGroupsFreeAll(&DLTracks[0]);
    EditUnlock();
    StraightNotes = 0;
}

TEST_F(NotesPassDrawing, TheNotesARecordingAppendedAreWalkedAsARunOfTheirOwn) {
    AddImageNote(1.0f, 8, 440.0f);
    AddImageNote(50.0f, 8, 440.0f);                // after the view: ends the walk over the sorted notes
    DLNote& live = AddImageNote(2.0f, 8, 880.0f);  // appended by a running recording, out of order
    // 2.0 s and 8 frames of 10 ms. This end decides below whether the playback has passed the
    // note.
    live.sourceEnd = 2.08f;
    const auto columnsOfLiveNote = [](const Drawn& drawn) {
        // The note covers 256 to 266.24 pixels. No other note lies there, so any vertex in these
        // columns belongs to it.
        return std::count_if(drawn.vertices.begin(), drawn.vertices.end(),
                             [](const GuiVertex& v) { return v.x >= 256.0f && v.x < 268.0f; });
    };
    EXPECT_EQ(columnsOfLiveNote(Pass()), 0) << "without a recording the walk ends at the note after the view";

    InputLayerTrack = 0;
    // From index 2 on the notes form a run of their own, walked separately from the sorted notes
    // before it. The note at 50 s then ends only the first run.
    InputRecordingFirstNote = 2;
    int32_t last = -2;
    const Drawn drawn = Pass(1280, -1.0f, nullptr, &last);
    // The reported last note is that of the sorted run, so it stays 0 although index 2 is drawn
    // too.
    EXPECT_EQ(last, 0) << "the sorted run ends before the note after the view";
    EXPECT_GT(columnsOfLiveNote(drawn), 0) << "the appended note in view is drawn";

    // With recording on, the two playing positions lie on either side of the end at 2.08 s: 2.05
    // still shows the note, 2.5 no longer does.
    InputRecordingInProgress = true;
    EXPECT_GT(columnsOfLiveNote(Pass(1280, 2.05f)), 0) << "the playback has not passed the note's end yet";
    EXPECT_EQ(columnsOfLiveNote(Pass(1280, 2.5f)), 0)
        << "while live input is recorded, an appended note the playback has passed is not drawn";
    // These globals outlive the test, and left set they would split the note lists of later tests
    // into two runs.
    InputRecordingInProgress = false;
    InputRecordingFirstNote = -1;
    InputLayerTrack = -1;
}
