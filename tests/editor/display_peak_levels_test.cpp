// The frame's reference levels: the floors with nothing in view, the edge weights over the widened
// range, percussion never below the pitched level outside the unpitched mode, the script's contrast
// fixing the band level in that mode, and a bar-line drag keeping the last levels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "document/notes/note_image_cache_lock.h"
#include "editor/display_peak_levels.h"
#include "editor/drag/drag_action.h"
#include "editor/edit_modes.h"
#include "editor/view/view_settings.h"
#include "note_image_fixture.h"

// Tests put one-frame images into the cache, call Update and read the global peak levels. Those
// levels persist between calls, which the last test relies on.
class DisplayPeakLevels : public NoteImageTrack {
protected:
    void SetUp() override {
        NoteImageTrack::SetUp();
        savedMode = EditMode;
        savedRange[0] = ViewFreqRange[0];
        savedRange[1] = ViewFreqRange[1];
        // The images are added at 440 Hz, which lies within this range of 33 to 2217 Hz.
        ViewFreqRange[0] = 33.0f;
        ViewFreqRange[1] = 2217.0f;
        EditMode = kEditModeMoveResize;
        // At contrast 0 the band level comes from the notes; a set contrast fixes it in the
        // unpitched mode.
        ViewContrast = 0.0f;
        DragAction = 0;
    }
    void TearDown() override {
        EditMode = savedMode;
        ViewFreqRange[0] = savedRange[0];
        ViewFreqRange[1] = savedRange[1];
        ViewContrast = 0.0f;
        DragAction = 0;
        NoteImageTrack::TearDown();
    }

    // A one-frame image drawn in this frame at the track frame, as loud as given.
    static void AddDrawnImage(int32_t frame, float loudness, bool percussion = false) {
        // The lock covers the append and all the field writes, and is released on return, before
        // Update takes its own.
        NoteImageCacheLock lock;
        NoteImageCacheEntry* entry = NoteImageCacheAppend();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(entry, nullptr) << "the image cache took no entry";
        entry->firstFrame = frame;
        entry->endFrame = frame + 1;
        entry->frameCount = 1;
        // The entry holds this buffer from here on; nothing in the fixture frees it directly.
        entry->loudness = static_cast<float*>(std::malloc(sizeof(float)));
        entry->loudness[0] = loudness;
        entry->startFrequency = 440.0f;
        entry->flags = kNoteImageDrawn | (percussion ? kNoteImagePercussion : 0);
    }

    static void Update(int32_t first, int32_t last) {
        NoteImageCacheLock lock;
        UpdateDisplayPeakLevels(first, last);
    }

private:
    uint32_t savedMode = kEditModeMoveResize;
    float savedRange[2] = {33.0f, 2217.0f};
};

TEST_F(DisplayPeakLevels, NothingInViewGivesTheFloors) {
    Update(100, 400);
    // This floor is 32767 / 32 = 1023.96875; the lower one of the unpitched mode is 32767 / 256,
    // about 127.996.
    EXPECT_FLOAT_EQ(PitchedPeakLevel, 1023.96875f) << "the pitched level is not its floor";
    EXPECT_FLOAT_EQ(PercussivePeakLevel, 1023.96875f) << "the percussion level is not its floor";
    EXPECT_FLOAT_EQ(UnpitchedPeakLevel, 1023.96875f) << "the band level is not its floor outside the unpitched mode";
    EditMode = kEditModeUnpitched;
    Update(100, 400);
    EXPECT_FLOAT_EQ(UnpitchedPeakLevel, 127.99609f) << "the band level is not its floor in the unpitched mode";
}

TEST_F(DisplayPeakLevels, LevelsAreWeightedDownTowardsTheEdgesOfTheRange) {
    struct Row {
        int32_t frame;
        float expected;
        const char* where;
    };
    // Over frames 100 .. 400 the outer thirds (100 frames each) fade to 0 at the ends.
    const Row kRows[] = {
        {100, 1023.96875f, "at the left edge"},
        {150, 15000.0f, "a sixth in"},
        {200, 30000.0f, "a third in"},
        {300, 30000.0f, "two thirds in"},
        {400, 1023.96875f, "at the right edge"},
        {420, 1023.96875f, "past the range"},
    };
    for (const Row& row : kRows) {
        // Images of earlier rows have to go, or a louder one would hide the level of the present
        // row.
        NoteImageCacheClear(-1, false);
        AddDrawnImage(row.frame, 30000.0f);
        // Frame 150 is 50 of 100 frames into the fade, so 30000 x 0.5 = 15000. At frames 100 and
        // 400 the weight is 0 and the floor shows instead.
        Update(100, 400);
        EXPECT_NEAR(PitchedPeakLevel, row.expected, 0.5f) << "a note " << row.where << " counted wrongly";
    }
}

TEST_F(DisplayPeakLevels, PercussionIsNeverBelowThePitchedLevelOutsideTheUnpitchedMode) {
    AddDrawnImage(200, 30000.0f);
    // Frames 200 and 210 both lie in the middle third, so the two images count in full: 2000 is
    // raised to the pitched 30000.
    AddDrawnImage(210, 2000.0f, true);
    Update(100, 400);
    EXPECT_NEAR(PercussivePeakLevel, 30000.0f, 0.5f) << "percussion was measured below the pitched notes";
    // 20 dB is a factor of 10 in amplitude, so 30000 gives 3000.
    EXPECT_NEAR(UnpitchedPeakLevel, 3000.0f, 0.5f) << "the band level is not 20 dB below the pitched level";
    EditMode = kEditModeUnpitched;
    Update(100, 400);
    EXPECT_NEAR(PercussivePeakLevel, 2000.0f, 0.5f) << "in the unpitched mode percussion should stand alone";
}

TEST_F(DisplayPeakLevels, AScriptContrastOrABarLineDragKeepsTheLevelsFromTheNotes) {
    AddDrawnImage(200, 30000.0f);
    Update(100, 400);
    // With the cache empty, a fresh measurement would fall to the floor of about 1024, so a level
    // still at 30000 proves that it was kept.
    NoteImageCacheClear(-1, false);
    DragAction = 4;
    Update(100, 400);
    EXPECT_NEAR(PitchedPeakLevel, 30000.0f, 0.5f) << "a bar-line drag changed the levels";
    // The drag has to end first, as it would hold the levels and hide the effect of the contrast.
    DragAction = 0;
    EditMode = kEditModeUnpitched;
    ViewContrast = 0.5f;
    Update(100, 400);
    EXPECT_FLOAT_EQ(UnpitchedPeakLevel, 32767.0f) << "contrast 0.5 should fix the band level at 32,767";
    // The cache is still empty, so the pitched level can only be the one from the first Update.
    EXPECT_NEAR(PitchedPeakLevel, 30000.0f, 0.5f) << "the contrast changed the pitched level";
}
