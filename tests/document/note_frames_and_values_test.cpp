// Reading a note: time to frame, the note's time step and stretch, its frame range on the track's grid,
// its rounded pitch and volume, pan sides and pans from channel levels, amplitude expansion, and what
// DLNoteInit leaves alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "document/notes/note_value.h"
#include "document/notes/note_access.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "document/tracks/level_pitch_conversions.h"
#include "track_fixture.h"

// Builds small track tables and loose note records, calls the reading functions on them and
// compares the results with values worked out by hand. The tests on this fixture need a track,
// since frames and stretch depend on a time step that comes from the track or from the note's
// body. The later tests work on single DLNote records or plain numbers and need no table. Two of
// them follow the ownership of notation lists: made on request, duplicated for a copy, and freed
// once for each note.
class NoteFrames : public TrackTableFixture {};

// Half a millisecond is added before the division and the result is cut, not rounded. At a step of
// 0.01, 0.0994 becomes 0.0999 and gives 9, while 0.0996 becomes 0.1001 and gives 10. The negative
// row becomes -0.0989, or -9.89 frames, and ends at -9, where rounding down would give -10.
TEST_F(NoteFrames, TimeToFrameTruncatesAfterAHalfMillisecond) {
    ASSERT_EQ(AddTrack(FixtureTrack{.timeStep = 0.01}), 0);
    ASSERT_EQ(AddTrack(FixtureTrack{.timeStep = 0.0}), 1);
    struct Row { const char* name; int32_t track; double seconds; int32_t frame; };
    const Row kRows[] = {
        {"0.0994 s is frame 9", 0, 0.0994, 9},
        {"0.0996 s reaches frame 10", 0, 0.0996, 10},
        {"current track", -1, 0.5, 50},
        {"step 0 gives 0", 1, 5.0, 0},
        {"missing track gives 0", 2, 5.0, 0},
        {"negative times truncate toward zero", 0, -0.0994, -9},
        {"huge times stay inside the frame type", 0, 1e12, INT32_MAX},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DLTimeToFrame(row.track, row.seconds), row.frame) << "wrong frame";
    }
}

// The ratio is the placed length over the unstretched length. Differences under 0.0001 are
// flattened to exactly 1, and a missing time step or a source length of 0 also gives 1 instead of
// a division by 0.
TEST_F(NoteFrames, StretchRatioIsExactlyOneNearOne) {
    ASSERT_EQ(AddTrack(FixtureTrack{.notes = {{.start = 0.5f, .end = 1.5f, .frames = 100},
                                              {.start = 0.0f, .end = 1.0f, .hasBody = false}}}),
              0);
    ASSERT_EQ(AddTrack(FixtureTrack{.timeStep = 0.0}), 1);
    DLNote& body = NoteAt(0, 0);
    DLNote& bare = NoteAt(0, 1);
    struct Row { const char* name; DLNote* note; float placementLength; float sourceLength; int32_t track; float ratio; };
    const Row kRows[] = {
        {"1.00009 counts as 1", &body, 1.00009f, 1.0f, 0, 1.0f},
        {"0.99991 counts as 1", &body, 0.99991f, 1.0f, 0, 1.0f},
        {"half again", &body, 1.5f, 1.0f, 0, 1.5f},
        {"no time step", &body, 1.5f, 1.0f, 1, 1.0f},
        {"without a body: against the source", &bare, 2.0f, 1.0f, 0, 2.0f},
        {"without a body and no source length", &bare, 2.0f, 0.0f, 0, 1.0f},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        row.note->placementEnd = row.note->placementStart + row.placementLength;
        row.note->sourceEnd = row.note->sourceStart + row.sourceLength;
        const float ratio = DLNoteStretchRatio(row.note, row.track);
        // The tolerance of the other branch would let 1.0000005 pass, so rows that expect 1 are
        // compared exactly.
        if (row.ratio == 1.0f) {
            EXPECT_EQ(ratio, 1.0f) << "a ratio within 0.0001 of 1 must be exactly 1";
        } else {
            EXPECT_NEAR(ratio, row.ratio, 1e-6) << "wrong stretch ratio";
        }
    }
    // The last row for this note left it placed over 1.5 s against a source of 1 s, so the 1
    // expected here comes from the empty frame range and not from equal lengths.
    body.part.body->endFrame = body.part.body->firstFrame;
    EXPECT_EQ(DLNoteStretchRatio(&body, 0), 1.0f) << "a body without frames must not stretch";
}

