// The editor's steps that lean on other subsystems, over the undo store's small song: semitone keys and
// pitch drags taken to the scale in force (Option frees a drag), a dragged bar line going where the
// onset seek takes it (Option frees it), the video window shown the caret and the rubber band's start, the
// MIDI-learn key, Escape disarming the Sound Palette first, the furniture hover cleared when the pointer
// leaves the view, and the menu bar's open or highlighted menus in the cursor and hover reset.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/midi_learn_state.h"
#include "document/feps/fep_view_hooks.h"
#include "document/tracks/track_table.h"
#include "scripting/events/editor_key_offer.h"
#include "gui/main_view_hover.h"
#include "gui/main_view_press.h"
#include "editor/mouse_cursor.h"
#include "editor/drag/rubber_band.h"
#include "editor/view/view_furniture_hover.h"
#include "editor_song_fixture.h"
#include "gui/menu_bar_model.h"
#include "gui/menu_bar_tracking.h"
#include "held_modifiers.h"
#include "document/timing/musical_scales.h"
#include "recognition/onset_curve.h"
#include "sounds/palette_selection.h"

namespace {

// Where the video window was last asked to show a frame; -1 none.
float seekedTo = -1.0f;

// Puts a recording function in place of the video seek, so that tests can read in seekedTo which
// time was asked for. It is the only hook replaced.
class SubsystemSteps : public EditorSong {
protected:
    void SetUp() override {
        EditorSong::SetUp();
        seekedTo = -1.0f;
        // The setter returns the hooks it replaces, so installing an empty set is the way to read
        // the current one. The copy is kept for TearDown, then goes back in with only seekVideo
        // changed.
        FepViewHooks hooks = SetFepViewHooks(FepViewHooks{});
        savedHooks = hooks;
        // The lambda captures nothing; it can write seekedTo because that is a variable of the
        // file.
        hooks.seekVideo = [](float seconds) { seekedTo = seconds; };
        SetFepViewHooks(hooks);
    }
    void TearDown() override {
        SetFepViewHooks(savedHooks);
        HoverBarLine = -1;
        // A test that runs the onset seek can leave its curve cached. It is freed before the song
        // goes, so the next test starts without one.
        FreeOnsetCurveCache();
        EditorSong::TearDown();
    }
    // C major in force from the start of the Fep, for every layer.
    void CMajorFromTheStart() {
        DLTrack& track = DLTracks[song];
        // Appends a segment by raising the count, so it has to be called after MakeNotes has set
        // up the song. The entry is cleared next, since the table may hold old values there.
        ScaleSegment& segment = DLTrackTablesOf(&track)->scaleSegments[track.scaleSegmentCount++];
        segment = {};
        segment.startBarLine = -1;
        segment.scale = kScaleMajor;
        segment.key = 0;
    }

