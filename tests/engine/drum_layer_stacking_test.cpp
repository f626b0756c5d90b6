// The drum-layer note pass: a note group on a drum layer becomes one note stacking its members' layers
// at the octave of its loudest partial; the pass runs once until its bit is cleared; a member that
// starts before the master moves the stack's start; a member whose frames reach past the group's span
// is cut off at the end of the rows. Tracks are built by hand with one-harmonic percussion bodies whose
// rows carry a recognisable level per member.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "engine/segmentation/drum_layer_pass.h"
#include "platform/app_folder_tree.h"
#include "platform/folders.h"
#include "document/tracks/layer_flags_by_id.h"
#include "document/tracks/layer_record.h"

namespace {

// Rebuilding a drum-layer track has to fold a note group into one stacked note, and these tests
// check the result. MakeTrack fills a track's first list with notes that have one-harmonic bodies,
// AddGroup links some of them into a group, and DLTrackRebuildSampledNotes runs the pass. The
// outcome is read back through Notes and Level, where row 0 is the master's and row 1 the other
// member's. Tracks and the frequency range are global, so the fixture clears the tracks before and
// after a test and puts the range back.
constexpr double kStep = 0.015625;  // one frame, exact in binary
// Written both into the track's layer and into the first layer block of a body, so the notes refer
// to a layer the track has.
constexpr uint16_t kDrumLayer = 40;

// One percussive note: its span in frames, its body's frame count, level and partial frequency.
struct DrumNote {
    int32_t startFrame;
    // First frame after the note: a note from 0 to 8 covers the frames 0 to 7.
    int32_t endFrame;
    // Separate from the span, so a body can hold more frames than the note's times cover.
    int32_t bodyFrames;
    uint16_t level;
    float partial;
};

class DrumLayerPass : public ::testing::Test {
protected:
    void SetUp() override {
        InitFolderGlobals();
        CreateAppFolders(0);
        NoteSetsInit();
        DLRemoveAllTracks(1, 0);
        DLCurrentTrack = -1;
        savedRange[0] = FullFreqRange[0];
        savedRange[1] = FullFreqRange[1];
        // A fixed range keeps the expected octaves from depending on other settings; its two ends
        // decide the outer rows of the octave test.
        FullFreqRange[0] = 20.0f;
        FullFreqRange[1] = 8000.0f;
    }
    void TearDown() override {
        DLRemoveAllTracks(1, 0);
        DLCurrentTrack = -1;
        FullFreqRange[0] = savedRange[0];
        FullFreqRange[1] = savedRange[1];
    }

    // A track on one drum-class layer holding the notes, made current.
    static int32_t MakeTrack(const std::vector<DrumNote>& notes, uint32_t layerFlags = kLayerClassDrum) {
        const int32_t index = DLAddTrack(DLNumTracks, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles,
                                         kAddTrackInPlace, kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays);
        // ASSERT macros need a function returning void, so the failure is recorded with EXPECT and
        // a negative index is handed back before it can reach DLTracks.
        EXPECT_GE(index, 0) << "a test track could not be added";
        if (index < 0) return index;
        DLTrack& track = DLTracks[index];
        track.timeStep = kStep;
        DLTrackTables* tables = DLTrackTablesOf(&track);
        EXPECT_NE(tables, nullptr) << "the test track's tables could not be made";
        DLLayer& layer = tables->layers[track.layerCount++];
        layer.id = kDrumLayer;
        layer.flags = layerFlags;
        // Makes room for the notes in list 0; the loop below raises the count itself as it fills
        // the slots.
        EXPECT_EQ(DLAddNotes(static_cast<uint32_t>(index), 0, static_cast<uint32_t>(notes.size())), 1u)
            << "test notes could not be added";
        DLNoteList& list = track.noteLists[0];
        for (const DrumNote& row : notes) {
            DLNote& note = list.notes[list.count++];
            DLNoteInit(&note, 1);
            // Source, placement and sorted times all agree with the start. As kStep is 1/64, frame
            // 4 gives exactly 0.0625 and no rounding shifts a frame boundary.
            note.sourceStart = note.start = note.placementStart = note.sortedStart =
                static_cast<float>(row.startFrame * kStep);
            note.sourceEnd = note.end = note.placementEnd = note.sortedEnd = static_cast<float>(row.endFrame * kStep);
            note.part.body = PercussionBody(row.bodyFrames, row.level, row.partial);
        }
        DLCurrentTrack = index;
        return index;
    }

