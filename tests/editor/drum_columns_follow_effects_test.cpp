// A percussion note's column spectrum under its effects and its group, read from the vertices of the
// notes pass: a Warp Time stretches the columns over the note's re-timed length (and the body keeps
// its own durations), a Reverse turns the frames round by its amount, and a drum in an open group with
// a pitched note of its layer is lifted onto that note's line, pale, while in a boxed group it stays
// at the foot of the axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "document/notes/note_group_tree.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "editor/display_peak_levels.h"
#include "editor/notes/notes_pass.h"
#include "editor/view/pitch_axis_layout.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "note_image_fixture.h"
#include "platform/backing_scale.h"
#include "platform/clocks.h"
#include "render/effects/effect_class_tests.h"
#include "document/effects/effect_list.h"
#include "render/effects/effect_list_append.h"
#include "render/effects/note_time_effects.h"

namespace {

constexpr float kZoom = 8.0f;               // 256 pixels a second
constexpr float kPixelsPerSecond = kZoom * 32.0f;
constexpr float kDrumStart = 1.0f;          // seconds
constexpr int32_t kDrumFrames = 20;         // 10 ms frames: loud in the first 10, silent after
constexpr float kLoudSeconds = 0.1f;
constexpr float kDrumX = kDrumStart * kPixelsPerSecond;
constexpr float kLoudEndX = kDrumX + kLoudSeconds * kPixelsPerSecond;

class PercussionSpectrumEffects : public NoteImageTrack {
protected:
    void SetUp() override {
        NoteImageTrack::SetUp();
        ViewZoomX = kZoom;
        savedBatch = std::move(GuiVertexBatch);
        GuiVertexBatch.reset(new GuiVertex[GuiVertexBatchCapacity]);
        savedScale[0] = BackingScaleX;
        savedScale[1] = BackingScaleY;
        BackingScaleX = BackingScaleY = 1.0f;
        DLTrackTablesOf(&DLTracks[0])->layers[0].colour = MakeRGBColor(0, 0, 200);
    }
    void TearDown() override {
        GuiVertexBatch = std::move(savedBatch);
        BackingScaleX = savedScale[0];
        BackingScaleY = savedScale[1];
        NoteImageTrack::TearDown();
    }

    // A percussion note at kDrumStart with one 5 kHz band, loud for kLoudSeconds, then silent.
    static DLNote& AddDrum() {
        DLNote& drum = AddImageNote(kDrumStart, kDrumFrames, 5000.0f, 1500.0f, true);
        for (int32_t t = kDrumFrames / 2; t < kDrumFrames; ++t) drum.part.body->harmonics[0]->amplitude[t] = 0;
        return drum;
    }

    static void AddOwnEntry(DLNote& note, uint32_t type, float value) {
        DLNoteData* body = note.part.body;
        float values[2] = {value, EffectValueUnset};
        ASSERT_GE(EffectListAppend(type, &body->effects, nullptr, &body->effectCount, &body->effectCapacity, values,
                                   true, -1.0f, -1.0f, -1.0f),
                  0)
            << "the note's effect could not be made";
    }

    // Both calls of the notes pass over the view {0, 0, 800, 1280}; the vertices drawn with some alpha
    // over the drum's columns and the next 0.5 s (the view's furniture spans the whole width).
    static std::vector<GuiVertex> Drawn() {
        NoteImageCacheLock lock;
        NoteImageCacheBeginFrame();
        NotesPassArgs args{};
        uint32_t count = 0;
        args.vertexCount = &count;
        args.viewRect = Rect32{0, 0, 800, 1280};
        args.panelLeft = 1280;
        args.axis = PitchAxisLayout();
        args.firstPass = true;
        args.pixelsPerSecond = ViewZoomX * 32.0;
        args.viewEnd = 1280.0 / args.pixelsPerSecond;
        args.playbackTime = -1.0f;
        args.t100 = GetTime100ths();
        int32_t first[2];
        int32_t last[2];
        DrawNotes(args, first, last);
        UpdateDisplayPeakLevels(args.viewStart, args.viewEnd);
        args.firstPass = false;
        DrawNotes(args, first, last);
        std::vector<GuiVertex> drawn;
        for (uint32_t i = 0; i < count; ++i) {
            const GuiVertex& v = GuiVertexBatch[i];
            if (v.alpha > 0 && v.x >= kDrumX - 2.0f && v.x < kDrumX + 0.5f * kPixelsPerSecond) drawn.push_back(v);
        }
        return drawn;
    }

