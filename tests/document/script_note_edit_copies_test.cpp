// Script edits of note bodies: the multi-edit of one note (resuming a paused one, what reads see), the
// pre-edit copies committed at the end of a script call, and the shape records that tidy a body
// without shrinking it below its recorded shape.
#include <gtest/gtest.h>

#include <cmath>

#include "document/analysis/frame_ranges.h"
#include "document/notes/note_body_tidy.h"
#include "document/notes/note_edit_copies.h"
#include "document/notes/note_shape_records.h"
#include "document/selection/script_note_edits.h"
#include "fep_owned_track_fixture.h"
#include "script_api/script_shape_recording.h"
#include "storage/fep_list.h"

namespace {

// Runs the edit-copy and shape-record functions against one track of two notes with bodies, owned
// by FepListEntries[0]. The tests share global state: NoteMultiEdit holds the open multi-edit,
// NoteEditCopies lists the pre-edit copies and NoteShapeRecords lists the recorded shapes. A
// multi-edit goes from begin, through an optional pause and resume, to end; a pre-edit copy is
// created and then committed; a shape record is made and then applied, but waits while a
// multi-edit of its body is open. Copies and records find their body by its id, so set-up must
// give the two bodies different ids.
class ScriptNoteEdits : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        FixtureTrack table;
        table.notes = {FixtureNote{0.0f, 0.1f}, FixtureNote{0.2f, 0.3f}};
        track = AddTrack(table, true);
        // The tests pass a literal 0 as the track and read FepListEntries[0], so the fixture's
        // track has to land at index 0.
        ASSERT_EQ(track, 0);
        ASSERT_TRUE(MakeFepList(track));
        for (uint32_t i = 0; i < 2; ++i) {
            FillTestSamples(NoteAt(track, i).part.body);
            NoteAt(track, i).part.body->id = NoteDataIdCounter++;  // bodies are told apart by id
        }
    }
    int32_t track = -1;
};

}  // namespace

TEST_F(ScriptNoteEdits, BeginTwiceOnAPausedMultiEditResumesWithoutNewCopies) {
    // Track -1 resolves to the fixture's track here: the working copy carries the id of that
    // track's note 0, and the later pause by explicit track index is accepted.
    ASSERT_EQ(NoteEditsBegin(0, -1), 1u) << "the multi-edit did not open";
    const DLNoteData* working = NoteMultiEdit.workingCopy;
    ASSERT_NE(working, nullptr);
    EXPECT_EQ(working->id, NoteAt(track, 0).part.body->id) << "the working copy does not stand for the body";
    // A new multi-edit starts with a marker that stands for no changed frame. The test later
    // stores 3, so a resume that set the state up afresh would show as the marker coming back.
    EXPECT_EQ(NoteMultiEdit.lowestChangedFrame, kMultiEditNoLowFrame);
    EXPECT_EQ(NoteMultiEdit.refreshPending, 1);

    EXPECT_EQ(NoteEditsPause(1, track), 0u) << "pausing through another note's body was accepted";
    ASSERT_EQ(NoteEditsPause(0, track), 1u);
    // Pausing sends reads back to the live body while the copies stay in place; during a running
    // multi-edit the same call returns the copy.
    EXPECT_EQ(NoteEditCopyIfShared(&NoteAt(track, 0)), NoteAt(track, 0).part.body)
        << "a paused multi-edit still hid the live body";
    NoteMultiEdit.lowestChangedFrame = 3;  // a change made before the pause must survive the resume

    EXPECT_EQ(NoteEditsBegin(0, -1), 1u);
    EXPECT_EQ(NoteMultiEdit.workingCopy, working) << "resuming took new copies";
    EXPECT_EQ(NoteMultiEdit.isPaused, 0) << "resuming left the multi-edit paused";
    EXPECT_EQ(NoteMultiEdit.lowestChangedFrame, 3u) << "resuming reset the multi-edit's state";
}

TEST_F(ScriptNoteEdits, ReadsSeeTheCopyUntilTheBodyIsForeign) {
    DLNote& note = NoteAt(track, 0);
    ASSERT_EQ(NoteEditsBegin(0, track), 1u);
    // Index 0 is layer 0, frame 0 of the first harmonic, the sample that TestAmplitude(0, 0, 0)
    // gives. Writing past the edit functions makes body and copy differ, so the read shows which
    // one it came from.
    note.part.body->harmonics[0]->amplitude[0] = 7;  // a live edit the copy must not show
    const DLNoteData* seen = NoteEditCopyIfShared(&note);
    ASSERT_NE(seen, note.part.body) << "reads of the edited note saw the live body";
    EXPECT_EQ(seen->harmonics[0]->amplitude[0], TestAmplitude(0, 0, 0)) << "the copy changed with the body";
    EXPECT_EQ(NoteEditCopyIfShared(&NoteAt(track, 1)), NoteAt(track, 1).part.body)
        << "another note's reads were sent to the copy";

    // Matching the id is not enough to hand out the copy. With frames gone from the body, a reader
    // that took its frame range from the body would index the wrong samples in the copy, so the
    // lookup compares ranges too.
    NoteDataDeleteFrames(note.part.body, 0, 2);  // same body id, another frame range
    EXPECT_EQ(NoteEditCopyIfShared(&note), note.part.body) << "a body with another frame range read the old copy";
}