// The first frame is the placement start on the track's grid, and the end is that plus the body's
// frame count, times the stretch if asked: 0.5 s gives 50, then 50 + 100 = 150, or 50 + 150 = 200
// at 1.5. A start of -0.2 s is held at 0 and the range keeps its full 100 frames.
TEST_F(NoteFrames, FrameRangeStartsAtThePlacementFrame) {
    ASSERT_EQ(AddTrack(FixtureTrack{.notes = {{.start = 0.5f, .end = 1.5f, .frames = 100},
                                              {.start = -0.2f, .end = 0.8f, .frames = 100},
                                              {.hasBody = false}}}),
              0);
    struct Row { const char* name; uint32_t note; uint32_t part; bool stretch; float length; int32_t first; int32_t end; };
    const Row kRows[] = {
        {"plain", 0, 0, false, 1.0f, 50, 150},
        {"stretched by 1.5", 0, 0, true, 1.5f, 50, 200},
        {"stretch asked, none present", 0, 0, true, 1.0f, 50, 150},
        {"before the track start", 1, 0, false, 1.0f, 0, 100},
        {"no body", 2, 0, false, 1.0f, 0, 0},
        {"no second part", 0, 1, false, 1.0f, 0, 0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        DLNote& note = NoteAt(0, row.note);
        // Set for each row, as rows share note 0 and a length of 1.5 would otherwise carry over
        // into the rows after it.
        note.placementEnd = note.placementStart + row.length;
        // Neither output starts at 0, so the rows expecting 0 to 0 show that the function writes
        // both even when there is no body or part.
        int32_t first = -1;
        int32_t end = -1;
        NoteFrameRange(&note, row.part, &first, &end, row.stretch, 0);
        EXPECT_EQ(first, row.first) << "wrong first frame";
        EXPECT_EQ(end, row.end) << "wrong end frame";
        NoteFrameRangeCurrent(&note, row.part, &first, &end, row.stretch, -1);
        EXPECT_EQ(end, row.end) << "the current-track form differs";
    }
    // The last row put note 0 back to a length of 1 s, so no stretch enters here: 60 - 50 = 10.
    EXPECT_EQ(NoteFrameAtTrackFrame(&NoteAt(0, 0), 60), 10) << "track frame 60 is note frame 10 of a note at 0.5 s";
    EXPECT_FLOAT_EQ(DLNoteTimeStep(&NoteAt(0, 2), 0), 0.01f) << "a note without body takes the track's step";
    // The body's step is made to differ from the track's 0.01, so that the result shows which of
    // the two was used.
    NoteAt(0, 0).part.body->timeStep = 0.02f;
    EXPECT_FLOAT_EQ(DLNoteTimeStep(&NoteAt(0, 0), 0), 0.02f) << "a body's own step comes first";
}

TEST_F(NoteFrames, PitchAndVolumeOfNotesWithAndWithoutParts) {
    ASSERT_EQ(AddTrack(FixtureTrack{.notes = {{.hasBody = false}, {.hasBody = false}}}), 0);
    NoteAt(0, 0).part.pitch = 60.6f;
    NoteAt(0, 0).part.volume = 1234;
    // The part count decides, not the part's content: the pitch of 70 and volume of 99 written
    // next are leftovers that the readers must ignore.
    NoteAt(0, 1).partCount = 0;
    NoteAt(0, 1).part.pitch = 70.0f;
    NoteAt(0, 1).part.volume = 99;
    EXPECT_EQ(NoteRoundedPitch(0, 0), 61);
    EXPECT_EQ(NoteRoundedPitchCurrent(0), 61);
    EXPECT_EQ(NoteStoredVolume(0, 0), 1234u);
    EXPECT_EQ(NoteRoundedPitch(0, 1), 0) << "a note without a part has pitch 0";
    EXPECT_EQ(NoteStoredVolumeCurrent(1), 0u) << "a note without a part has volume 0";
    EXPECT_EQ(NoteRoundedPitch(0, 2), 0) << "a missing note has pitch 0";
    uint8_t low = 0;
    uint8_t high = 0;
    // 255 to 0 is the starting point for a running minimum and maximum, so a note without a part
    // adds nothing when ranges are merged.
    NotePitchRange(&NoteAt(0, 1), &low, &high);
    EXPECT_EQ(low, 255);
    EXPECT_EQ(high, 0) << "a note without a part must give the empty range 255..0";
    NotePitchRange(&NoteAt(0, 0), &low, &high);
    EXPECT_EQ(low, 61);
    EXPECT_EQ(high, 61);
    int32_t index = 0;
    int32_t part = 0;
    NotePartLocate(0, &NoteAt(0, 0).part, &index, &part);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(part, 0);
    NotePartLocate(0, &NoteAt(0, 1).part, &index, &part);
    EXPECT_EQ(index, -1) << "a note without a part has no part record to find";
}

// The body is measured first and the part's summary is written from the result: 440 Hz gives the
// frequency, and MIDI number 69 follows from it. The second note has no body and shows the
// fallback of each reader.
TEST_F(NoteFrames, SummaryComesFromTheBody) {
    ASSERT_EQ(AddTrack(FixtureTrack{.notes = {{.frames = 20, .fundamental = 440.0f}, {.hasBody = false}}}), 0);
    DLNote& note = NoteAt(0, 0);
    // The volume is measured from the samples, so the body needs some before the summary is
    // refreshed.
    FillTestSamples(note.part.body);
    NoteRefreshPartSummary(&note, 0, 0);
    EXPECT_NEAR(note.part.frequency, 440.0f, 0.5f) << "the summary frequency is not the body's fundamental";
    EXPECT_NEAR(note.part.pitch, 69.0f, 0.01f) << "the summary pitch is not the frequency's MIDI number";
    EXPECT_GT(note.part.volume, 0u) << "a body with samples summarised as silent";
    EXPECT_EQ(NoteVolumeAtFrame(&NoteAt(0, 1), -1, -1, nullptr), 255.0f) << "no body must read as 255";
    NoteAt(0, 1).part.frequency = 123.0f;
    EXPECT_EQ(NoteFormantAtFrame(&NoteAt(0, 1), -1, -1, false, 0), 123.0f) << "no body must give the stored frequency";
    EXPECT_EQ(NotePanOverFrames(&NoteAt(0, 1), -1, -1), 0);
}

TEST(NoteRecordInit, ResetsWhatItOwnsAndLeavesTimesAndUndoState) {
    DLNote note;
    // Filling the record with 0x5A makes untouched fields recognisable: one byte reads 0x5A and a
    // 32-bit field 0x5A5A5A5A. As a float the pattern is an ordinary finite number, so the start
    // time can be compared with ==, which a NaN pattern would not allow.
    std::memset(static_cast<void*>(&note), 0x5A, sizeof(note));
    const float time = note.start;
    DLNoteInit(&note, 0);
    EXPECT_EQ(note.notationLink, 100.0f);
    EXPECT_EQ(note.flags, 0u);
    EXPECT_EQ(note.groupNode, nullptr);
    EXPECT_EQ(note.notationA, nullptr);
    EXPECT_EQ(note.notationCountB, 0u);
    EXPECT_EQ(note.levels[2], 0);
    EXPECT_EQ(note.start, time) << "times must be left for the caller";
    EXPECT_EQ(note.undoKey, 0x5A5A5A5Au) << "the undo key must be left alone";
    EXPECT_EQ(note.levelFlags, 0x5A) << "the level flags must be left alone";
    EXPECT_EQ(note.partCount, 0x5A) << "part count 0 must leave the part alone";
    EXPECT_EQ(note.part.volume, 0x5A5A5A5Au);
    // With a part count of 1 the same call also resets the part, which the first call left filled
    // with the pattern.
    DLNoteInit(&note, 1);
    EXPECT_EQ(note.partCount, 1);
    EXPECT_EQ(note.part.body, nullptr);
    EXPECT_EQ(note.part.volume, 0u);
}

TEST(NoteRecordNotation, ListsAreMadeOnFirstUseAndDuplicatedForCopies) {
    DLNote note{};
    DLNoteInit(&note, 1);
    EXPECT_EQ(note.notationA, nullptr) << "a new note already holds notation storage";
    NoteValue* a = DLNoteNotationList(&note, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(DLNoteNotationList(&note, 0), a) << "a second request made a second list";
    // A high index is used so that a copy of just the first few entries would be noticed.
    a[63].bar = 7;
    EXPECT_EQ(DLNoteNotationList(&note, 2), nullptr);
    // Both records now point at the same list. Until the duplicate call gives the copy its own,
    // freeing both notes would free one list twice.
    DLNote copy = note;
    ASSERT_EQ(DLNoteDuplicateNotation(&copy), 1);
    EXPECT_NE(copy.notationA, note.notationA) << "the copy still shares the original's list";
    EXPECT_EQ(copy.notationA[63].bar, 7u) << "the copy lost an entry";
    // A list that was not requested on the source stays null in the copy, so duplicating does not
    // create storage.
    EXPECT_EQ(copy.notationB, nullptr);
    DLNoteFreeNotation(&copy);
    DLNoteFreeNotation(&note);
    EXPECT_EQ(note.notationA, nullptr);
}

// An element's byte block and sub-records live in its list's storage: a duplicated note and a list
// copied to another note get their own copies, which outlive the original's lists.
TEST(NoteRecordNotation, BlocksAndSubRecordsFollowCopiesIntoStorageOfTheirOwn) {
    const uint8_t block[4] = {1, 2, 3, 4};
    const NotationSubRecord record = {{9, 8, 7, 6, 5, 4, 3}};
    DLNote note{};
    DLNoteInit(&note, 1);
    ASSERT_EQ(DLNoteSetNotationExtras(&note, 0, 5, block, 4, &record, 1), 1);
    // List 1 ends at entry 15, so 16 is the first index refused; a refusal returns 0.
    EXPECT_EQ(DLNoteSetNotationExtras(&note, 1, 16, block, 4, nullptr, 0), 0) << "an entry past list 1 was taken";
    EXPECT_EQ(DLNoteSetNotationExtras(&note, 0, 0, nullptr, 4, nullptr, 0), 0) << "a block without bytes was taken";
    note.notationA[5].bar = 3;
    note.notationA[6] = note.notationA[5];  // a move inside the list keeps pointing into its storage

    DLNote copy = note;
    ASSERT_EQ(DLNoteDuplicateNotation(&copy), 1);
    DLNote member{};
    DLNoteInit(&member, 1);
    // The member gets an entry of its own first, so that the list copy has something to replace;
    // the last check in the loop below expects entry 0 to be gone.
    ASSERT_EQ(DLNoteSetNotationExtras(&member, 0, 0, block, 2, nullptr, 0), 1);
    ASSERT_EQ(DLNoteCopyNotationList(&member, &note, 0), 1);
    EXPECT_EQ(DLNoteCopyNotationList(&member, &note, 1), 0) << "a list the source does not have was copied";
    // Freed before the checks on purpose: a copy whose blocks still pointed into this storage
    // would be reading released memory from here on.
    DLNoteFreeNotation(&note);

    for (DLNote* other : {&copy, &member}) {
        ASSERT_NE(other->notationA, nullptr);
        // Entry 6 was assigned from entry 5, so both point at one block and one sub-record, and
        // each must be redirected to the new storage.
        for (uint32_t k : {5u, 6u}) {
            const NoteValue& entry = other->notationA[k];
            EXPECT_EQ(entry.bar, 3u);
            ASSERT_EQ(entry.blockLength, 4u);
            EXPECT_EQ(std::memcmp(entry.block, block, 4), 0) << "entry " << k << " lost its block with the original";
            ASSERT_EQ(entry.subRecordCount, 1u);
            EXPECT_EQ(entry.subRecords[0].values[6], 3);
        }
        EXPECT_EQ(other->notationA[0].block, nullptr) << "the copied list kept an entry of its own";
    }
    DLNoteFreeNotation(&copy);
    DLNoteFreeNotation(&member);
}

TEST(NotePans, SidesAndChannelLevels) {
    // The channel slot count is a global that both pan functions read. It is saved here and put
    // back at the end, which is reached even after a failed EXPECT.
    const uint32_t saved = AnalysisChannelSlots;
    AnalysisChannelSlots = 3;
    struct SideRow { int32_t pan; int32_t side; };
    // The limits belong to the centre: -18432 and 18432 still give 0, and one step further gives 1
    // for left or 2 for right.
    const SideRow kSides[] = {{-18433, 1}, {-18432, 0}, {0, 0}, {18432, 0}, {18433, 2}};
    for (const SideRow& row : kSides) {
        SCOPED_TRACE(row.pan);
        EXPECT_EQ(DLPanSide(row.pan), row.side) << "wrong side";
    }
    struct LevelRow { const char* name; float left; float right; int32_t pan; };
    const LevelRow kLevels[] = {
        {"silent", 0.0f, 0.0f, 0},   {"right only", 0.0f, 1.0f, 32767}, {"left only", 1.0f, 0.0f, -32767},
        {"centre", 1.0f, 1.0f, 0},   {"a quarter right", 3.0f, 1.0f, -16384},
    };
    for (const LevelRow& row : kLevels) {
        SCOPED_TRACE(row.name);
        // The pan comes from entries 1 and 2; entry 0 stays at 1 in every row, even the silent
        // one. Levels of 3 and 1 give (1 - 3) / 4 = -0.5, half of full scale, where 16383.5 ends
        // up as 16384.
        const float levels[3] = {1.0f, row.left, row.right};
        EXPECT_EQ(DLPanFromChannelLevels(levels), row.pan) << "wrong pan";
    }
    AnalysisChannelSlots = 1;
    // With three slots these levels would give 32767 and the pan of -30000 would be side 1, so the
    // zeros below come from the slot count alone.
    const float right[3] = {1.0f, 0.0f, 1.0f};
    EXPECT_EQ(DLPanFromChannelLevels(right), 0) << "mono input must have no pan";
    EXPECT_EQ(DLPanSide(-30000), 0) << "mono input must have no side";
    AnalysisChannelSlots = saved;
}

TEST(AmplitudeExpansion, InvertsCompression) {
    EXPECT_EQ(DLExpandAmplitude(0.0f), 0.0f);
    EXPECT_EQ(DLExpandAmplitude(-3.0f), 0.0f);
    EXPECT_NEAR(DLExpandAmplitude(32767.0f), 32767.0f, 1e-2);
    // The curve is a power of the share of full scale: half of 32767 gives 0.5 ^ 1.661, about
    // 0.3162, so the result is near 10362.
    const double expected = 32767.0 * std::pow(0.5, 1.6609640475208238);
    EXPECT_NEAR(DLExpandAmplitude(16383.5f), expected, 1e-3) << "wrong expansion curve";
    for (float a : {1.0f, 100.0f, 5000.0f, 30000.0f}) {
        SCOPED_TRACE(a);
        // The tolerance grows with the amplitude, 0.0001 at 1 and 3 at 30000, because float error
        // is relative to the value.
        EXPECT_NEAR(DLExpandAmplitude(DLCompressAmplitude(a)), a, a * 1e-4) << "expansion does not undo compression";
    }
}
