// Turning chains of linked groups in the slice store into notes of the current track: separate link
// ids, unlinked groups, gaps, joining onto a continued note, percussion chains, and the helpers of the
// live-recording road (loop time, checkpoint).
#include <gtest/gtest.h>

#include <cstring>

#include "audio_io/live_input_state.h"
#include "document/notes/note_data.h"
#include "document/notes/note_visibility.h"
#include "document/notes/notes_from_slices.h"
#include "document/notes/slice_store.h"
#include "split_fixture.h"

namespace {

// A hundredth of the 0.01 s frame, so a note edge that is off by one slice fails.
constexpr float kSliceNoteTol = 1e-4f;

// The tests fill the global slice store with linked groups, set the frame window it covers, run
// the builder and inspect the notes it puts on the track. Slice 0 stands for the window's first
// frame, so the same slices give later notes when the window starts later.
class NotesFromSlices : public SplitFixture {
protected:
    void SetUp() override {
        SplitFixture::SetUp();
        // Every group is written straight into this store, so a failed allocation has to stop the
        // test before its body runs.
        ASSERT_EQ(AnalysisSliceStoreAlloc(), 1u) << "the slice store could not be made";
        FeppingInProgress = true;
    }
    void TearDown() override {
        AnalysisSliceStoreFree();
        // The live input and loop values are put back here and not at the end of the test that
        // sets them, so a failed assertion there cannot leak them into later tests.
        LiveInputActive = false;
        LiveInputDevice = -1;
        CaptureLoopStart = CaptureLoopEnd = -1.0f;
        SplitFixture::TearDown();
    }

    // A harmonic group of fundamental f0 whose harmonic k sits at f0 (k + 1) with the given amplitude.
    static DLSliceGroup* AddGroup(uint32_t slice, uint32_t linkId, float f0, float amplitude,
                                  bool percussion = false) {
        DLSlice& target = DLSliceStore[slice];
        // Takes the slice's next free slot and raises its count; the caller must not ask for more
        // groups than a slice has room for.
        DLSliceGroup& group = target.groups[target.groupCount++];
        // Slots are reused once a count is set back to 0, so old values and flags have to be wiped
        // first.
        std::memset(&group, 0, sizeof(group));
        group.fundamental = f0;
        group.flags = percussion ? kSliceGroupPercussion : 0;
        group.harmonicCount = kSliceHarmonics;
        group.kind = percussion ? 16 : 1;
        group.linkId = linkId;
        group.analysisValue = 40 + linkId;
        for (uint32_t k = 0; k < kSliceHarmonics; ++k) {
            group.harmonics[k].values[0] = DLHarmonicValue{f0 * (k + 1), 0, amplitude, 0, 0};
            group.harmonics[k].valueCount = 1;
            // Pitched harmonics are numbered from 1, while all harmonics of a percussion group
            // carry 0.
            group.harmonics[k].harmonicNumber = percussion ? 0 : static_cast<uint8_t>(k + 1);
        }
        return &group;
    }

