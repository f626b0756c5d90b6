// Drags of the editing view driven step by step over the undo store's small song with bar lines every
// 2 s (4/4, beats every 0.5 s, snap distance 0.1 s at the starting zoom of 128 points a second): when
// a note move engages and what it stores, grid snapping, the stop before 0 s, whole-semitone pitch moves
// and the range limit, percussion notes, edge stretches, the step throttle on a fake processor clock,
// the playback range's handles and the ruler zoom, and how a release, Escape or an announced end ends
// each drag.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/document_changes.h"
#include "document/tracks/track_extent.h"
#include "scripting/events/editor_key_offer.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor_song_fixture.h"
#include "render/playback_render_state.h"
#include "held_modifiers.h"
#include "audio_io/playback/fep_time_range.h"

namespace {

using NoteDrag = EditorSong;

// MoveBy offsets count from the press, not from the previous step, so the four steps here are 12,
// 13 and twice 70 points from one place. The shift is worked out for the hovered note 0 alone and
// then given to the whole selection, which keeps the notes' distances from each other.
TEST_F(NoteDrag, AMoveEngagesAtThirteenPointsAndSnapsTheHoveredNotesStart) {
    MakeNotes({{0.92f, 0.25f, false}, {2.3f, 0.25f, false}});
    Select({0, 1});
    Press(kDragMoveNotes, 0, 1.0f);
    MoveBy(12, 0);
    EXPECT_STARTS((std::vector<float>{0.92f, 2.3f}), "12 points sideways must not move the notes");
    EXPECT_EQ(History().count, 0) << "a move that has not engaged stored an undo step";
    // 13 points are 13 / 128 = 0.102 s, which puts the hovered start at 1.022 s, inside the 0.1 s
    // snap distance of the beat at 1 s. The shift becomes 0.08 s, so the other note goes from 2.3
    // s to 2.38 s and lands on no beat itself.
    MoveBy(13, 0);
    EXPECT_STARTS((std::vector<float>{1.0f, 2.38f}), "13 points snap the hovered note onto the beat at 1 s");
    EXPECT_GT(History().count, 0) << "an engaged move must store its undo step";
    // 70 points are 0.547 s, giving 1.467 s, which snaps to 1.5 s. The shift is now 0.58 s from
    // the place of the press and is not added to the 0.08 s of the step before.
    MoveBy(70, 0);
    EXPECT_STARTS((std::vector<float>{1.5f, 2.88f}), "every note shifts by the hovered note's snapped shift");
    EXPECT_NEAR(NoteSelectionSet->start, 1.5f, 1e-3f) << "the selection's time range moves with the notes";
    // The first direction to engage holds for the rest of the drag: 40 points of height are well
    // over the 13 that engage a move, yet the pitch must stay at 220 Hz.
    MoveBy(70, -40);
    EXPECT_STARTS((std::vector<float>{1.5f, 2.88f}), "a time move never turns into a pitch move");
    EXPECT_FLOAT_EQ(BodyPitch(0), 220.0f);
    EndDragAction();
    EXPECT_EQ(DragAction, 0u);
    UndoCommand(0);
    EXPECT_STARTS((std::vector<float>{0.92f, 2.3f}), "one undo takes the whole drag back");
}

// The loop plays 0 s to 4 s, which covers the note both before and after the move, so audio
// already rendered for it is out of date as soon as the move engages.
TEST_F(NoteDrag, AMovedNoteIsRenderedAnewByAPlayingLoop) {
    MakeNotes({{0.92f, 0.25f, false}});
    Select({0});
    SetCurrentFepTimeRange(0.0f, 4.0f, false);
    PlaybackLoop = PlaybackLoopState{1, DLCurrentTrack, 0.0f, 4.0f, 0};
    Press(kDragMoveNotes, 0, 1.0f);
    MoveBy(13, 0);
    EXPECT_EQ(PlaybackLoop.rerender, 1) << "the loop would go on playing the note where it was";
    EndDragAction();
    // The loop state and the time range are globals that outlive this test. A loop left marked as
    // playing, or a range left set, would reach the tests that run after it.
    PlaybackLoop = PlaybackLoopState{};
    SetCurrentFepTimeRange(-1.0f, -1.0f, false);
}

TEST_F(NoteDrag, AMoveThatNeverEngagedStoresNothingButEnds) {
    MakeNotes({{1.0f, 0.25f, false}});
    Select({0});
    Press(kDragMoveNotes, 0, 1.1f);
    // 5 points sideways and 3 up or down are both under the 13 that engage a move, so the drag is
    // still undecided between time and pitch when it ends.
    MoveBy(5, 3);
    EndDragAction();
    EXPECT_EQ(DragAction, 0u) << "the end of an unengaged move must reset the drag action";
    EXPECT_FALSE(CanUndo()) << "an unengaged move stored an undo step";
    EXPECT_STARTS((std::vector<float>{1.0f}), "an unengaged move moved the note");
}

// A Sound Palette click that takes an effect away announces the end of the editor's drag: the drag
// ends as a release would end it, and with no drag in progress the announcement changes nothing.
TEST_F(NoteDrag, AnAnnouncedDragEndEndsTheDragInProgress) {
    MakeNotes({{0.92f, 0.25f, false}});
    Select({0});
    Press(kDragMoveNotes, 0, 1.0f);
    MoveBy(13, 0);
    // This guards the checks below: without a running drag, the announced end would find an action
    // of 0 and the test would pass without proving anything.
    ASSERT_EQ(DragAction, kDragMoveNotes) << "the move did not start";
    AnnounceDocumentChange({DocumentChange::EditorDragEnd});
    EXPECT_EQ(DragAction, 0u) << "the announced end left the drag running";
    EXPECT_STARTS((std::vector<float>{1.0f}), "the ended drag did not keep its move");
    // The second announcement finds no drag. It must neither take back the 0.08 s shift nor apply
    // it again.
    AnnounceDocumentChange({DocumentChange::EditorDragEnd});
    EXPECT_EQ(DragAction, 0u);
    EXPECT_STARTS((std::vector<float>{1.0f}), "an end without a drag changed the notes");
}

TEST_F(NoteDrag, DraggingLeftPastZeroStopsAtTheLastValidPlace) {
    MakeNotes({{0.3f, 0.25f, false}, {1.0f, 0.25f, false}});
    Select({0, 1});
    HeldModifiers option(false, false, true);  // Option frees the move from the grid
    // The pressed note is the later one, while the stop at 0 s comes from note 0, so the limit has
    // to look at the whole selection and not only at the hovered note.
    Press(kDragMoveNotes, 1, 1.1f);
    MoveBy(-20, 0);
    EXPECT_STARTS((std::vector<float>{0.3f - 20.0f / 128.0f, 1.0f - 20.0f / 128.0f}), "a free move left");
    // 60 points are 0.469 s. Note 1 could go to 0.531 s, but note 0 would land at -0.169 s, so the
    // step is refused for both. The notes stay where the 20-point step put them, 0.156 s left of
    // their start, and are not pushed up against 0 s.
    MoveBy(-60, 0);
    EXPECT_STARTS((std::vector<float>{0.3f - 20.0f / 128.0f, 1.0f - 20.0f / 128.0f}),
                  "a step that would put a note before 0 s keeps the last valid place for every note");
    EndDragAction();
}

TEST_F(NoteDrag, PitchMovesGoBySemitonesKeepTheRangeAndLeavePercussionAlone) {
    MakeNotes({{1.0f, 0.25f, false}, {1.5f, 0.25f, true}});
    Select({0, 1});
    Press(kDragMoveNotes, 0, 1.1f, 220.0f);
    // The row is taken for 3.1 semitones, a little past a whole step, so the result of exactly 3
    // shows the rounding. Rows grow downward, which makes the offset negative.
    const int32_t up = YAt(220.0f * std::pow(2.0f, 3.1f / 12.0f)) - pressY;
    // The move engages only from 13 points on. If the axis were so flat that 3.1 semitones took
    // less, the checks below would fail for a reason that has nothing to do with pitch.
    ASSERT_LE(up, -13);
    MoveBy(0, up);
    EXPECT_NEAR(BodyPitch(0), 220.0f * std::pow(2.0f, 3.0f / 12.0f), 0.01f) << "the pitch should move by 3 semitones";
    // 220 Hz is pitch number 57, with 69 at 440 Hz, so 3 semitones up give 60 and about 261.6 Hz.
    // The number and the body's frames are stored apart and have to change together.
    EXPECT_NEAR(NoteAt(0).part.pitch, 60.0f, 0.01f) << "the note's pitch number follows its body";
    EXPECT_FLOAT_EQ(BodyPitch(1), 220.0f) << "a percussion note changed pitch";
    EXPECT_STARTS((std::vector<float>{1.0f, 1.5f}), "a pitch move moved notes in time");
    MoveBy(0, -pressY);  // the top of the view: 40 semitones up would pass the top of the axis
    EXPECT_NEAR(BodyPitch(0), 220.0f * std::pow(2.0f, 3.0f / 12.0f), 0.01f)
        << "a move outside the axis' whole range must keep the last good pitch";
    // This is the counterpart of the time move's check: 200 points would be 1.56 s, but a drag
    // that engaged as a pitch move leaves the starts alone.
    MoveBy(200, up);
    EXPECT_STARTS((std::vector<float>{1.0f, 1.5f}), "a pitch move never turns into a time move");
    EndDragAction();
    UndoCommand(0);
    EXPECT_FLOAT_EQ(BodyPitch(0), 220.0f) << "undo must bring the pitch back";
}

TEST_F(NoteDrag, AFreePitchMoveGlidesFromTheNeighbourItWasJoinedTo) {
    // Note 0 ends at 1.5 s, exactly where note 1 starts, so those two are joined. Note 1 ends at
    // 2.0 s and note 2 starts only at 2.5 s, so there is no join on that side.
    MakeNotes({{1.0f, 0.5f, false}, {1.5f, 0.5f, false}, {2.5f, 0.5f, false}});
    Select({1});
    HeldModifiers option(false, false, true);  // Option frees the pitch from the semitones
    Press(kDragMoveNotes, 1, 1.7f, 220.0f);
    MoveBy(0, YAt(220.0f * std::pow(2.0f, 1.0f / 12.0f)) - pressY);
    const float* pitch = NoteAt(1).part.body->pitch;
    // Frame 25 of 50 is the middle of the note, away from both ends, and so serves as the plain
    // moved pitch that the other frames are compared with. The move aims one semitone up, at about
    // 233 Hz.
    const float moved = pitch[25];
    ASSERT_GT(moved, 225.0f) << "the free pitch move did not happen";
    EXPECT_GT(pitch[0], 220.0f) << "the glide starts above the joined neighbour's pitch";
    EXPECT_LT(pitch[0], pitch[5]) << "the glide rises toward the moved pitch";
    EXPECT_LT(pitch[5], pitch[9]);
    // Frames are 0.01 s apart, so the 0.1 s glide takes frames 0 to 9 and frame 10 is the first at
    // the full moved pitch.
    EXPECT_FLOAT_EQ(pitch[10], moved) << "beyond the 0.1 s glide the note keeps its moved pitch";
    EXPECT_FLOAT_EQ(pitch[49], moved) << "the end has no joined neighbour and must not glide";
    EXPECT_FLOAT_EQ(BodyPitch(0), 220.0f) << "the neighbour itself must not change";
    EndDragAction();
}

TEST_F(NoteDrag, PercussionNotesMoveInTime) {
    MakeNotes({{1.0f, 0.25f, false}, {1.25f, 0.25f, true}});
    Select({0, 1});
    // The percussion note is the hovered one here, so its start decides the snapping. 64 points
    // take it to 1.75 s, a quarter second from the nearest beats and beyond the 0.1 s snap
    // distance, so the plain 0.5 s shift stands even without Option.
    Press(kDragMoveNotes, 1, 1.3f);
    MoveBy(64, 0);
    EXPECT_STARTS((std::vector<float>{1.5f, 1.75f}), "a time move takes percussion notes along");
    EndDragAction();
}

TEST_F(NoteDrag, EdgeDragsStretchAboutTheOtherEndAndIgnoreTinyRatios) {
    MakeNotes({{1.0f, 0.25f, false}, {1.5f, 0.25f, false}});
    // The pointer is fetched before the drag and read after the stretch, so the checks on frame 3
    // rely on the stretch working in this body and not putting another in its place.
    DLNoteData* body = NoteAt(1).part.body;
    body->pitch[3] = 0.0f;  // an unpitched frame after a frame of level 500
    body->harmonics[0]->amplitude[2] = 500;
    Select({0, 1});
    // Option keeps the dragged end off the grid. With snapping, the later place at 1.0156 s would
    // be within 0.1 s of the beat at 1 s, and the ratio under test would be another one.
    HeldModifiers option(false, false, true);
    Press(kDragNoteEnd, 1, 1.75f);
    MoveBy(32, 0);  // the end from 1.75 s to 2.0 s: ratio 4/3 about the start at 1.0 s
    EXPECT_NEAR(NoteAt(0).end, 1.0f + 0.25f * 4.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(NoteAt(1).start, 1.0f + 0.5f * 4.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(NoteAt(1).placementEnd, 2.0f, 2e-3f) << "the placement follows the stretched body";
    EXPECT_NEAR(NoteAt(1).part.body->timeStep, 0.01f * 4.0f / 3.0f, 1e-5f) << "the body's frames did not stretch";
    EXPECT_NEAR(NoteSelectionSet->end, 2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(body->pitch[3], 220.0f) << "an end stretch fills unpitched frames with the note's frequency";
    EXPECT_EQ(body->harmonics[0]->amplitude[3], 500) << "and gives them the level of the frame before";
    // The ratio is taken from the length at the press, 1.0 s to 1.75 s: 0.0156 / 0.75 is about 2
    // %. The notes keep the 4/3 stretch of the step before and do not return to their first
    // lengths.
    MoveBy(-94, 0);  // the end at 1.0156 s: under 5 % of the length
    EXPECT_NEAR(NoteAt(1).start, 1.0f + 0.5f * 4.0f / 3.0f, 1e-3f) << "a stretch below 5 % must be ignored";
    EndDragAction();
    EXPECT_TRUE(CanUndo()) << "an edge drag stores its undo step at the press";
}

TEST_F(NoteDrag, AStretchedEdgeSharedWithTheHoveredNeighbourMovesTheNeighboursEdgeAndStopsInsideIt) {
    MakeNotes({{1.0f, 0.5f, false}, {1.5f, 0.5f, false}});
    Select({1});
    HeldModifiers option(false, false, true);
    // The pair names the note that shares the dragged edge, normally found by the hover. It is set
    // by hand before the press, and put back at the end because both are globals.
    HoverNeighbour = 1;
    HoverNeighbourNote = 0;
    Press(kDragNoteStart, 1, 1.5f);
    MoveBy(-32, 0);  // the start from 1.5 s to 1.25 s
    EXPECT_NEAR(NoteAt(1).start, 1.25f, 1e-3f);
    EXPECT_NEAR(NoteAt(0).end, 1.25f, 1e-3f) << "the neighbour's end did not follow the shared edge";
    // 90 points are 0.703 s, so the pointer stands at 0.797 s, left of the neighbour's start at
    // 1.0 s.
    MoveBy(-90, 0);  // past the neighbour's own start
    const float frame = static_cast<float>(DLTrackRecord(-1)->timeStep > 0.0 ? DLTrackRecord(-1)->timeStep : 0.01);
    // The edge stops one and a half frames after the neighbour's start, at 1.015 s with frames of
    // 0.01 s, so the neighbour keeps a positive length. Both notes must use the same limit, or a
    // gap or overlap would open at the shared edge.
    EXPECT_NEAR(NoteAt(1).start, 1.0f + 1.5f * frame, 1e-3f) << "the edge ran over the neighbour";
    EXPECT_NEAR(NoteAt(0).end, NoteAt(1).start, 1e-4f);
    EndDragAction();
    HoverNeighbour = 0;
    HoverNeighbourNote = -1;
}

TEST_F(NoteDrag, ABarLineMovesButKeepsItsDistanceFromThePreviousOne) {
    MakeNotes({{1.0f, 0.25f, false}});
    const float* lines = DLTracks[song].tables->barLineTimes;
    HoverBarLine = 1;  // the bar line at 4 s
    DragBarLineTime = 4.0f;
    // The press state is filled in by hand because this drag starts on a bar line and the
    // fixture's Press takes a note. The anchor must equal the press point, or the first step would
    // carry an offset of its own.
    pressX = XAt(4.0f);
    pressY = 300;
    DragAnchorX = pressX;
    DragAnchorY = pressY;
    DragAction = kDragBarLine;
    MoveBy(64, 0);
    EXPECT_NEAR(lines[1], 4.5f, 1e-4f) << "the bar line should follow the pointer";
    // 300 points left of 4 s would be 1.656 s, before the previous line at 2 s. The line stops at
    // 2.0 + 0.3001 s, which keeps the table of times in rising order.
    MoveBy(-300, 0);
    EXPECT_NEAR(lines[1], 2.3001f, 1e-4f) << "a bar line stays 0.3001 s after the previous one";
    EXPECT_FLOAT_EQ(lines[0], 2.0f) << "the previous bar line moved";
    EndDragAction();
    HoverBarLine = -1;
}

TEST_F(NoteDrag, StepsWithinFiveClockTicksAreDropped) {
    MakeNotes({{1.0f, 0.25f, false}});
    Select({0});
    // With the clock standing still, the test alone decides how many ticks pass between two steps.
    SetProcessorClockSource(editor_song::StoppedClock);
    HeldModifiers option(false, false, true);
    Press(kDragMoveNotes, 0, 1.1f);
    MoveBy(32, 0);
    EXPECT_STARTS((std::vector<float>{1.25f}), "the first step runs");
    MoveBy(64, 0);
    EXPECT_STARTS((std::vector<float>{1.25f}), "a step on the same clock tick must be dropped");
    editor_song::fakeTicks += 5;
    // The same offset is sent again. Since offsets count from the press, the dropped step loses
    // nothing: 64 points still make 0.5 s, and the note goes to 1.5 s.
    MoveBy(64, 0);
    EXPECT_STARTS((std::vector<float>{1.5f}), "a step five ticks later runs");
    EndDragAction();
}

TEST_F(NoteDrag, RangeHandlesSwapWhenTheyCrossAndShortRangesAreCleared) {
    MakeNotes({{1.0f, 0.25f, false}});
    SetCurrentFepTimeRange(2.0f, 4.0f, false);
    // The range at the press is kept apart from the current one, since the drag overwrites the
    // current range at every step. A cancelled drag is put back from this copy.
    CurrentFepTimeRange(&DragPressRange[0], &DragPressRange[1]);
    pressX = XAt(4.0f);
    pressY = 300;
    DragAnchorX = pressX;
    DragAnchorY = pressY;
    DragAction = kDragRangeEnd;
    // 384 points are 3 s, so the end handle goes from 4 s to 1 s while the start stands at 2 s.
    // The two change roles: the pointer now holds the start at 1 s, and the old start becomes the
    // end at 2 s.
    MoveBy(-384, 0);  // the end handle to 1 s, past the start
    EXPECT_EQ(DragAction, kDragRangeStart) << "an end handle past the start becomes a start drag";
    float start = 0.0f;
    float end = 0.0f;
    CurrentFepTimeRange(&start, &end);
    EXPECT_NEAR(start, 1.0f, 1e-3f);
    EXPECT_NEAR(end, 2.0f, 1e-3f);
    DragCancelled = true;
    EndDragAction();
    CurrentFepTimeRange(&start, &end);
    EXPECT_FLOAT_EQ(start, 2.0f) << "a cancelled range drag restores the range of the press";
    EXPECT_FLOAT_EQ(end, 4.0f);

    // The flag is cleared by hand so that the next end takes the path of an ordinary release. If
    // it stayed set, the press range would come back and the short range would never be judged.
    DragCancelled = false;
    SetCurrentFepTimeRange(2.0f, 2.0005f, false);
    DragAction = kDragRangeStart;
    EndDragAction();
    CurrentFepTimeRange(&start, &end);
    EXPECT_FLOAT_EQ(end, -1.0f) << "a range under 1 ms is cleared at the end of its drag";
}

TEST_F(NoteDrag, DraggingDownOnTheRulerZooms) {
    MakeNotes({{1.0f, 0.25f, false}});
    // 64 points double the zoom from 4 to 8. With 20 times that distance, doubling every 64 points
    // or adding 4 for each would both pass 48, so the second case shows the upper limit.
    for (const auto& [down, zoom] : std::vector<std::pair<int32_t, float>>{{64, 8.0f}, {64 * 20, 48.0f}}) {
        // Each round starts again from zoom 4, matching the zoom in the record below, and not from
        // where the round before ended.
        ViewZoomX = 4.0f;
        pressX = 300;
        pressY = 30;
        DragZoomRecord = DragZoomStart{pressX, pressY, 0.0f, 4.0f, 60.0f, 0};
        DragAction = kDragTimeZoom;
        MoveBy(0, down);
        EXPECT_FLOAT_EQ(ViewZoomX, zoom) << down << " points down";
        EndDragAction();
    }
}

TEST_F(NoteDrag, DraggingOnThePitchAxisZoomsSidewaysAndScrollsUpAndDown) {
    MakeNotes({{1.0f, 0.25f, false}});
    // The view first shows the whole pitch range, which counts as zoom 1. The check divides the
    // whole range by the visible one, so 1.5 means that two thirds of it are still in view.
    ViewPitchRange[0] = FullPitchRange[0];
    ViewPitchRange[1] = FullPitchRange[1];
    const float whole = FullPitchRange[1] - FullPitchRange[0];
    pressX = 20;
    pressY = 300;
    DragZoomRecord = DragZoomStart{pressX, pressY, 0.0f, 4.0f, 60.0f, 0};
    DragAction = kDragPitchZoom;
    MoveBy(32, 0);  // 32 points right: two steps in
    EXPECT_NEAR(whole / (ViewPitchRange[1] - ViewPitchRange[0]), 1.5f, 1e-3f) << "the zoom should grow by two quarters";
    const float low = ViewPitchRange[0];
    // The sideways offset stays at 32 points, so the zoom asked for is unchanged and a lower
    // bottom edge can come only from the upward movement.
    MoveBy(32, -20);  // 20 points up: the visible range moves down
    EXPECT_LT(ViewPitchRange[0], low) << "dragging up on the pitch axis should scroll toward lower pitches";
    EndDragAction();
    ViewPitchRange[0] = FullPitchRange[0];
    ViewPitchRange[1] = FullPitchRange[1];
}

TEST_F(NoteDrag, EscapeUndoesOnlyTheStepItsOwnDragStored) {
    MakeNotes({{1.0f, 0.25f, false}, {3.0f, 0.25f, false}});
    // This puts a step below the drag's own one in the undo store. If Escape undid too much, note
    // 1 would fall back from 3.5 s to 3.0 s.
    MoveNote(1, 0.5f);  // an earlier, unrelated edit with its own undo step
    Select({0});
    Press(kDragMoveNotes, 0, 1.1f);
    MoveBy(64, 0);
    EXPECT_STARTS((std::vector<float>{1.5f, 3.5f}), "the move");
    EXPECT_EQ(EditorOnKey(27, 1), 1u);
    EXPECT_EQ(DragAction, 0u) << "Escape must end the drag";
    // The mouse button is still down when Escape ends the drag, so its release is yet to come and
    // must not be taken as the end of another drag.
    EXPECT_EQ(IgnoreMouseUp, 1) << "the release after Escape must only end the tracking";
    EXPECT_STARTS((std::vector<float>{1.0f, 3.5f}), "Escape in a note drag undoes the drag's own step only");

    IgnoreMouseUp = 0;
    SetCurrentFepTimeRange(2.0f, 4.0f, false);
    CurrentFepTimeRange(&DragPressRange[0], &DragPressRange[1]);
    pressX = XAt(4.0f);
    DragAnchorX = pressX;
    DragAction = kDragRangeEnd;
    // The end handle goes to 4.5 s. A range drag stores no undo step, and the step on top of the
    // store is still the earlier MoveNote, so an undo here would move note 1.
    MoveBy(64, 0);
    EXPECT_EQ(EditorOnKey(27, 1), 1u);
    EXPECT_STARTS((std::vector<float>{1.0f, 3.5f}), "Escape in a range drag must undo nothing");
    float start = 0.0f;
    float end = 0.0f;
    CurrentFepTimeRange(&start, &end);
    EXPECT_FLOAT_EQ(end, 4.0f) << "Escape puts the range of the press back";
}

}  // namespace

TEST_F(NoteDrag, DraggingTheTimeThumbScrollsTheViewAlongTheTrack) {
    // The note at 60 s makes the track far longer than the view, so there is room to scroll by a
    // quarter of it.
    MakeNotes({{1.0f, 0.25f, false}, {60.0f, 0.25f, false}});
    TimeScrollBarRect = Rect32{680, kLeft, 696, kLeft + 404};  // 400 points stand for the whole track
    ViewScrollX = 0.0f;
    TimeThumbDragOrigin = 0;
    pressX = kLeft + 10;
    pressY = 688;
    DragOriginX = pressX;
    DragAction = kDragTimeThumb;
    MoveBy(100, 0);  // a quarter of the bar
    // The scroll position is in points: zoom times 32 gives points a second, 128 at zoom 4, and
    // times the track's duration gives the whole track's width. 100 of the bar's 400 points stand
    // for a quarter of that.
    const float quarter = ViewZoomX * 32.0f * static_cast<float>(DLTrackDuration(-1)) / 4.0f;
    EXPECT_NEAR(ViewScrollX, quarter, 1.0f) << "the view did not follow the thumb a quarter of the way along";
    EndDragAction();
    EXPECT_EQ(DragAction, kDragNone);
}