    FepViewHooks savedHooks{};
};

TEST_F(SubsystemSteps, SemitoneKeysGoToTheNextNoteOfTheScaleInForce) {
    MakeNotes({{1.0f, 0.5f, false}});  // A (57), between G and B in C major
    CMajorFromTheStart();
    Select({0});
    struct Step {
        uint32_t code;
        // Measured from the note's first pitch, not from the step before.
        float semitonesFrom220;
        const char* what;
    };
    // The steps build on one another: from A at 0 the note goes to B at 2, C at 3, back to B at 2
    // and an octave up to 14. Changing or reordering one shifts what the later ones expect,
    // including the check without guides.
    const Step steps[] = {
        {399, 2.0f, "Up from A passes A# and lands on B"},
        {399, 3.0f, "Up from B lands on C"},
        {398, 2.0f, "Down from C lands on B"},
        {431, 14.0f, "Command + Up still moves a whole octave"},
    };
    for (const Step& s : steps) {
        EditorOnKey(s.code, 1);
        EXPECT_NEAR(BodyPitch(0), 220.0f * std::exp2(s.semitonesFrom220 / 12.0f), 0.02f) << s.what;
    }
    ShowSemitoneGuides = 0;
    // From 14 down to 13 is A#, which C major does not have, so landing there shows that the scale
    // was not applied.
    EditorOnKey(398, 1);
    EXPECT_NEAR(BodyPitch(0), 220.0f * std::exp2(13.0f / 12.0f), 0.02f) << "without the guides a step is a semitone";
}

TEST_F(SubsystemSteps, PitchDragsLandOnTheScaleUnlessOptionFreesThem) {
    MakeNotes({{1.0f, 0.25f, false}});
    CMajorFromTheStart();
    Select({0});
    Press(kDragMoveNotes, 0, 1.1f, 220.0f);
    // Turns a pointer offset in semitones into rows from the press point; upwards is negative.
    auto rowFor = [&](float semitones) { return YAt(220.0f * std::exp2(semitones / 12.0f)) - pressY; };
    // The pitch move engages only after enough travel, so the largest offset comes first. The
    // later ones, about one semitone, could be too short to start it.
    ASSERT_LE(rowFor(3.1f), -13) << "the first step must engage the pitch move";
    struct Step {
        float pointer;   // semitones above the press
        float expected;  // semitones the note moved
        const char* what;
    };
    // Each offset counts from the press and not from the previous step. The pointer at 1.1 is
    // nearest to A# and goes up to B at 2; at -0.9 it is nearest to G# and goes down to G at -2.
    const Step steps[] = {
        {3.1f, 3.0f, "three semitones up from A is C, in the scale"},
        {1.1f, 2.0f, "one semitone up would be A#; the note goes on to B"},
        {-0.9f, -2.0f, "one semitone down would be G#; the note goes on to G"},
    };
    for (const Step& s : steps) {
        MoveBy(0, rowFor(s.pointer));
        EXPECT_NEAR(BodyPitch(0), 220.0f * std::exp2(s.expected / 12.0f), 0.02f) << s.what;
    }
    {
        HeldModifiers option(false, false, true);
        // The pointer is on A#, which the scale took to 2 semitones a moment ago. A result between
        // 0.5 and 1.5 can therefore only be the free pitch.
        MoveBy(0, rowFor(1.0f));
        const float moved = 12.0f * std::log2(BodyPitch(0) / 220.0f);
        EXPECT_GT(moved, 0.5f) << "with Option the pitch follows the pointer freely";
        EXPECT_LT(moved, 1.5f) << "with Option the pitch follows the pointer freely";
    }
    EndDragAction();
}

TEST_F(SubsystemSteps, ADraggedBarLineGoesWhereTheOnsetSeekTakesItUnlessOptionIsHeld) {
    MakeNotes({{4.1f, 0.5f, false}});
    DLNoteData* body = NoteAt(0).part.body;
    const int32_t frames = body->endFrame - body->firstFrame;
    // Makes all harmonics equally strong over the whole note, which gives the onset seek a clear
    // onset near 4.1 s to find.
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        for (int32_t j = 0; j < frames; ++j) body->harmonics[k]->amplitude[j] = 30000;
    }
    float* lines = DLTracks[song].tables->barLineTimes;
    // The time a 6-pixel drag from 4 s gives without any seek; it has to match the MoveBy(6, 0)
    // below.
    const float free = 4.0f + 6.0f / kPointsPerSecond;
    float snapped = free;
    // The expected time comes from the seek function itself, so the test checks that the drag uses
    // it and not how well it finds onsets.
    SnapTimeToOnsetPeak(&snapped, 0.2f);
    // Were the two times closer, the check within 1e-4 below could no longer tell Option from no
    // Option.
    ASSERT_GT(std::fabs(snapped - free), 0.001f) << "the onset seek would leave the fixture's time as it is";
    // Sets up the drag state directly, without the press handler. The line goes back to 4 s first,
    // because the previous run has moved it.
    auto dragSecondLine = [&](uint8_t keepTempo) {
        lines[1] = 4.0f;
        HoverBarLine = 1;
        DragBarLineTime = 4.0f;
        KeepTempo = keepTempo;
        pressX = XAt(4.0f);
        pressY = 300;
        DragAnchorX = pressX;
        DragAnchorY = pressY;
        DragAction = kDragBarLine;
        MoveBy(6, 0);
    };
    for (bool option : {false, true}) {
        // Stays held through EndDragAction, so the end of the drag sees the same keys as the move.
        HeldModifiers keys(false, false, option);
        dragSecondLine(1);
        EXPECT_NEAR(lines[1], option ? free : snapped, 1e-4f) << (option ? "Option held" : "no Option");
        EndDragAction();
    }
    // Without the tempo kept the later bar lines are detected again; the dragged one and those before stay.
    dragSecondLine(0);
    EndDragAction();
    // Detection decides how many bars follow, so only the two lines that must survive are counted.
    EXPECT_GE(DLTracks[song].barCount, 2u);
    EXPECT_FLOAT_EQ(lines[0], 2.0f);
    EXPECT_NEAR(lines[1], snapped, 1e-4f);
    EXPECT_EQ(OnsetCurveCache.curve, nullptr) << "the drag's end frees the cached onset curve";
}

TEST_F(SubsystemSteps, TheVideoWindowShowsTheCaretAndTheRubberBandsStart) {
    MakeNotes({{1.0f, 0.5f, false}});
    // The press is at 3 s, well past the note's end at 1.5 s, so it lands on empty space. The
    // record takes y negated.
    const PressRecord press{XAt(3.0f), -YAt(220.0f), PressButtonDown, -1};
    EditorOnMouseDown(&press, kMainViewKind);
    ASSERT_EQ(NoteSelectionSet->start, NoteSelectionSet->end) << "a press on the empty note area puts the caret";
    EXPECT_FLOAT_EQ(seekedTo, NoteSelectionSet->start) << "the video window should show the caret's frame";

    // Forgets the caret's seek, so that the check below can only pass through a seek made by the
    // band.
    seekedTo = -1.0f;
    // The band runs from 2.2 to 3.6 s, clear of the note, and is started directly without a press
    // record.
    RubberBandBegin(XAt(2.2f), YAt(880.0f), false);
    SetMousePosition(Point{static_cast<int16_t>(YAt(440.0f)), static_cast<int16_t>(XAt(3.6f))});
    RubberBandMove();
    RubberBandEnd();
    ASSERT_EQ(NoteSelectionSet->count, 0u) << "the band over no note selects only time";
    EXPECT_FLOAT_EQ(seekedTo, NoteSelectionSet->start) << "the video window should show the band's start";
}

