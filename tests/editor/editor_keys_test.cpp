// The editor's key codes: L sets the current Fep's loop range from the time selection and clears it
// again, Command + A selects the whole time of the track, codes of commands not built yet (Join, MIDI
// learn) are not handled, and nothing runs while a recording is under way.
#include <gtest/gtest.h>

#include <cstdint>

#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/midi_learn_state.h"
#include "document/fep_owned_track_fixture.h"
#include "document/analysis/input_activity.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "scripting/events/editor_key_offer.h"
#include "audio_io/playback/fep_time_range.h"

namespace {

class EditorKeys : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        NoteSetsInit();
        track_ = AddTrack(FixtureTrack{{FixtureNote{0.0f, 2.0f}, FixtureNote{2.0f, 6.0f}}}, true);
        ASSERT_TRUE(MakeFepList(track_)) << "the fixture FepList could not be made";
        SetBarLines(track_, {0.0f, 2.0f, 4.0f, 6.0f});
        NoteSelectionClear(false, false, false);
        CaptureRecordingFlags[0] = CaptureRecordingFlags[1] = 0;
    }
    void TearDown() override {
        CaptureRecordingFlags[0] = CaptureRecordingFlags[1] = 0;
        // Code 13 switches MIDI learn on; left on, it would hold back the edits of the tests after this one.
        if (MidiLearnMode != 0) DLToggleMidiLearn();
        // The selected time goes too, as a new selection has none: a later test's press would land in it.
        NoteSelectionClear(kClearCollapseRange, kClearQuietly, kClearKeepEffectEdit);
        NoteSelectionSet->start = NoteSelectionSet->end = -1.0f;
        FepOwnedTrackFixture::TearDown();
    }
    static void SelectTime(float start, float end) {
        NoteSelectionSet->start = start;
        NoteSelectionSet->end = end;
    }
    static std::pair<float, float> LoopRange() {
        float start = 0.0f;
        float end = 0.0f;
        CurrentFepTimeRange(&start, &end);
        return {start, end};
    }

    int32_t track_ = -1;
};

}  // namespace

TEST_F(EditorKeys, TheLoopKeySetsTheLoopRangeFromTheTimeSelectionAndClearsIt) {
    SelectTime(1.0f, 3.5f);
    EXPECT_EQ(EditorOnKey(76, 1), 1u) << "L was not handled";
    EXPECT_EQ(LoopRange(), std::make_pair(1.0f, 3.5f)) << "the loop range is not the time selection";

    EXPECT_EQ(EditorOnKey(76, 1), 1u);
    EXPECT_EQ(LoopRange().second, -1.0f) << "a second L did not clear the loop range";

    // A selection reaching past the track's end loops only to the end.
    SelectTime(4.0f, 60.0f);
    EditorOnKey(76, 1);
    EXPECT_EQ(LoopRange(), std::make_pair(4.0f, 6.0f)) << "the loop range reaches past the track";
}

TEST_F(EditorKeys, SelectAllTakesTheWholeTimeOfTheTrack) {
    SelectTime(1.0f, 2.0f);
    EXPECT_EQ(EditorOnKey(1, 1), 1u) << "Command + A was not handled";
    EXPECT_EQ(NoteSelectionSet->start, 0.0f);
    EXPECT_EQ(NoteSelectionSet->end, 999999.0f) << "the selection does not cover the whole track";
}

TEST_F(EditorKeys, UnbuiltCommandsAndKeysDuringARecordingAreNotHandled) {
    SelectTime(1.0f, 3.5f);
    for (uint32_t code : {13u, 9999u}) {
        EXPECT_EQ(EditorOnKey(code, 1), 0u) << "code " << code << " reported as handled";
    }
    CaptureRecordingFlags[1] = 1;
    EXPECT_EQ(EditorOnKey(76, 1), 0u) << "a key ran while a recording is under way";
    EXPECT_EQ(LoopRange().second, -1.0f) << "the loop range changed during a recording";
}
