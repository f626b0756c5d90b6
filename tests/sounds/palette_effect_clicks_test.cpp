// Working the Sound Palette's rows on a fixture track, with the panels built but not drawn and a tick
// clock of the test's own: a click applies the click amount and a second click removes it, a sound
// click replaces the selection's other sound, a vertical drag changes nothing, a drag over 5,000
// selected notes lands only when the pointer rests or the button is released, arming picks the
// track's range effect when nothing is selected, pressing an armed step disarms only the step, and
// hovering previews only while audio plays, until the pointer leaves or a click keeps the value; a click
// or the end of a drag plays the selection unless other audio plays or MIDI learn runs, and a time
// selection alone plays every note over it.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/effects/temporal_effect_edit.h"
#include "document/analysis/midi_learn_state.h"
#include "palette_panel_fixture.h"
#include "render/effects/effect_list_append.h"
#include "editor/effects/palette_notices.h"
#include "document/effects/palette_steps.h"

namespace {

// Calls the palette's click, press, hover and slider drag functions directly and reads the outcome
// from the notes and from globals such as PaletteArmed, PalettePreview and PlayRequests. A drag
// runs from PaletteSliderDragStart through PaletteSliderDrag to PaletteSliderDragEnd, and time
// passes for it only when a test adds to this counter. The counter is not reset between tests, so
// only differences in it have meaning. NoteEffectValue gives NaN for a note that does not hold the
// effect, which is how the tests tell "removed" from "set to zero".
uint32_t fixtureNow = 100000;
uint32_t FixtureClock() { return fixtureNow; }

class PaletteClicks : public PalettePanelFixture {
protected:
    // The former clock is saved before it is replaced, so TearDown can put it back for tests that
    // use the real one.
    void SetUp() override {
        PalettePanelFixture::SetUp();
        savedClock = PaletteClock;
        PaletteClock = FixtureClock;
        level = AddEffect(u"Level", 6);
    }
    void TearDown() override {
        PaletteClock = savedClock;
        PalettePanelFixture::TearDown();
    }
    // Refreshes the readings after the click, so the next click and the checks work from what the
    // notes now hold. The toggle test depends on it: its second click has to find the effect the
    // first one applied.
    void Click(EffectKey key, uint32_t panelId) {
        PalettePanelClick(0, 0, true, false, Target(key, panelId), kPaletteHitNone);
        PaletteRefreshReadings(true);
    }
    PaletteTickClock savedClock = nullptr;
    EffectKey level = 0;
};

TEST_F(PaletteClicks, AClickAppliesTheClickAmountAndASecondClickRemovesIt) {
    Select({0});
    Click(level, 2);
    EXPECT_FLOAT_EQ(NoteEffectValue(0, level), Entry(level)->sliders[0].clickAmount)
        << "a click should pass the slider's click amount";
    // The check before this one only compares the note with the entry. This one fixes the number
    // too, so a changed default is noticed.
    EXPECT_FLOAT_EQ(NoteEffectValue(0, level), 1.0f) << "Level's click amount is +1 dB";
    EXPECT_TRUE(std::isnan(NoteEffectValue(1, level))) << "an unselected note changed";
    EXPECT_FALSE(PaletteSelectionHoldsItem(PaletteArmed)) << "a click on selected notes arms nothing";
    Click(level, 2);
    EXPECT_TRUE(std::isnan(NoteEffectValue(0, level))) << "a second click should remove the effect";
}

TEST_F(PaletteClicks, ASoundClickReplacesTheSelectionsOtherSound) {
    const uint32_t fep = AddCategoryFep(u"#Kicks#");
    AddSounds(fep, 2, 500);
    const EffectKey first = MakePaletteKey(224, 0, 500);
    const EffectKey second = MakePaletteKey(224, 0, 501);
    Select({0});
    Click(first, 7);
    // Fatal on purpose: had the first sound not been applied, the later check that it is gone
    // would pass without proving anything.
    ASSERT_FALSE(std::isnan(NoteEffectValue(0, first))) << "the first sound was not applied";
    Click(second, 7);
    EXPECT_TRUE(std::isnan(NoteEffectValue(0, first))) << "the other sound should be removed first";
    EXPECT_FALSE(std::isnan(NoteEffectValue(0, second))) << "the clicked sound should be applied";
}

// The cases run on the same track without a reset, so the level of note 0 carries over from one to
// the next. That does no harm, as only PlayRequests is compared and it is zeroed for each case.
TEST_F(PaletteClicks, AClickOrADragsEndPlaysTheSelectionWhenNothingElsePlays) {
    struct Case {
        const char* what;
        bool playing;
        uint32_t learn;
        bool drag;
        uint32_t plays;
    };
    const Case cases[] = {{"a click with nothing playing", false, 0, false, 1},
                          {"the end of a drag with nothing playing", false, 0, true, 1},
                          {"a click while the track plays", true, 0, false, 0},
                          {"the end of a drag while the track plays", true, 0, true, 0},
                          {"a click in MIDI learn", false, 1, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select({0});
        PlayRequests = 0;
        PlaybackActive = c.playing;
        MidiLearnMode = c.learn;
        if (c.drag) {
            PaletteSliderDragStart(Target(level, 2), 100, 10, 0.5f, 0, 200);
            // Lets 200 ticks pass between the press and the move, in place of real waiting.
            fixtureNow += 200;
            PaletteSliderDrag(140, 10, false);
            PaletteSliderDragEnd();
        } else {
            Click(level, 2);
        }
        EXPECT_EQ(PlayRequests, c.plays) << "the selection should be played exactly when nothing else plays";
        // Both globals are put back inside the loop, so a case that plays or learns does not
        // affect the next one. A failed EXPECT does not leave the loop, so this is still reached.
        PlaybackActive = false;
        MidiLearnMode = 0;
    }
}

// Playing the selection hands the mixer the selected notes; a time selection alone hands it nothing,
// so every note over the selected time sounds (an empty set in the mix would be silence).
TEST_F(PaletteClicks, PlayingATimeSelectionMixesEveryNoteOverIt) {
    Select({0, 2});
    EXPECT_EQ(PaletteSelectionPlaySource(), NoteSelectionSet) << "selected notes are played on their own";
    Select({}, 0.0f, 999999.0f);
    EXPECT_EQ(PaletteSelectionPlaySource(), nullptr) << "a time selection alone played an empty note set";
}

TEST_F(PaletteClicks, AVerticalDragChangesNoValue) {
    Select({0});
    PaletteSliderDragStart(Target(level, 2), 100, 10, 0.5f, 0, 200);
    fixtureNow += 500;
    // The first move goes 3 pixels sideways and 30 down, which makes the drag vertical. The second
    // is 50 pixels to the right of the start, yet still must not move the value: the direction is
    // settled once per drag.
    PaletteSliderDrag(103, 40, false);
    fixtureNow += 500;
    PaletteSliderDrag(150, 60, false);
    PaletteSliderDragEnd();
    EXPECT_TRUE(std::isnan(NoteEffectValue(0, level))) << "a vertical drag drags the item, not the value";
}

// The notes start 0.01 s apart and last 0.005 s, so they do not overlap. The checks look at note
// 4999, the last one, to see that a change reached the end of the selection.
TEST_F(PaletteClicks, ADragOverManyNotesLandsWhenThePointerRestsOrIsReleased) {
    FixtureTrack many;
    many.layers = {{0, 0}};
    std::vector<uint32_t> all;
    for (uint32_t i = 0; i < 5000; ++i) {
        many.notes.push_back(FixtureNote{0.01f * i, 0.01f * i + 0.005f});
        all.push_back(i);
    }
    track = AddTrack(many, true);
    GiveBars(track);
    Select(all);
    PaletteSliderDragStart(Target(level, 2), 100, 10, 0.5f, 0, 200);
    fixtureNow += 200;
    PaletteSliderDrag(120, 10, false);
    EXPECT_TRUE(std::isnan(NoteEffectValue(4999, level))) << "a moving pointer should move only the slider";
    EXPECT_GT(Entry(level)->sliders[0].position, 0.5f) << "the slider should follow the pointer";
    fixtureNow += 200;
    // The same position reported again 200 ticks later is what counts as resting; a repeat call is
    // needed, since time alone triggers nothing here.
    PaletteSliderDrag(120, 10, false);
    const float rested = NoteEffectValue(4999, level);
    // Also fails if the effect is missing, because a comparison with NaN is false.
    EXPECT_GT(rested, 0.0f) << "the change should land when the pointer rests";
    fixtureNow += 200;
    PaletteSliderDrag(160, 10, false);
    EXPECT_FLOAT_EQ(NoteEffectValue(4999, level), rested) << "a moving pointer should change no note";
    // No ticks are added before the release, so the remaining change cannot have landed because
    // the pointer rested.
    PaletteSliderDragEnd();
    EXPECT_GT(NoteEffectValue(4999, level), rested) << "the rest of the change should land at the release";
}

TEST_F(PaletteClicks, ArmingWithNothingSelectedPicksTheTracksRangeEffect) {
    const EffectKey reverb = AddEffect(u"Reverb", 8);
    DLTrack& record = DLTracks[track];
    // Only the first slot has a value. The range from 0 to 999999 covers the whole track, and the
    // effect goes into the track's own list, not onto a note.
    float values[3] = {20.0f, EffectValueUnset, EffectValueUnset};
    ASSERT_GE(EffectListAppend(reverb, &record.effects, &record.effectCompanions, &record.effectCount,
                               &record.effectCapacity, values, false, -1.0f, 0.0f, 999999.0f),
              0);
    PaletteWholeTrackMode = true;
    Select({});
    EXPECT_TRUE(PaletteRowPress(Target(reverb, 2)));
    EXPECT_EQ(PaletteArmed.key, reverb) << "pressing Reverb should arm it";
    ASSERT_EQ(TemporalEffectPointList.count, 1u) << "the armed range's box was not listed for the editing view";
    EXPECT_EQ(TemporalEffectPointList.points[0].effectIndex, 0u) << "the wrong range's box was listed";
    // A negative note index marks a point that belongs to a range of the track. Together with
    // effect index 0, it identifies the Reverb range appended above.
    EXPECT_LT(TemporalEffectPointList.points[0].noteIndex, 0) << "the listed box is not the range's";
    EXPECT_EQ(PaletteSelectTrackEffect(), 0) << "the whole-track Reverb range is the one armed";
    // Ends the first press before another row is pressed.
    DLCancelPaletteDrag(1);
    EXPECT_TRUE(PaletteRowPress(Target(level, 2)));
    EXPECT_EQ(PaletteArmed.key, reverb) << "with only a Reverb range, arming should refer to that range";
    // Arming the range opened an edit that is held in global state, so it is closed before the
    // test ends.
    EndTemporalEffectEdit(true);
}

TEST_F(PaletteClicks, PressingAnArmedStepDisarmsOnlyTheStep) {
    const EffectKey combo = MakePaletteKey(240, 0, PaletteNewComboId());
    PaletteEntry* entry = DLAddPaletteEntry(u"Mix", 0, 0, combo, 0, 2, 10, kPaletteKeyAfterLast, kPaletteInsertAfter);
    ASSERT_NE(entry, nullptr);
    const PaletteStep* step = PaletteEntryAddStep(entry, u"Level", 1, 0, level, 0, -1);
    ASSERT_NE(step, nullptr);
    // The key is copied out because the later calls identify the step by key.
    const EffectKey stepKey = step->key;
    Select({0});
    PaletteRowTarget target = Target(combo, 10, 0, stepKey);
    ASSERT_TRUE(PaletteRowPress(target));
    ASSERT_EQ(PaletteArmed.stepKey, stepKey) << "pressing a step should arm it";
    // Built after the press, since the highlight is written into the rows when they are built.
    Build(10);
    const PanelItem& comboRow = Rows(10)[0];
    // Looks only at the slider entries of the row it is given and not at its children, so the
    // combo and its step can be checked separately.
    const auto highlighted = [](const PanelItem& row) {
        for (const PanelEntry& e : row.entries) {
            if (e.kind == kEntrySlider && (e.flags & kPaletteRowHighlighted) != 0) return true;
        }
        return false;
    };
    EXPECT_FALSE(highlighted(comboRow)) << "the combo's own row should not show the arming of its step";
    EXPECT_TRUE(highlighted(comboRow.children[0])) << "the armed step's row should be highlighted";
    // The target is made by hand, so the flag that says its row is highlighted must be set here.
    // It is the only difference between the two presses, and it turns the second into a disarm.
    target.highlighted = true;
    ASSERT_TRUE(PaletteRowPress(target));
    EXPECT_EQ(PaletteArmed.key, combo) << "the combo should stay armed";
    // Only the low 16 bits are compared, so the rest of the step key may hold anything.
    EXPECT_EQ(PaletteArmed.stepKey & 0xFFFF, kPaletteKeyNone) << "the step should be disarmed";
}

// The same hover is made twice and only PlaybackActive changes in between, so the preview can be
// put down to playback alone. The pointer's 150 lies inside the span from 0 to 200.
TEST_F(PaletteClicks, HoveringPreviewsOnlyWhilePlayingUntilThePointerLeaves) {
    Select({0});
    const PaletteRowSpan span{0, 200, level, UINT64_MAX, false};
    PaletteHoverRow(150, Target(level, 2), span);
    EXPECT_FALSE(DLIsSoundPreviewing(level)) << "nothing should be previewed while nothing plays";
    EXPECT_TRUE(std::isnan(NoteEffectValue(0, level)));
    PlaybackActive = true;
    PaletteHoverRow(150, Target(level, 2), span);
    EXPECT_TRUE(DLIsSoundPreviewing(level)) << "hovering while audio plays should preview";
    EXPECT_FLOAT_EQ(NoteEffectValue(0, level), PalettePreview.value) << "the preview should sound on the selection";
    PaletteHoverEnd();
    EXPECT_FALSE(DLIsSoundPreviewing(kPaletteKeyNone));
    EXPECT_TRUE(std::isnan(NoteEffectValue(0, level))) << "leaving the row should remove the preview";
}

// The preview has already put a value on the note, so the click must not act as a second click and
// remove it. It also arms the row, unlike a plain click on selected notes.
TEST_F(PaletteClicks, AClickDuringAPreviewKeepsItsValueAndArms) {
    Select({0});
    PlaybackActive = true;
    const PaletteRowSpan span{0, 200, level, UINT64_MAX, false};
    PaletteHoverRow(170, Target(level, 2), span);
    ASSERT_TRUE(DLIsSoundPreviewing(level));
    // Copied before the click, because the click ends the preview this value belongs to.
    const float previewed = PalettePreview.value;
    PalettePanelClick(170, 0, true, false, Target(level, 2), kPaletteHitNone);
    EXPECT_FALSE(DLIsSoundPreviewing(kPaletteKeyNone)) << "the click should end the preview";
    EXPECT_FLOAT_EQ(NoteEffectValue(0, level), previewed) << "the click should keep the previewed value";
    EXPECT_EQ(PaletteArmed.key, level) << "the click should arm the previewed row";
    PaletteHoverEnd();
    EXPECT_FLOAT_EQ(NoteEffectValue(0, level), previewed) << "leaving the row should keep a committed value";
}

}  // namespace
