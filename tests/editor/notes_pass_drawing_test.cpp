// What the notes pass draws: a note in view as a ribbon at its pitch between its start and end
// columns, nothing (and no image) for a note outside the view, a note cut at the side panels' edge,
// the straight bars below the zoom limit, and the layers painted from the last to the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "document/track_table.h"
#include "editor/clip_ticks.h"
#include "editor/display_peak_levels.h"
#include "editor/editor_scroll_bars.h"
#include "editor/note_image_cache_lock.h"
#include "editor/notes_pass.h"
#include "editor/pitch_axis_layout.h"
#include "gui/gui_vertex_batch.h"
#include "platform/clocks.h"
#include "note_image_fixture.h"
#include "platform/backing_scale.h"

namespace {

// The vertices one pass appended.
struct Drawn {
    std::vector<GuiVertex> vertices;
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
        savedBatch = std::move(GuiVertexBatch);
        GuiVertexBatch.reset(new GuiVertex[GuiVertexBatchCapacity]);
        savedScale[0] = BackingScaleX;
        savedScale[1] = BackingScaleY;
        BackingScaleX = BackingScaleY = 1.0f;
    }
    void TearDown() override {
        GuiVertexBatch = std::move(savedBatch);
        BackingScaleX = savedScale[0];
        BackingScaleY = savedScale[1];
        NoteImageTrack::TearDown();
    }

    // Runs both calls of the pass over the view {0, 0, 800, 1280} (origin 0) with the side panels
    // starting at panelLeft.
    Drawn Pass(int32_t panelLeft = 1280, float playing = -1.0f, PitchColourEntry* keys = nullptr) {
        NoteImageCacheLock lock;
        NoteImageCacheBeginFrame();
        NotesPassArgs args{};
        uint32_t count = 0;
        args.vertexCount = &count;
        args.viewRect = Rect32{0, 0, 800, 1280};
        args.panelLeft = panelLeft;
        args.axis = PitchAxisLayout();
        args.firstPass = true;
        args.originX = 0;
        args.pixelsPerSecond = ViewZoomX * 32.0;
        args.viewStart = ViewScrollX / args.pixelsPerSecond;
        args.viewEnd = args.viewStart + 1280.0 / args.pixelsPerSecond;
        args.currentTrackPlaying = playing >= 0.0f;
        args.playbackTime = playing;
        args.keyTable = keys;
        int32_t first[2];
        int32_t last[2];
        DrawNotes(args, first, last);
        UpdateDisplayPeakLevels(args.viewStart, args.viewEnd);
        args.firstPass = false;
        DrawNotes(args, first, last);
        axis = args.axis;
        // The notes, without the lower band's fill in the view's background colour (6, 20, 30).
        Drawn drawn;
        for (uint32_t i = 0; i < count; ++i) {
            const GuiVertex& v = GuiVertexBatch[i];
            if (v.red == 6 && v.green == 20 && v.blue == 30) continue;
            drawn.vertices.push_back(v);
        }
        return drawn;
    }

