// The view values a Fep and its FepCuts keep: the track, view start and time zoom of a document
// named by index and cut number, the view start stored from the editing view's scroll, the scroll
// pixels of a time, a stored duration found by id, the frequency range kept per display mode and
// whether the current Fep's video file exists.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "app/activation/fep_activation.h"
#include "editor/fep_view_display.h"
#include "storage/fep_source_file.h"
#include "document/feps/fep_view_hooks.h"
#include "document/feps/fep_view_state.h"
#include "editor/edit_modes.h"
#include "editor/view/pitch_axis_layout.h"
#include "document/view_ranges.h"
#include "fep_owned_track_fixture.h"
#include "platform/file_operations.h"
#include "platform/system_string.h"
#include "document/feps/fep_list_paths.h"
#include "storage/fep_list_lookup.h"
#include "support/scoped_hook.h"

namespace {

class FepViewValues : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(AddTrack(FixtureTrack{}), i);
        // Cut 1 is cuts[0] on track 1 and cut 2 is cuts[1], not loaded. Track 2 belongs to no
        // document.
        ASSERT_TRUE(MakeFepList(0, {1, -1}));
        // The editing view's zoom and scroll are what the test sets.
        savedZoom_ = ViewZoomX;
        // Zoom, scroll and mode are globals, saved here and put back in TearDown so that later
        // tests find them unchanged.
        savedScroll_ = ViewScrollX;
        ViewZoomX = 2.0f;
        ViewScrollX = 0.0f;
        FepViewHooks hooks = InstalledHook(SetFepViewHooks);
        hooks.activate = FepActivate;
        previous_ = SetFepViewHooks(hooks);
        savedMode_ = EditMode;
        EditMode = kEditModeMoveResize;
    }
    void TearDown() override {
        EditMode = savedMode_;
        SetFepViewHooks(previous_);
        ViewZoomX = savedZoom_;
        ViewScrollX = savedScroll_;
        FepOwnedTrackFixture::TearDown();
    }
    // Makes the Fep's video file (its source copy) exist, or removes it.
    static void SetVideoExists(bool exists) {
        const char16_t* path = FepListSourcePath(FepListEntries[0].fepId);
        ASSERT_NE(path, nullptr);
        if (exists) {
            // The temporary stream closes at the end of the statement, so the file is complete
            // before it is looked for.
            std::ofstream(WideToUtf8(path)) << "video";
        } else {
            DeleteFileChecked(path);
        }
    }
    FepViewHooks previous_{};
    uint32_t savedMode_ = 0;
    float savedZoom_ = 0.0f;
    float savedScroll_ = 0.0f;
};

TEST_F(FepViewValues, DocumentsAreNamedByIndexAndCutNumber) {
    // The list's entry 0 is current already, so with this -1, -1 stands for cuts[0].
    FepListEntries[0].currentCut = 1;
    struct Row {
        const char* name;
        int32_t fep;
        int32_t cut;
        int32_t track;
        float* start;
    };
    const Row rows[] = {
        {"the Fep", 0, 0, 0, &FepListEntries[0].viewStart},
        {"the first FepCut", 0, 1, 1, &FepListEntries[0].cuts[0].viewStart},
        {"an unloaded FepCut", 0, 2, -1, &FepListEntries[0].cuts[1].viewStart},
        {"the current cut of the current entry", -1, -1, 1, &FepListEntries[0].cuts[0].viewStart},
        {"a cut above the cut count", 0, 3, -1, nullptr},
        {"an index past the list", 1, 0, -1, nullptr},
        {"index -2", -2, 0, -1, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FepTrackOf(row.fep, row.cut), row.track) << "the document's track is wrong";
        // Called for the bad requests with a null start as well: the setters must leave such a
        // request alone, and the getters answer -1.
        FepSetViewStart(row.fep, row.cut, 7.5f);
        FepSetViewScale(row.fep, row.cut, 0.0f);
        if (row.start == nullptr) {
            EXPECT_EQ(FepViewStart(row.fep, row.cut), -1.0f) << "a bad document gave a view start";
            EXPECT_EQ(FepViewScale(row.fep, row.cut), -1.0f) << "a bad document gave a time zoom";
            continue;
        }
        // Read through the pointer, since a setter and getter that shared a wrong field would
        // agree with each other. The field goes back to -1 at the end, because the fourth row
        // names the same FepCut as the second and could pass on its value.
        EXPECT_EQ(*row.start, 7.5f) << "the view start went to another document";
        EXPECT_EQ(FepViewStart(row.fep, row.cut), 7.5f);
        EXPECT_EQ(FepViewScale(row.fep, row.cut), 4.0f) << "a time zoom of 0 was not stored as 4.0";
        FepSetViewScale(row.fep, row.cut, 1.5f);
        EXPECT_EQ(FepViewScale(row.fep, row.cut), 1.5f);
        *row.start = -1.0f;
    }
}