    // Gives the body the same level at every frame of its single row, so a test can tell by value
    // which member a stacked row came from.
    static DLNoteData* PercussionBody(int32_t frames, uint16_t level, float partial) {
        auto* body = new DLNoteData{};
        body->endFrame = frames;
        body->flags = kNoteDataPercussion;
        body->timeStep = static_cast<float>(kStep);
        body->originId = 0xFFFFFFFF;
        body->layerBlock[0].layerId = kDrumLayer;
        // The first harmonic gets one layer row; the remaining entries are zero-initialised and
        // ask for none.
        uint8_t counts[kMaxHarmonics] = {1};
        // No frame count is passed here, so endFrame must already be set on the body.
        EXPECT_EQ(NoteDataAllocate(body, kFramesOfBody, 1, counts), 1) << "a test body could not be made";
        body->harmonicCount = 1;
        for (int32_t t = 0; t < frames; ++t) body->harmonics[0]->amplitude[t] = level;
        // Without a pitch frame, index 0 would lie outside the arrays, so the partial is written
        // only when there is one.
        if (NoteDataPitchFrameCount(body) > 0) {
            body->harmonics[0]->frequency[0] = partial;
            body->pitch[0] = partial;
        }
        return body;
    }

    // Appends a group to the track's list. The order of members matters: the first is the master,
    // whose row comes first in the stack.
    static void AddGroup(int32_t track, uint32_t id, const std::vector<uint32_t>& members) {
        auto* node = new NoteGroupNode{};
        node->id = id;
        node->memberCount = static_cast<uint32_t>(members.size());
        // The extra element keeps the request above zero bytes even when there are no members.
        node->members = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * (members.size() + 1)));
        std::memcpy(node->members, members.data(), sizeof(uint32_t) * members.size());
        node->scriptEnd = 10.0f;
        // Following the links rather than the nodes lets one assignment serve both an empty list
        // and a longer one.
        NoteGroupNode** link = &DLTracks[track].groupHead;
        while (*link != nullptr) link = &(*link)->next;
        *link = node;
        // Membership is recorded on both sides, in the group and in the note, so the notes must
        // exist before the group is added.
        for (uint32_t member : members) DLTracks[track].noteLists[0].notes[member].groupId = id;
    }

    static const DLNoteList& Notes(int32_t track) { return DLTracks[track].noteLists[0]; }

    // Level of row `row` of harmonic 0 at frame t of the note's body.
    static uint16_t Level(const DLNote& note, uint32_t row, int32_t t) {
        // Rows lie one frame count apart: in a stack of 12 frames, row 1 at frame 4 is element 16.
        // Nothing is range-checked, so row and frame must lie within the body.
        const DLNoteData* body = note.part.body;
        return body->harmonics[0]->amplitude[static_cast<size_t>(row) * NoteDataFrameCount(body) + t];
    }

    float savedRange[2] = {0.0f, 0.0f};
};

TEST_F(DrumLayerPass, OneMemberGroupTakesTheOctaveOfItsLoudestPartial) {
    struct Row {
        float partial;
        float pitch;
    };
    // Read as MIDI note numbers, 100 Hz is about 43.3 and lies in the octave from 36. 30 Hz is
    // about 22.5, but its octave starts at 12, or 16.4 Hz, below the range's 20 Hz, so 24 is
    // expected. 5000 Hz is about 111.1, but the octave from 108 ends at 120, or 8372 Hz, above
    // 8000 Hz, so 96 is expected.
    const Row rows[] = {{100.0f, 36.0f}, {30.0f, 24.0f}, {5000.0f, 96.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.partial);
        DLRemoveAllTracks(1, 0);
        const int32_t t = MakeTrack({{0, 8, 8, 1000, row.partial}});
        AddGroup(t, 1, {0});
        DLTrackRebuildSampledNotes(t, 0, -1.0);
        ASSERT_EQ(Notes(t).count, 1u) << "a one-member group should leave its one note";
        const DLNote& note = Notes(t).notes[0];
        EXPECT_NEAR(note.part.pitch, row.pitch, 1e-3) << "the stacked note is not at the octave of its partial";
        EXPECT_EQ(note.groupId, 0u) << "the stacked note should belong to no group";
        EXPECT_EQ(DLTracks[t].groupHead, nullptr) << "the group should be deleted";
        EXPECT_EQ(Level(note, 0, 7), 1000) << "the note's own level should stay in its row";
    }
}