TEST_F(ScriptNoteEdits, EndClosesOnlyItsOwnNoteAndMarksTheFep) {
    ASSERT_EQ(NoteEditsBegin(0, track), 1u);
    // Note 1 exists and has a body, so the refusal comes from the mismatch with the open note, and
    // the copies must survive it.
    EXPECT_EQ(NoteEditsEnd(1, track), 0u) << "ending through another note closed the multi-edit";
    EXPECT_NE(NoteMultiEdit.workingCopy, nullptr);
    EXPECT_EQ(NoteEditsEnd(0, track), 1u);
    EXPECT_EQ(NoteMultiEdit.workingCopy, nullptr) << "the copies outlived the multi-edit";
    EXPECT_NE(FepListEntries[0].flags & kFepScriptTouched, 0) << "the Fep was not marked changed by the script";
    // The pair -1, -1 names whichever multi-edit is open; the return value 0 tells the caller that
    // there was none to close.
    EXPECT_EQ(NoteEditsEnd(-1, -1), 0u) << "ending with nothing open reported a close";
}

TEST_F(ScriptNoteEdits, BeginRefusesWhatItCannotCopy) {
    struct Row {
        const char* name;
        int32_t note;
        int32_t track;
    };
    // The table holds one track with two notes, so track 5 and note 9 lie beyond it. The negative
    // row uses -3 because -1 has a meaning of its own in calls such as NoteEditsEnd(-1, -1).
    const Row rows[] = {{"track past the table", 0, 5}, {"note past the list", 9, 0}, {"negative note", -3, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NoteEditsBegin(row.note, row.track), 0u) << "a multi-edit opened on nothing";
        EXPECT_EQ(NoteMultiEdit.workingCopy, nullptr);
    }
}

TEST_F(ScriptNoteEdits, CommitRefreshesPitchAndConsumesTheCopy) {
    const uint32_t fepId = FepListEntries[0].fepId;
    DLNote& note = NoteAt(track, 0);
    NoteEditCopyCreate(fepId, &note);
    NoteEditCopyCreate(fepId, &note);  // a second setter on the same body keeps the first copy
    ASSERT_NE(NoteEditCopies, nullptr);
    EXPECT_EQ(NoteEditCopies->next, nullptr) << "one body got two pre-edit copies";
    EXPECT_EQ(NoteEditCopyExists(fepId, &note), 1u);
    EXPECT_EQ(NoteEditCopyExists(fepId, &NoteAt(track, 1)), 0u) << "a copy was found for an untouched note";

    // With one constant pitch in every frame, any averaging gives 440 Hz, and the expected note
    // number is 69 + 12 * log2(440 / 440) = 69.
    for (int32_t t = 0; t < NoteDataPitchFrameCount(note.part.body); ++t) note.part.body->pitch[t] = 440.0f;
    // The commit filters by Fep id, and the copy was filed under fepId, so an id one higher must
    // pass it by.
    NoteEditCopyCommit(fepId + 1, nullptr);  // another Fep's commit leaves this copy
    ASSERT_NE(NoteEditCopies, nullptr) << "another Fep's commit consumed the copy";
    NoteEditCopyCommit(fepId, nullptr);
    EXPECT_EQ(NoteEditCopies, nullptr) << "the commit left the copy behind";
    EXPECT_NEAR(note.part.frequency, 440.0f, 0.01f) << "the summary frequency was not refreshed";
    EXPECT_NEAR(note.part.pitch, 69.0f, 0.001f) << "the summary pitch was not refreshed";
}

TEST_F(ScriptNoteEdits, ShapeRecordOfTheOpenMultiEditOutlivesTheCall) {
    const uint32_t fepId = FepListEntries[0].fepId;
    DLNoteShapeRecord(fepId, &NoteAt(track, 0), kShapeFrameCount, false);
    // Recording the same body again merges into the existing record: the kinds are combined bit by
    // bit, and the true passed here sets bit 0 of mergeFlag, which the first call left to false.
    DLNoteShapeRecord(fepId, &NoteAt(track, 0), kShapeHarmonicCount, true);
    ASSERT_EQ(ShapeRecordCount(), 1u) << "one body got two shape records";
    EXPECT_EQ(NoteShapeRecords->kinds, kShapeFrameCount | kShapeHarmonicCount);
    EXPECT_EQ(NoteShapeRecords->frameCount, 10u);
    EXPECT_EQ(NoteShapeRecords->mergeFlag & 1, 1);

    ASSERT_EQ(NoteEditsBegin(0, track), 1u);
    // Even with every Fep id asked for, the record of the body under edit has to stay, since that
    // body's shape may still change. It is consumed by the same call once the multi-edit has
    // ended.
    NoteShapeRecordsApply(kEveryFepId, nullptr);
    EXPECT_EQ(ShapeRecordCount(), 1u) << "the record of the open multi-edit's body was consumed";
    NoteEditsEnd(-1, -1);
    NoteShapeRecordsApply(kEveryFepId, nullptr);
    EXPECT_EQ(ShapeRecordCount(), 0u) << "the record stayed after the multi-edit closed";
}

