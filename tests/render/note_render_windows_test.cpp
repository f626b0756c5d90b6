// Window renders of the mixer (mode 0): the first render makes the render body and renders from the
// note's start, later windows continue from what is rendered and skip what lies before them, a window
// inside the rendered part costs nothing, and the render body's own entries and frame durations are
// the same after every call.
#include <gtest/gtest.h>

#include <vector>

#include "note_render_fixture.h"
#include "render/effects/effect_list_append.h"
#include "render/note_rendering.h"

class NoteRenderWindows : public RenderTrackFixture {};

TEST_F(NoteRenderWindows, WindowsInTurnExtendTheRenderedFrames) {
    // 100 frames of 0.01 s from 1.0 s, analysed at 440 Hz and to sound at 330 Hz, so every frame a
    // render reaches is re-pitched and shows it.
    BodyPtr source = MakeBody(100, {1, 1}, false, 0.01f, 440.0f);
    FillTestSamples(source.get());
    MovePitch(source.get(), 440.0f, 330.0f);
    const DLNote note = PlacedNote(source.get(), 1.0f);
    RenderSlot slot;

    struct Window {
        const char* name;
        float t0;
        float t1;
        bool clearPending;  // the mixer's collector clears the flag after a collection
        int32_t renderedFrames;
        std::vector<std::pair<int32_t, int32_t>> repitched;  // frame ranges re-pitched so far
    };
    // Window [1.205, 1.305] meets frames 20..30 and adds 2 frames each side; the first render has the
    // render-pending flag and starts at frame 0. The next window starts where the frames before it
    // (less 2) begin, leaving 32..47 unrendered. A window inside the rendered part renders nothing.
    const Window kWindows[] = {
        {"first window renders from the start", 1.205f, 1.305f, true, 32, {{0, 32}}},
        {"a later window skips the frames before it", 1.505f, 1.605f, true, 62, {{0, 32}, {48, 62}}},
        {"a window inside the rendered frames", 1.005f, 1.105f, true, 62, {{0, 32}, {48, 62}}},
        {"the last window ends at the note's end", 1.955f, 2.5f, true, 100, {{0, 32}, {48, 62}, {93, 100}}},
    };
    for (const Window& window : kWindows) {
        SCOPED_TRACE(window.name);
        ASSERT_EQ(FepRenderNote(source.get(), &slot.body, &note, -1, kRenderModeWindow, 0.0f, nullptr, 0, window.t0,
                                window.t1),
                  1)
            << "a window render failed";
        ASSERT_NE(slot.body, nullptr) << "no render body was made in the slot";
        EXPECT_EQ(slot.body->renderedFrames, window.renderedFrames) << "wrong count of rendered frames";
        std::vector<bool> expected(100, false);
        for (const auto& range : window.repitched) {
            for (int32_t t = range.first; t < range.second; ++t) expected[t] = true;
        }
        EXPECT_EQ(RepitchedFrames(slot.body), expected) << "the frames rendered so far are not the expected ones";
        if (window.clearPending) slot.body->flags &= static_cast<int16_t>(~kNoteDataRefreshRender);
    }
}

TEST_F(NoteRenderWindows, FirstRenderMarksBothBodiesPendingOnlyForTheMainVoiceInModeZero) {
    struct Row {
        const char* name;
        int32_t mode;
        bool sourcePending;
    };
    const Row kRows[] = {{"window render", kRenderModeWindow, true},
                         {"full render counts as a window render", kRenderModeFull, true},
                         {"preview", kRenderModePreview, false}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        BodyPtr source = MakeBody(10, {1});
        const DLNote note = PlacedNote(source.get(), 0.0f);
        RenderSlot slot;
        ASSERT_EQ(FepRenderNote(source.get(), &slot.body, &note, -1, row.mode, 0.0f, nullptr, 0, 0.0f, -1.0f), 1)
            << "the render failed";
        EXPECT_NE(slot.body->flags & kNoteDataRefreshRender, 0) << "a new render body must be render-pending";
        EXPECT_EQ((source->flags & kNoteDataRefreshRender) != 0, row.sourcePending)
            << "the note body's render-pending flag is wrong";
        EXPECT_EQ(slot.body->renderTimeOffset, 0.0f) << "the main voice must not be delayed";
    }
}

TEST_F(NoteRenderWindows, RenderBodyKeepsOnlyTheNotesOwnEntriesBetweenCalls) {
    BodyPtr source = MakeBody(20, {1});
    float values[kEffectValueSlotLimit] = {-3.0f, EffectValueUnset};
    ASSERT_GE(EffectListAppend(6, &source->effects, nullptr, &source->effectCount, &source->effectCapacity, values,
                               true, -1.0f, -1.0f, -1.0f),
              0)
        << "the note's Level entry could not be made";
    const DLNote note = PlacedNote(source.get(), 0.0f);
    RenderSlot slot;
    const float windows[][2] = {{0.0f, 0.05f}, {0.1f, 0.15f}, {0.0f, -1.0f}};
    for (const auto& window : windows) {
        ASSERT_EQ(FepRenderNote(source.get(), &slot.body, &note, -1, kRenderModeWindow, 0.0f, nullptr, 0, window[0],
                                window[1]),
                  1)
            << "a render failed";
        ASSERT_EQ(slot.body->effectCount, 1) << "the render body's entries are not exactly the note's own";
        EXPECT_EQ(EffectKeyType(slot.body->effects[0].key), 6u) << "the render body lost the note's Level entry";
        EXPECT_EQ(slot.body->stepArray, nullptr) << "a uniform frame-duration array was left on the render body";
    }
}

TEST_F(NoteRenderWindows, ExistingRenderBodyGrowsToTheNotesLayersKeepingItsSamples) {
    BodyPtr small = MakeBody(6, {1, 1});
    FillTestSamples(small.get());
    RenderSlot slot;
    ASSERT_EQ(NoteDataCopy(small.get(), &slot.body, false, false, false, 0, nullptr, true, -1.0f, -1.0f, false), 1)
        << "the old render body could not be made";
    BodyPtr source = MakeBody(6, {2, 3, 1});
    FillTestSamples(source.get());
    const DLNote note = PlacedNote(source.get(), 0.0f);

    ASSERT_EQ(FepRenderNote(source.get(), &slot.body, &note, -1, kRenderModePreview, 0.0f, nullptr, 0, 0.0f, -1.0f), 1)
        << "the render of a grown note failed";
    ASSERT_EQ(slot.body->harmonicCount, 3) << "the render body did not grow to the note's harmonics";
    EXPECT_EQ(slot.body->layerCounts[0], 2) << "harmonic 0 did not grow to the note's layers";
    EXPECT_EQ(slot.body->layerCounts[1], 3) << "harmonic 1 did not grow to the note's layers";
    for (int32_t t = 0; t < 6; ++t) {
        EXPECT_EQ(AmplitudeOf(slot.body, 1, 0, t), TestAmplitude(1, 0, t)) << "growing lost a sample at frame " << t;
    }
}
