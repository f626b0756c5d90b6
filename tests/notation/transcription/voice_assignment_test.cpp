// Voice assignment of an item list on small fixture tracks (4/4, bars of 2 s): a chord voiced from the
// tables with a melody carried on after it, the same without tables (groups reset, lone items voiced by
// the later passes), voicing mode 1, the pitch bounds of lone items, and the staff count choice.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "document/track_table.h"
#include "notation/transcription/chord_item_list.h"
#include "notation/transcription/transcription_bar_lookup.h"
#include "notation/transcription/voice_assignment.h"
#include "transcription_fixture.h"

namespace {

class VoiceAssignmentTest : public TranscriptionFixture {
protected:
    // Makes the track (bar lines at 2 and 4 s) and runs the voicing over every note, as a driver would.
    void Transcribe(const std::vector<EngineNote>& notes, const TranscribeOptions& options) {
        MakeTrack(notes, {2.0f, 4.0f});
        NotesByStart set;
        MarkVoicingCandidates(&set);
        const BarRange range{0, LastBarIndex()};
        NotesByStart::const_iterator first;
        NotesByStart::const_iterator last;
        BarRangeNoteBounds(range, set, &first, &last);
        ItemList list;
        PrepareItemList(&list, first, last, options);
        TranscribeVoices(range, &set, first, last, &list, options, 1);
    }

    // {staff, voice} of every note.
    std::vector<std::pair<int, int>> Placement() {
        std::vector<std::pair<int, int>> out;
        for (uint32_t i = 0; i < DLTracks[track_].noteLists[0].count; ++i) out.emplace_back(Note(i).staff, Note(i).voice);
        return out;
    }

    using Placements = std::vector<std::pair<int, int>>;
};

TEST_F(VoiceAssignmentTest, AChordTakesTwoVoicesAndTheMelodyGoesOnInTheUpperOne) {
    Transcribe({{0.0f, 0.5f, 72}, {0.0f, 0.5f, 60}, {0.5f, 1.0f, 74}, {1.0f, 1.5f, 76}}, TranscribeOptions{});
    EXPECT_EQ(Placement(), (Placements{{0, 0}, {0, 1}, {0, 0}, {0, 0}}))
        << "the chord was not split into voices 0 and 1 with the melody carried on in voice 0";
    EXPECT_EQ(DLTracks[track_].staffCount, 1) << "one staff's voices made two staves";
}

TEST_F(VoiceAssignmentTest, WithoutTablesGroupsAreResetAndLoneItemsStillGetVoices) {
    std::memset(VoiceOrderTables, 0, sizeof(VoiceOrderTables));
    Transcribe({{0.0f, 0.5f, 72}, {0.0f, 0.5f, 60}, {0.5f, 1.0f, 64}, {1.0f, 1.5f, 65}}, TranscribeOptions{});
    EXPECT_EQ(Placement(), (Placements{{0, kVoiceReset}, {0, kVoiceReset}, {0, 0}, {0, 0}}))
        << "without voice orders the chord was voiced or the lone notes were left without voice";
}

TEST_F(VoiceAssignmentTest, VoicingModeOneKeepsLoneItemsInVoiceZero) {
    const std::vector<EngineNote> low = {{0.0f, 0.5f, 40}, {0.5f, 1.0f, 45}};
    TranscribeOptions options;
    options.voicingMode = 1;
    Transcribe(low, options);
    EXPECT_EQ(Placement(), (Placements{{0, 0}, {0, 0}})) << "voicing mode 1 moved lone items out of voice 0";
    ResetTable();
    Transcribe(low, TranscribeOptions{});
    EXPECT_EQ(Placement(), (Placements{{1, 0}, {1, 0}})) << "low lone items did not go to the lower staff";
    EXPECT_EQ(DLTracks[track_].staffCount, 2) << "the lower staff was not counted";
}

TEST_F(VoiceAssignmentTest, LoneItemsFollowThePitchBounds) {
    struct Row {
        const char* name;
        float lastPitch;
        std::pair<int, int> last;
    };
    // A chord, then 70 (upper by its pitch), 61 (kept up: not more than 9 below 70), then the row's item.
    const Row rows[] = {
        {"52 is left to the staff rule, which keeps it up", 52, {0, 0}},
        {"51 goes down by its pitch", 51, {1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        Transcribe({{0.0f, 0.5f, 76}, {0.0f, 0.5f, 64}, {0.5f, 1.0f, 70}, {1.0f, 1.5f, 61}, {1.5f, 2.0f, row.lastPitch}},
                   TranscribeOptions{});
        const Placements placement = Placement();
        EXPECT_EQ(placement[2], (std::pair<int, int>{0, 0})) << "pitch 70 did not stay in the upper voice";
        EXPECT_EQ(placement[3], (std::pair<int, int>{0, 0})) << "a step of 9 down left the upper voice";
        EXPECT_EQ(placement[4], row.last) << "the last item is on the wrong staff";
    }
}

TEST_F(VoiceAssignmentTest, StaffCountFollowsTheStaffCountField) {
    struct Row {
        const char* name;
        uint32_t field;
        uint32_t count;
        uint32_t staves;
        uint32_t fieldAfter;
        uint8_t trackStaves;
    };
    const Row rows[] = {
        {"field 3 always one staff", 3, 5, 1, 3, 1},
        {"field 1 with 3 voices: two staves", 1, 3, 2, 2, 2},
        {"field 1 with 2 voices: one staff", 1, 2, 1, 3, 1},
        {"field 0 with 1 voice: nothing changes", 0, 1, 1, 0, 2},
        {"field 0 with 2 voices: two staves", 0, 2, 2, 0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        MakeTrack({{0.0f, 1.0f, 60}});
        DLTracks[track_].staffCount = 2;
        Note(0).staff = 1;
        TranscribeOptions options;
        options.staffCount = row.field;
        EXPECT_EQ(ChooseStaffCount(row.count, &options), row.staves) << "the wrong staff count was chosen";
        EXPECT_EQ(options.staffCount, row.fieldAfter) << "the staff count field was rewritten wrongly";
        EXPECT_EQ(DLTracks[track_].staffCount, row.trackStaves) << "the track's staff count is wrong";
        EXPECT_EQ(Note(0).staff, row.trackStaves == 1 ? 0 : 1) << "staff bytes were cleared or kept wrongly";
    }
}

}  // namespace