    static void Window(int32_t first, int32_t end) {
        SliceStoreFirstFrame = first;
        SliceStoreEndFrame = end;
    }
};

TEST_F(NotesFromSlices, EachLinkIdBecomesOneNoteAndUnlinkedGroupsNone) {
    FixtureTrack table;
    const int32_t track = AddTrack(table, true);
    Window(0, 20);
    for (uint32_t s = 0; s < 10; ++s) {
        AddGroup(s, kSliceLinkNone, 150.0f, 900.0f);
        AddGroup(s, 1, 200.0f, 1000.0f);
        AddGroup(s, 2, 300.0f, 2000.0f);
    }
    DLBuildNotesFromSlices(true, SliceNotesMode{});
    // Ten slices hold three groups each, but only link ids 1 and 2 form chains; the 150 Hz groups
    // have no link and must leave nothing behind.
    ASSERT_EQ(NoteCount(track), 2u) << "two link ids should give two notes and the unlinked groups none";
    for (uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const DLNote& note = NoteAt(track, i);
        const DLNoteData* body = note.part.body;
        ASSERT_NE(body, nullptr) << "a built note has no body";
        // The window is 20 frames wide but only slices 0 to 9 hold groups, so the length follows
        // the chain: 10 frames, or 0.1 s.
        EXPECT_EQ(NoteDataFrameCount(body), 10) << "the body should hold one frame per slice";
        EXPECT_EQ(body->harmonicCount, 48) << "a pitched body should have 48 harmonics";
        EXPECT_EQ(body->layerCounts[0], 3) << "a pitched body should have 3 layers per harmonic";
        EXPECT_NE(body->flags & kNoteDataNewFromAnalysis, 0) << "a new note lacks the new-from-analysis mark";
        EXPECT_NEAR(note.start, 0.0f, kSliceNoteTol) << "the note does not start at the window's first frame";
        EXPECT_NEAR(note.end, 0.1f, kSliceNoteTol) << "the note does not end after its last slice";
        EXPECT_NEAR(body->pitch[4], i == 0 ? 200.0f : 300.0f, 1e-3f) << "the fundamental was not copied";
        EXPECT_EQ(NoteDataHarmonicAmplitude(body, 1, 4, 0), i == 0 ? 1000.0f : 2000.0f) << "amplitudes were not copied";
    }
    EXPECT_TRUE(SliceNotesNew) << "the new-notes flag was not raised";
    EXPECT_GE(SliceNotesPeakPitched, 48000.0f) << "the pitched peak level was not raised";
}

TEST_F(NotesFromSlices, AGapFrameRepeatsThePreviousFrame) {
    DLSliceGroup* a = AddGroup(0, 3, 200.0f, 1000.0f);
    DLSliceGroup* b = AddGroup(1, 3, 210.0f, 1500.0f);
    DLSliceGroup* c = AddGroup(3, 3, 220.0f, 500.0f);
    // The chain is indexed by frame, and a null entry marks a frame in which the group was not
    // found.
    DLSliceGroup* chain[4] = {a, b, nullptr, c};
    DLNoteData* body = NoteDataFromSliceChain(chain, 4, 0, 0.01f, 0);
    ASSERT_NE(body, nullptr) << "the chain gave no body";
    EXPECT_FLOAT_EQ(body->pitch[2], 210.0f) << "the gap frame does not repeat the fundamental before it";
    EXPECT_EQ(NoteDataHarmonicAmplitude(body, 2, 2, 0), 1500.0f) << "the gap frame does not repeat the samples";
    // Index 2 is the third harmonic, so repeating frame 1 gives 3 x 210 = 630 Hz.
    EXPECT_FLOAT_EQ(body->harmonics[2]->frequency[2], 630.0f) << "the gap frame does not repeat the frequency";
    EXPECT_FLOAT_EQ(body->pitch[3], 220.0f) << "the frame after the gap lost its own fundamental";
    // The test owns the returned body. Its contents are released first, and then the structure
    // itself.
    DLNoteDataDestroy(body);
    delete body;
}

TEST_F(NotesFromSlices, AChainAtTheWindowStartExtendsTheNoteItContinues) {
    const int32_t track = AddFilledTrack({{0.0f, 0.1f}}, 3, 200.0f);
    // The shared link id ties the note to the chain, and the note also ends at 0.1 s, exactly
    // where the window starts at frame 10.
    NoteAt(track, 0).part.body->linkId = 7;
    Window(10, 20);
    for (uint32_t s = 0; s < 10; ++s) AddGroup(s, 7, 201.0f, 1000.0f);
    DLBuildNotesFromSlices(true, SliceNotesMode{});
    ASSERT_EQ(NoteCount(track), 1u) << "the continuing chain became a new note instead of extending";
    EXPECT_NEAR(NoteAt(track, 0).end, 0.2f, kSliceNoteTol) << "the continued note did not grow to the chain's end";
    // The note's 10 frames and the chain's 10 make 20 in a single body.
    EXPECT_EQ(NoteDataFrameCount(NoteAt(track, 0).part.body), 20) << "the joined body has the wrong length";

    // Joining not allowed: the same chain becomes a note of its own.
    {
        MutexGuard store(&SliceStoreMutex);
        // The first build leaves its groups marked as taken. Clearing the mark, with the store's
        // mutex held, offers the same chain to the second build.
        SliceGroupsClearFlags(kSliceGroupTaken, 0, 0);
    }
    DLBuildNotesFromSlices(false, SliceNotesMode{});
    EXPECT_EQ(NoteCount(track), 2u) << "without joining the chain should become a new note";
}

TEST_F(NotesFromSlices, APercussionChainGetsOnePitchFrameAndItsKindsLayer) {
    // The kind's layer: kick, percussion, a band's noise on layer 0, and the unpitched kinds on
    // Percussion only in the drums mode (0), on their own types in the others.
    struct Row {
        uint8_t kind;
        uint32_t mode;
        uint16_t layer;
    };
    // Kind 127 shows the effect of the mode: it goes to layer 33 in mode 0 and to layer 20 in mode
    // 65285. Kind 200 stays on layer 0 in both.
    const Row kRows[] = {
        {16, 0, 31}, {18, 65285, 33}, {200, 65285, 0}, {200, 0, 0},
        {127, 0, 33}, {127, 65285, 20}, {128, 65280, 19}, {126, 65286, 0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(testing::Message() << "kind " << int(row.kind) << " in mode " << row.mode);
        FixtureTrack table;
        const int32_t track = AddTrack(table, true);
        Window(0, 20);
        // The store outlives each row, so the groups of the row before are dropped across the
        // whole window.
        for (uint32_t s = 0; s < 20; ++s) DLSliceStore[s].groupCount = 0;
        // The chain fills slices 2 to 7 with fundamentals from 82 to 87. The first one gives the
        // expected pitch of 82 and the start of 0.02 s. The kind is replaced through the returned
        // pointer, since the helper sets 16.
        for (uint32_t s = 2; s < 8; ++s) AddGroup(s, 9, 80.0f + s, 3000.0f, true)->kind = row.kind;
        DLBuildNotesFromSlices(true, SliceNotesMode{row.mode, 0});
        ASSERT_EQ(NoteCount(track), 1u) << "the percussion chain gave no note";
        const DLNote& note = NoteAt(track, 0);
        const DLNoteData* body = note.part.body;
        EXPECT_TRUE(NoteDataIsPercussion(body)) << "the body is not percussion";
        EXPECT_EQ(NoteDataPitchFrameCount(body), 1) << "a percussion body keeps one pitch frame";
        EXPECT_FLOAT_EQ(body->pitch[0], 82.0f) << "the percussion pitch is not its first group's";
        EXPECT_EQ(body->harmonics[0]->harmonicNumber, 0) << "percussion harmonics carry number 0";
        EXPECT_EQ(body->layerCounts[0], 1) << "a percussion body has one layer per harmonic";
        EXPECT_EQ(body->layerBlock[0].layerId, row.layer) << "the percussion note is not on its kind's layer";
        EXPECT_NEAR(note.start, 0.02f, kSliceNoteTol) << "the note does not start at its first slice";
    }
}

TEST_F(NotesFromSlices, LoopTimeAndCheckpoint) {
    EXPECT_DOUBLE_EQ(LiveNoteLoopTime(nullptr, 9.5), 9.5) << "outside live input the time must stay";
    LiveInputActive = true;
    LiveInputDevice = 0;
    CaptureLoopStart = 2.0f;
    CaptureLoopEnd = 6.0f;
    // The loop is 4 s long: 9.5 lies 7.5 s past its start, one full turn leaves 3.5, and 2 + 3.5 =
    // 5.5.
    EXPECT_NEAR(LiveNoteLoopTime(nullptr, 9.5), 5.5, 1e-9) << "9.5 s in a 2-6 s loop should fold to 5.5 s";
    EXPECT_NEAR(LiveNoteLoopTime(nullptr, 4.0), 4.0, 1e-9) << "a time inside the loop must stay";

    FixtureTrack table;
    const int32_t track = AddTrack(table, true);
    DLTracks[track].frameCount = 50;
    // The reset makes frame 50 the base for the counts below: 150 is 100 frames on and still
    // waits, while 251 is 201 frames on and passes the two-second mark.
    EXPECT_EQ(LiveNotesCheckpoint(false, true), 1u) << "a reset should answer 1";
    DLTracks[track].frameCount = 150;
    EXPECT_EQ(LiveNotesCheckpoint(false, false), 0u) << "one second of new frames should wait";
    DLTracks[track].frameCount = 251;
    EXPECT_EQ(LiveNotesCheckpoint(false, false), 1u) << "two seconds of new frames should run the passes";
    // No frame has been added since the last call, so only the force argument can make this one
    // answer 1.
    EXPECT_EQ(LiveNotesCheckpoint(true, false), 1u) << "force should run the passes at once";
    EXPECT_TRUE(IsDrumInstrumentType(42)) << "Hi-Hat is a drum type";
    EXPECT_FALSE(IsDrumInstrumentType(34)) << "34 is not a drum type";
}

}  // namespace