TEST_F(DrumLayerPass, RunsOnceUntilItsBitIsCleared) {
    const int32_t t = MakeTrack({{0, 8, 8, 1000, 100.0f}, {4, 12, 8, 500, 200.0f}});
    AddGroup(t, 1, {0, 1});
    // Setting the bit by hand makes the track look as if the pass had already run.
    DLTracks[t].flags |= kTrackFlagPassDone;
    DLTrackRebuildSampledNotes(t, 0, -1.0);
    EXPECT_EQ(Notes(t).count, 2u) << "a track whose pass has run should keep its grouped notes";
    EXPECT_NE(DLTracks[t].groupHead, nullptr) << "a track whose pass has run should keep its group";

    // The complement is an int after promotion; the cast brings it back to eight bits.
    DLTracks[t].flags &= static_cast<uint8_t>(~kTrackFlagPassDone);
    DLTrackRebuildSampledNotes(t, 0, -1.0);
    ASSERT_EQ(Notes(t).count, 1u) << "the two members should become one note";
    EXPECT_NE(DLTracks[t].flags & kTrackFlagPassDone, 0) << "the pass should mark the track as done";
    EXPECT_EQ(Notes(t).notes[0].part.body->layerCounts[0], 2) << "the note should stack both members' layers";
    // Spans 0 to 8 and 4 to 12 together cover the frames 0 to 11.
    EXPECT_EQ(NoteDataFrameCount(Notes(t).notes[0].part.body), 12) << "the stack should span both members";
    EXPECT_EQ(Level(Notes(t).notes[0], 1, 4), 500) << "the second member should start at its own frame";
}

TEST_F(DrumLayerPass, MemberBeforeTheMasterMovesTheStartEarlier) {
    // Note 1 is the master (first in member order) but starts 4 frames after note 0.
    const int32_t t = MakeTrack({{0, 6, 6, 300, 100.0f}, {4, 10, 6, 900, 100.0f}});
    AddGroup(t, 1, {1, 0});
    DLTrackRebuildSampledNotes(t, 0, -1.0);
    ASSERT_EQ(Notes(t).count, 1u) << "the group should become one note";
    const DLNote& note = Notes(t).notes[0];
    EXPECT_FLOAT_EQ(note.start, 0.0f) << "the stack should start where the earlier member starts";
    EXPECT_FLOAT_EQ(note.end, static_cast<float>(10 * kStep)) << "the stack should end where the later one ends";
    ASSERT_EQ(NoteDataFrameCount(note.part.body), 10) << "the stack should span ten frames";
    // The stack starts at frame 0 and the master at 4, so its row is empty in 0 to 3 and carries
    // 900 from 4 on.
    EXPECT_EQ(Level(note, 0, 3), 0) << "the master's row should be silent before its own start";
    EXPECT_EQ(Level(note, 0, 4), 900) << "the master should keep its data at its own frame offset";
    EXPECT_EQ(Level(note, 1, 0), 300) << "the earlier member should sit at the stack's first frame";
    // Its six frames fill 0 to 5, so 6 is the first empty one.
    EXPECT_EQ(Level(note, 1, 6), 0) << "the earlier member should end after its own frames";
}

TEST_F(DrumLayerPass, MemberFramesPastTheSpanAreCutOff) {
    // Note 1's body holds 20 frames but its times span only 6, ending at the group's last frame.
    const int32_t t = MakeTrack({{0, 8, 8, 300, 100.0f}, {2, 8, 20, 700, 100.0f}});
    AddGroup(t, 1, {0, 1});
    DLTrackRebuildSampledNotes(t, 0, -1.0);
    ASSERT_EQ(Notes(t).count, 1u) << "the group should become one note";
    const DLNote& note = Notes(t).notes[0];
    // The row has eight frames and the member starts at 2, so six of its 20 frames fit and the
    // other 14 are dropped.
    ASSERT_EQ(NoteDataFrameCount(note.part.body), 8) << "the stack should keep the group's span";
    EXPECT_EQ(Level(note, 1, 2), 700) << "the member should start at its own frame";
    EXPECT_EQ(Level(note, 1, 7), 700) << "the member should fill the row to its last frame";
    EXPECT_EQ(Level(note, 0, 7), 300) << "the master's row should not be overwritten by the member";
}

TEST_F(DrumLayerPass, LoosePercussionClassNoteIsLeftAlone) {
    // No group is added, so there is nothing to stack; the layer also carries the percussion class
    // bit, unlike in the other tests.
    const int32_t t = MakeTrack({{0, 8, 8, 1000, 100.0f}}, kLayerClassDrum | kLayerClassPercussion);
    DLTrackRebuildSampledNotes(t, 0, -1.0);
    ASSERT_EQ(Notes(t).count, 1u) << "a loose note should stay";
    EXPECT_EQ(NoteDataFrameCount(Notes(t).notes[0].part.body), 8) << "a loose percussion note keeps its frames";
    EXPECT_EQ(Level(Notes(t).notes[0], 0, 7), 1000) << "a loose percussion note keeps its levels";
}

}  // namespace