    static float MinX(const std::vector<GuiVertex>& v) {
        float x = 1e9f;
        for (const GuiVertex& g : v) x = std::min(x, g.x);
        return x;
    }
    static float MaxX(const std::vector<GuiVertex>& v) {
        float x = -1e9f;
        for (const GuiVertex& g : v) x = std::max(x, g.x);
        return x;
    }

private:
    std::unique_ptr<GuiVertex[]> savedBatch;
    float savedScale[2] = {1.0f, 1.0f};
};

TEST_F(PercussionSpectrumEffects, AWarpTimeStretchesTheColumnsAndLeavesTheBodysDurations) {
    DLNote& drum = AddDrum();
    const std::vector<GuiVertex> plain = Drawn();
    ASSERT_FALSE(plain.empty()) << "the drum was not drawn";
    EXPECT_LT(MaxX(plain), kLoudEndX + 4.0f) << "the plain drum's loud frames reach too far";

    AddOwnEntry(drum, kEffectWarpTime, 1.0f);  // every frame lasts twice as long
    DLNoteApplyTimeEffects(&drum, -1, nullptr, 0);
    ASSERT_NEAR(drum.placementEnd - drum.placementStart, 2.0f * kDrumFrames * 0.01f, 1e-4f)
        << "the fixture's warp did not double the note";
    const std::vector<GuiVertex> warped = Drawn();
    EXPECT_GT(MaxX(warped), kDrumX + 1.8f * kLoudSeconds * kPixelsPerSecond)
        << "the loud frames were drawn at their own durations, not the warped ones";
    EXPECT_EQ(drum.part.body->stepArray, nullptr) << "drawing left durations on the body";
}

TEST_F(PercussionSpectrumEffects, AReverseTurnsTheFramesRoundByItsAmount) {
    DLNote& drum = AddDrum();
    struct Row {
        const char* name;
        float amount;
        bool firstHalf, secondHalf;
    };
    const Row kRows[] = {
        {"no Reverse: the loud start shows first", -1.0f, true, false},
        {"Reverse 50: both halves, each at half strength", 50.0f, true, true},
        {"Reverse 100: the loud frames show at the end", 100.0f, false, true},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        DLNoteData* body = drum.part.body;
        EffectListFree(&body->effects, nullptr, &body->effectCount, &body->effectCapacity);
        if (row.amount >= 0.0f) AddOwnEntry(drum, kEffectReverse, row.amount);
        ASSERT_FLOAT_EQ(drum.placementStart, kDrumStart) << "the note's own Reverse moved it";
        const std::vector<GuiVertex> drawn = Drawn();
        ASSERT_FALSE(drawn.empty()) << "the drum was not drawn";
        EXPECT_EQ(MinX(drawn) < kLoudEndX - 4.0f, row.firstHalf) << "first half";
        EXPECT_EQ(MaxX(drawn) > kLoudEndX + 4.0f, row.secondHalf) << "second half";
    }
}

TEST_F(PercussionSpectrumEffects, ADrumInAnOpenGroupIsLiftedOntoItsPitchedNotesLine) {
    NoteSetsInit();
    AddDrum();
    AddImageNote(kDrumStart, 30, 440.0f, 8000.0f);
    std::vector<uint32_t> members{0, 1};
    NoteSet set{};
    set.indexes = members.data();
    set.count = set.capacity = 2;
    set.start = set.end = -1.0f;
    NoteGroupNode* group = NoteGroupCreate(&set, 0, 1, nullptr);
    ASSERT_NE(group, nullptr) << "the fixture's group could not be made";
    const float line = static_cast<float>(FreqToY(PitchAxisLayout(), 440.0f));
    constexpr float kNear = 24.0f;  // points around the note's line

    const std::vector<GuiVertex> open = Drawn();
    ASSERT_FALSE(open.empty());
    bool pale = false;
    for (const GuiVertex& v : open) {
        EXPECT_NEAR(v.y, line, kNear) << "a vertex at x " << v.x << " lies away from the note's line";
        if (v.red > 100 && v.blue > 200) pale = true;
    }
    EXPECT_TRUE(pale) << "the lifted drum is not drawn pale";

    group->flags |= kGroupBoxed;  // a boxed group is not open: the drum stays at the axis foot
    const std::vector<GuiVertex> boxed = Drawn();
    const bool atFoot = std::any_of(boxed.begin(), boxed.end(), [&](const GuiVertex& v) { return v.y > line + 100.0f; });
    EXPECT_TRUE(atFoot) << "the drum of a boxed group was lifted";
}

}  // namespace