    // Gives the current track layers with the ids, coloured as given.
    static void SetColouredLayers(const std::vector<std::pair<uint16_t, RGBColor>>& layers) {
        DLTrackTables* tables = DLTrackTablesOf(&DLTracks[0]);
        ASSERT_NE(tables, nullptr);
        for (size_t i = 0; i < layers.size(); ++i) {
            DLLayer& layer = tables->layers[i];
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
};

TEST_F(NotesPassDrawing, ANoteInViewIsDrawnAtItsTimeAndPitchAndOneOutsideIsNot) {
    AddImageNote(1.0f, 8, 440.0f);   // 128 .. 138 pixels at zoom 4
    AddImageNote(50.0f, 8, 880.0f);  // far right of the view
    const Drawn drawn = Pass();
    ASSERT_FALSE(drawn.vertices.empty()) << "the note in view was not drawn";
    EXPECT_GE(drawn.Left(), 128.0f) << "the note was drawn before its start";
    EXPECT_LE(drawn.Right(), 139.0f) << "the note was drawn past its end";
    const float row = static_cast<float>(FreqToY(axis, 440.0f));
    for (const GuiVertex& v : drawn.vertices) {
        ASSERT_NEAR(v.y, row, 20.0f) << "the 440 Hz note was not drawn at its pitch";
    }
    EXPECT_EQ(ImageCount(), 1u) << "an image was made for a note outside the view";
}

TEST_F(NotesPassDrawing, ANoteIsCutAtTheSidePanelsEdge) {
    AddImageNote(1.0f, 40, 440.0f);  // 128 .. 179 pixels
    const Drawn drawn = Pass(150);
    ASSERT_FALSE(drawn.vertices.empty()) << "the note was not drawn";
    EXPECT_LE(drawn.Right(), 150.0f) << "the note was drawn over the side panels";
}

TEST_F(NotesPassDrawing, BelowTheZoomLimitNotesAreBarsWithoutImages) {
    struct Row {
        float zoom;
        bool image;
    };
    for (const Row row : {Row{1.739f, false}, Row{1.74f, true}}) {
        NoteImageCacheClear(-1, false);
        ViewZoomX = row.zoom;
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
    DLNote& drum = AddImageNote(0.9f, 8, 200.0f, 8000.0f, true);
    drum.part.body->layerBlock[0].layerId = 2;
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
    const float foot = static_cast<float>(FreqToY(axis, 40.0f));
    for (size_t i = 0; i < drawn.vertices.size(); i += 4) {
        const GuiVertex& v = drawn.vertices[i];
        EXPECT_GT(v.y, foot) << "a drum band was drawn above the foot of the axis";
        EXPECT_EQ(static_cast<int32_t>(v.x) % 2, 0) << "a drum band was drawn off the every-second columns";
    }
    EXPECT_EQ(ImageCount(), 0u) << "a percussion note made an image";
}

TEST_F(NotesPassDrawing, NotesUnderThePlayingPositionLightTheirKeyInEveryLayerColour) {
    SetColouredLayers({{0, MakeRGBColor(255, 0, 0)}, {1, MakeRGBColor(0, 0, 255)}});
    const float starts[] = {1.0f, 1.05f, 2.0f};  // the third is not under the playing position
    const uint16_t layers[] = {0, 1, 0};
    for (int i = 0; i < 3; ++i) {
        DLNote& note = AddImageNote(starts[i], 20, 440.0f);
        note.part.pitch = 69.0f;
        note.part.body->layerBlock[0].layerId = layers[i];
    }
    PitchColourEntry keys[128] = {};
    Pass(1280, 1.1f, keys);
    EXPECT_EQ(keys[69].count, 2.0f) << "the A above middle C was not lit by both playing notes";
    EXPECT_EQ(keys[69].redSum, 255.0f) << "the red note's colour is missing from the key";
    EXPECT_EQ(keys[69].blueSum, 255.0f) << "the blue note's colour is missing from the key";
    PitchColourEntry still[128] = {};
    Pass(1280, -1.0f, still);
    EXPECT_EQ(still[69].count, 0.0f) << "a key was lit while nothing plays";
}

TEST_F(NotesPassDrawing, ClipTicksMarkColumnsPastTheClipLevelRedderTheFurther) {
    const Rect32 savedBar = TimeScrollBarRect;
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
        float levels[4] = {0.0f, row.level, 0.0f, 0.0f};
        uint32_t count = 0;
        DrawClipTicks(&count, 800, Rect32{0, 10, 800, 14}, levels);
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
    DLTrackTablesOf(&DLTracks[0])->layers[0].flags |= kLayerHidden;
    EXPECT_FALSE(Pass().vertices.empty()) << "the note vanished at once when its layer was hidden";
    NoteImageCacheEntry* image = nullptr;
    {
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
            if (v.x < 150.0f || v.x > 153.0f) continue;
            top = std::min(top, v.y);
            bottom = std::max(bottom, v.y);
            blue = std::max<int32_t>(blue, v.blue);
        }
        return std::pair<float, int32_t>{bottom - top, blue};
    };
    const auto [stillHeight, stillBlue] = measure(-1.0f);
    const auto [playingHeight, playingBlue] = measure(1.2f);
    EXPECT_GT(playingHeight, stillHeight + 1.0f) << "the note did not swell behind the playing position";
    EXPECT_GT(playingBlue, stillBlue) << "the note did not go towards white behind the playing position";
}