TEST_F(FepViewValues, StoresTheViewStartFromTheScroll) {
    FepListEntries[0].currentCut = 1;
    ViewScrollX = 640.0f;  // 10 seconds at zoom 2 (64 pixels a second)
    FepStoreViewState(1);
    EXPECT_FLOAT_EQ(FepListEntries[0].cuts[0].viewStart, 10.0f) << "the FepCut shown did not keep its view start";
    EXPECT_EQ(FepListEntries[0].viewStart, 0.0f) << "the Fep's view start changed while a FepCut was shown";

    // The value is a scroll offset in pixels: at 64 pixels a second 96 becomes 1.5 seconds, and
    // TimeToScrollPixels turns it back into 96.
    SetTimeZoom(96.0f);
    EXPECT_FLOAT_EQ(FepListEntries[0].cuts[0].viewStart, 1.5f) << "a scroll offset was not stored as seconds";
    EXPECT_FLOAT_EQ(TimeToScrollPixels(1.5f), 96.0f) << "a time's scroll pixels are wrong";

    CurrentFep = -1;
    FepStoreViewState(0);
    EXPECT_FLOAT_EQ(FepListEntries[0].cuts[0].viewStart, 1.5f) << "a view was stored without a current document";
}

TEST_F(FepViewValues, FindsAStoredDurationById) {
    FepListEntries[0].duration = 12.0f;
    FepListEntries[0].cuts[1].duration = 3.0f;
    uint8_t loaded = 0;
    // cuts[1] has no track of its own, yet loaded becomes 1, so the flag tells of the Fep that
    // holds the FepCut.
    EXPECT_EQ(FepGetDuration(FepListEntries[0].cuts[1].fepId, &loaded), 3.0f) << "the FepCut's duration was not found";
    EXPECT_EQ(loaded, 1) << "a loaded Fep was reported unloaded";
    EXPECT_EQ(FepGetDuration(FepListEntries[0].fepId, nullptr), 12.0f) << "the Fep's duration was not found";
    // Without a track the Fep counts as unloaded, but the duration is stored in the list, so it is
    // still found.
    FepListEntries[0].track = -1;
    loaded = 0;
    EXPECT_EQ(FepGetDuration(FepListEntries[0].fepId, &loaded), 12.0f);
    EXPECT_EQ(loaded, 0) << "an unloaded Fep was reported loaded";
    EXPECT_EQ(FepGetDuration(0x7fffffff, &loaded), 0.0f) << "an id of no document gave a duration";
}

TEST_F(FepViewValues, KeepsAFrequencyRangePerDisplayMode) {
    float defaultLow = 0.0f;
    float defaultHigh = 0.0f;
    ViewStartFrequencyRange(&defaultLow, &defaultHigh);
    PitchAxisTableStale = 0;
    FepSetPitchRange(0, 1, 110.7f, 880.2f);
    EXPECT_EQ(PitchAxisTableStale, 1) << "the view's pitch columns were not flushed";
    EXPECT_EQ(FepListEntries[0].cuts[0].scrollA[0], 110) << "the low frequency was not truncated to whole Hz";
    // The range was stored in the other mode, and this one has a place of its own that is still
    // empty, so both bounds are the defaults.
    EditMode = kEditModeUnpitched;
    float low = 0.0f;
    float high = 0.0f;
    FepPitchRange(0, 1, &low, &high);
    EXPECT_EQ(low, defaultLow) << "the frequency display did not fall back to the default low bound";
    EXPECT_EQ(high, defaultHigh);
    // 0 means not set, bound by bound: 55 is kept while the high one falls back.
    FepSetPitchRange(0, 1, 55.0f, 0.0f);
    FepPitchRange(0, 1, &low, &high);
    EXPECT_EQ(low, 55.0f);
    EXPECT_EQ(high, defaultHigh) << "a stored 0 did not give the default high bound";
    // Back in the first mode the range is still 110 to 880, so storing 55 for the other display
    // did not touch it. 110.7 and 880.2 lost their fractions when stored.
    EditMode = kEditModeMoveResize;
    FepPitchRange(0, 1, &low, &high);
    EXPECT_EQ(low, 110.0f) << "the normal display lost its range";
    EXPECT_EQ(high, 880.0f);
    FepPitchRange(0, 3, &low, &high);
    EXPECT_EQ(low, defaultLow) << "a bad cut number did not give the defaults";
    PitchAxisTableStale = 0;
    // The list has one entry, so index 2 is refused before the flush.
    FepSetPitchRange(2, 0, 1.0f, 2.0f);
    EXPECT_EQ(PitchAxisTableStale, 0) << "a bad index flushed the view";
}

TEST_F(FepViewValues, TellsWhetherTheCurrentFepsVideoExists) {
    // copy writes the 8 characters and no terminator, so the field must be zero behind them.
    std::u16string(u"clip.mp4").copy(FepListEntries[0].sourceCopyName, 8);
    SetVideoExists(true);
    DLCurrentTrack = 0;
    EXPECT_TRUE(FepSourceFileExists()) << "the Fep's video was not found";
    DLCurrentTrack = 1;
    // Track 1 is the FepCut's; the file is still there, so the refusal comes from the track alone.
    EXPECT_FALSE(FepSourceFileExists()) << "a FepCut was taken for a Fep with a video";
    DLCurrentTrack = 0;
    SetVideoExists(false);
    EXPECT_FALSE(FepSourceFileExists()) << "a missing video file was reported present";
    SetVideoExists(true);
    // The file exists and just the name is gone, so the name alone decides.
    FepListEntries[0].sourceCopyName[0] = 0;
    EXPECT_FALSE(FepSourceFileExists()) << "a Fep without a video name was reported to have one";
    // The name is put back so that the path is found again and the file can be removed. The old
    // terminator behind the 8 characters is still there, as one character alone was cleared.
    std::u16string(u"clip.mp4").copy(FepListEntries[0].sourceCopyName, 8);
    SetVideoExists(false);
}

}  // namespace