TEST_F(SubsystemSteps, TheMidiLearnKeySwitchesTheLearnModeAndAnswersZero) {
    MakeNotes({{1.0f, 0.5f, false}});
    ASSERT_EQ(MidiLearnMode, 0u);
    // The answer is 0 for switching on and for switching off, so it does not tell the mode;
    // MidiLearnMode does.
    EXPECT_EQ(EditorOnKey(13, 1), 0u);
    EXPECT_NE(MidiLearnMode, 0u) << "the key switches MIDI learn on";
    EXPECT_EQ(EditorOnKey(13, 1), 0u);
    EXPECT_EQ(MidiLearnMode, 0u) << "and off again";
}

TEST_F(SubsystemSteps, AnOpenOrHighlightedMenuKeepsTheArrowAndTheResetTellsWhichWasHighlighted) {
    MakeNotes({{1.0f, 0.5f, false}});
    const uint32_t savedCount = MenuBarCount;
    MenuBarCount = 3;
    for (uint32_t i = 0; i < 3; ++i) {
        // Closed is -1, so any other open time, such as the 5 used below, counts as an open menu.
        MenuBarMenus[i].openTime = -1;
        MenuBarMenus[i].hoverPart = 0;
    }
    // Gives the pointer something that asks for another cursor. An arrow in the checks below then
    // proves that the menu takes precedence over the bar line.
    HoverBarLine = 0;
    ASSERT_EQ(ChooseMouseCursor(), kCursorRowWestEast) << "a hovered bar line shows the west-east arrows";
    MenuBarMenus[2].hoverPart = 1;
    EXPECT_EQ(ChooseMouseCursor(), kCursorArrowChoice) << "a highlighted menu button keeps the arrow";
    int32_t menu = 0;
    ResetViewHoverState(&menu, false);
    EXPECT_EQ(menu, 2) << "the reset tells which closed menu was highlighted";
    EXPECT_EQ(MenuBarMenus[2].hoverPart, 0u) << "and takes the highlight away";
    // Hovered again after the reset, so that the arrow below is due to the open menu and not to a
    // cleared hover.
    HoverBarLine = 0;
    MenuBarMenus[1].openTime = 5;
    EXPECT_EQ(ChooseMouseCursor(), kCursorArrowChoice) << "an open drop-down keeps the arrow";
    MenuBarMenus[1].openTime = -1;
    PointerOverMenuBar = 1;
    EXPECT_EQ(ChooseMouseCursor(), kCursorArrowChoice) << "the pointer over the bar keeps the arrow";
    ResetViewHoverState(&menu, false);
    EXPECT_EQ(menu, -1) << "over the bar with nothing highlighted the reset answers -1";
    PointerOverMenuBar = 0;
    // The third answer: a menu's index if one was highlighted, -1 if the pointer is merely over
    // the bar, and -2 if neither holds.
    ResetViewHoverState(&menu, false);
    EXPECT_EQ(menu, -2);
    MenuBarCount = savedCount;
}

TEST_F(SubsystemSteps, EscapeDisarmsTheSoundPaletteBeforeItTouchesTheSelection) {
    MakeNotes({{1.0f, 0.5f, false}});
    NoteSelectionSet->start = 1.0f;
    NoteSelectionSet->end = 2.0f;
    // Any held item will do; with one armed, the first Escape is used up by the palette.
    PaletteArmed.key = 5;
    EditorOnKey(27, 1);
    EXPECT_FALSE(PaletteSelectionHoldsItem(PaletteArmed)) << "Escape should disarm the palette";
    EXPECT_FLOAT_EQ(NoteSelectionSet->end, 2.0f) << "the same Escape must leave the time selection alone";
    EditorOnKey(27, 1);
    // Collapses to a caret at 1 s, with the end brought back to the start.
    EXPECT_FLOAT_EQ(NoteSelectionSet->end, NoteSelectionSet->start) << "the next Escape collapses the selection";
}

TEST_F(SubsystemSteps, LeavingTheViewClearsTheFurnitureHover) {
    MakeNotes({{1.0f, 0.5f, false}});
    // Set by hand without a pointer move, so that only the exit handler can have cleared them.
    ViewHover.loopSection = 1;
    ViewHover.loopTo = 1;
    HoverBarLine = 2;
    EditorOnMouseExited();
    EXPECT_EQ(ViewHover.loopSection, 0) << "the loop section stays hovered after the pointer left";
    EXPECT_EQ(ViewHover.loopTo, 0);
    EXPECT_EQ(HoverBarLine, -1) << "the bar line stays hovered after the pointer left";
}

}  // namespace
