// A percussion note's column spectrum shows its bands after the note's level effects: the effected
// amplitudes are swapped in only while the note is drawn, so the body keeps its own amplitudes,
// unchanged, once the pass is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "editor/display_peak_levels.h"
#include "editor/notes/notes_pass.h"
#include "editor/view/pitch_axis_layout.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "note_image_fixture.h"
#include "platform/backing_scale.h"
#include "platform/clocks.h"
#include "render/effects/effect_class_tests.h"
#include "render/effects/effect_list_append.h"

namespace {

// The test renders one percussion note twice, before and after an effect is added to its body, and
// compares how much alpha the notes pass emits. The fixture replaces the global vertex batch and
// backing scale, which the pass shares with the rest of the program, and puts them back in its
// tear-down. The alpha sum stands in for brightness, so no pixels need to be read back.
class EffectedPercussionDrawing : public NoteImageTrack {
protected:
    void SetUp() override {
        NoteImageTrack::SetUp();
        // The old batch has to be moved out before the reset on the next line, which would
        // otherwise free it and leave nothing to put back.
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

    // Both calls of the notes pass over the view {0, 0, 800, 1280}; the sum of the alphas drawn.
    static uint32_t DrawnAlpha() {
        NoteImageCacheLock lock;
        NoteImageCacheBeginFrame();
        NotesPassArgs args{};
        uint32_t count = 0;
        args.vertexCount = &count;
        args.viewRect = Rect32{0, 0, 800, 1280};
        args.panelLeft = 1280;
        args.axis = PitchAxisLayout();
        args.firstPass = true;
        // The view start stays 0 from the value initialisation, so an end of 1280 divided by this
        // scale makes the visible time fill exactly 1280 pixels.
        args.pixelsPerSecond = ViewZoomX * 32.0;
        args.viewEnd = 1280.0 / args.pixelsPerSecond;
        args.playbackTime = -1.0f;
        args.t100 = GetTime100ths();
        int32_t first[2];
        int32_t last[2];
        DrawNotes(args, first, last);
        // The peak levels are updated between the two passes, over the same time span as the
        // drawing.
        UpdateDisplayPeakLevels(args.viewStart, args.viewEnd);
        args.firstPass = false;
        DrawNotes(args, first, last);
        uint32_t sum = 0;
        for (uint32_t i = 0; i < count; ++i) sum += GuiVertexBatch[i].alpha;
        return sum;
    }

private:
    std::unique_ptr<GuiVertex[]> savedBatch;
    float savedScale[2] = {1.0f, 1.0f};
};

TEST_F(EffectedPercussionDrawing, TheBandsShowTheLevelEffectAndTheBodyKeepsItsOwnAmplitudes) {
    DLNote& drum = AddImageNote(1.0f, 8, 5000.0f, 1500.0f, true);
    DLNoteData* body = drum.part.body;
    const uint32_t plain = DrawnAlpha();
    ASSERT_GT(plain, 0u) << "the percussion note was not drawn";

    float values[2] = {-20.0f, EffectValueUnset};
    ASSERT_GE(EffectListAppend(kEffectLevel, &body->effects, nullptr, &body->effectCount, &body->effectCapacity,
                               values, true, -1.0f, -1.0f, -1.0f),
              0);
    // Pointers and copies are both kept: equal pointers alone would miss a write into the arrays,
    // and equal values alone would miss a swapped pointer. They are taken after the append, so
    // only the drawing is judged.
    std::vector<uint16_t*> own;
    std::vector<std::vector<uint16_t>> before;
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        own.push_back(body->harmonics[h]->amplitude);
        before.emplace_back(own.back(), own.back() + NoteDataFrameCount(body));
    }
    const uint32_t quieter = DrawnAlpha();
    EXPECT_LT(quieter, plain) << "the Level effect did not dim the bands";
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        ASSERT_EQ(body->harmonics[h]->amplitude, own[h]) << "harmonic " << h << " kept the preview's amplitudes";
        EXPECT_EQ(std::vector<uint16_t>(own[h], own[h] + NoteDataFrameCount(body)), before[h])
            << "harmonic " << h << "'s amplitudes changed";
    }
}

}  // namespace