TEST_F(ScriptNoteEdits, ShapeRecordOfADeletedNoteIsDropped) {
    DLNoteShapeRecord(FepListEntries[0].fepId, &NoteAt(track, 1), kShapeLayerCounts, false);
    // Changing the id stands in for deleting the note: the record still holds the old id, which no
    // body answers to any more. Applying must drop such a record instead of keeping it for ever.
    NoteAt(track, 1).part.body->id = 999999;  // the recorded body is gone
    NoteShapeRecordsApply(kEveryFepId, nullptr);
    EXPECT_EQ(ShapeRecordCount(), 0u) << "a record of a vanished body was kept";
}

TEST_F(ScriptNoteEdits, TidyNeverShrinksBelowTheRecordedShape) {
    DLNote& note = NoteAt(track, 0);
    DLNoteData* body = note.part.body;  // 10 frames, harmonics of 1 layer each
    // Frames 5..9 silent: kind 4 may drop only down to the recorded 8 frames.
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        // These harmonics have one layer, so the frame number is the index into the amplitudes.
        for (int32_t t = 5; t < 10; ++t) body->harmonics[k]->amplitude[t] = 0;
    }
    NoteShapeRecord record{};
    record.frameCount = 8;
    record.harmonicCount = body->harmonicCount;
    record.layerCounts[0] = record.layerCounts[1] = record.layerCounts[2] = 1;
    const float end = note.end;
    // Five silent frames could go, leaving 5, but the recorded count of 8 stops the trim after
    // two: 10 - 2 = 8.
    ASSERT_EQ(NoteBodyTidy(body, kShapeFrameCount, false, &record, &note, track), 1u) << "nothing was trimmed";
    EXPECT_EQ(NoteDataFrameCount(body), 8) << "the silent frames were trimmed past the recorded count";
    // The note lasts 0.1 s over 10 frames, 0.01 s a frame, so losing two frames moves its end from
    // 0.1 to 0.08 s.
    EXPECT_NEAR(note.end, end - 0.1f * 2 / 10, 1e-6) << "the note's end did not follow its frames";
    EXPECT_NEAR(note.sourceEnd, end - 0.02f, 1e-6);
    EXPECT_NEAR(note.placementEnd, note.end, 1e-6) << "the time effects were not applied again";
    // Frames 5 to 7 are still silent, yet the floor is reached, so a repeated call must report 0
    // and leave the body alone.
    EXPECT_EQ(NoteBodyTidy(body, kShapeFrameCount, false, &record, &note, track), 0u)
        << "a body at its recorded shape was rebuilt again";
}

TEST_F(ScriptNoteEdits, TidyRemovesOnlySilentLayersAboveTheRecordedCount) {
    DLNote& note = NoteAt(track, 0);
    // Four frames; harmonic 0 has three layers and harmonic 1 has one.
    BodyPtr body = MakeBody(4, {3, 1});
    FillTestSamples(body.get());
    // Samples lie layer by layer, so layer 1 of a 4-frame body takes indices 4 to 7.
    for (int32_t t = 0; t < 4; ++t) body->harmonics[0]->amplitude[1 * 4 + t] = 0;  // layer 1 silent
    NoteShapeRecord record{};
    record.layerCounts[0] = 1;
    record.layerCounts[1] = 1;
    record.harmonicCount = 1;
    ASSERT_EQ(NoteBodyTidy(body.get(), kShapeLayerCounts | kShapeHarmonicCount, false, &record, &note, track), 1u);
    // Layers 1 and 2 both lie above the recorded count of 1, but layer 2 still sounds, so 3 layers
    // become 2 and not 1.
    EXPECT_EQ(body->layerCounts[0], 2) << "the silent layer above the recorded count was kept";
    // The recorded harmonic count of 1 would allow dropping harmonic 1; its one remaining layer
    // keeps it.
    EXPECT_EQ(body->harmonicCount, 2) << "a harmonic that still has layers was dropped";
    // Old layer 2 now sits at layer 1. Amplitude, phase and frequency have to move together, or
    // the layer would mix samples of two different layers.
    EXPECT_EQ(AmplitudeOf(body.get(), 0, 1, 2), TestAmplitude(0, 2, 2)) << "the later layer did not move down";
    EXPECT_EQ(PhaseOf(body.get(), 0, 1, 2), TestPhase(0, 2, 2));
    EXPECT_EQ(FrequencyOf(body.get(), 0, 1, 2), TestFrequency(0, 2, 2));
    EXPECT_EQ(AmplitudeOf(body.get(), 0, 0, 3), TestAmplitude(0, 0, 3)) << "a kept layer changed";
}
