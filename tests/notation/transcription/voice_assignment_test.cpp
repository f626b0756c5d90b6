// Voice assignment of an item list on small fixture tracks (4/4, bars of 2 s): a chord voiced from the
// tables with a melody carried on after it, the same without tables (groups reset, lone items voiced by
// the later passes), voicing mode 1, the pitch bounds of lone items, and the staff count choice.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "document/tracks/track_table.h"
#include "notation/transcription/chord_item_list.h"
#include "notation/transcription/transcription_bar_lookup.h"
#include "notation/transcription/voice_assignment.h"
#include "transcription_fixture.h"

namespace {

// Writes small note lists into the shared track table, runs the voicing passes over them in place,
// and reads the staff and voice fields back. The end-to-end cases go through Transcribe, which
// needs its order: notes and bar lines, then the candidate set, then the bounds and item list
// drawn from that set, then the voicing. The other cases call one step directly on groups or
// sequences built by hand, after setting the voice or bar fields that step reads. Results stay in
// the table, so a case that makes a second track calls ResetTable first.
class VoiceAssignmentTest : public TranscriptionFixture {
protected:
    // Makes the track (bar lines at 2 and 4 s) and runs the voicing over every note, as a driver would.
    void Transcribe(const std::vector<EngineNote>& notes, const TranscribeOptions& options) {
        MakeTrack(notes, {2.0f, 4.0f});
        NotesByStart set;
        // The set is filled before the bounds are taken, because first and last are iterators into
        // it. It has to outlive TranscribeVoices, which gets both the set and the iterators.
        MarkVoicingCandidates(&set);
        // Bar lines close bars, so lines at 2 and 4 s give a last index of 1 and the range covers
        // bars 0 and 1.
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
        // The pairs follow the note indices, so an expected list has to be written in the order
        // the notes were given to Transcribe.
        std::vector<std::pair<int, int>> out;
        for (uint32_t i = 0; i < DLTracks[track_].noteLists[0].count; ++i) out.emplace_back(Note(i).staff, Note(i).voice);
        return out;
    }

    using Placements = std::vector<std::pair<int, int>>;
};

// The chord 72 over 60 takes voices 0 and 1 of one staff. The lone notes 74 and 76 then follow the
// chord's top note in voice 0.
TEST_F(VoiceAssignmentTest, AChordTakesTwoVoicesAndTheMelodyGoesOnInTheUpperOne) {
    Transcribe({{0.0f, 0.5f, 72}, {0.0f, 0.5f, 60}, {0.5f, 1.0f, 74}, {1.0f, 1.5f, 76}}, TranscribeOptions{});
    EXPECT_EQ(Placement(), (Placements{{0, 0}, {0, 1}, {0, 0}, {0, 0}}))
        << "the chord was not split into voices 0 and 1 with the melody carried on in voice 0";
    EXPECT_EQ(DLTracks[track_].staffCount, 1) << "one staff's voices made two staves";
}

TEST_F(VoiceAssignmentTest, WithoutTablesGroupsAreResetAndLoneItemsStillGetVoices) {
    // The tables are global and hold their own counts, so zeroing them before the run leaves no
    // voice order for a pair to take. The chord then ends as kVoiceReset, while 64 and 65 still
    // reach voice 0, since lone items do not depend on the tables.
    std::memset(VoiceOrderTables, 0, sizeof(VoiceOrderTables));
    Transcribe({{0.0f, 0.5f, 72}, {0.0f, 0.5f, 60}, {0.5f, 1.0f, 64}, {1.0f, 1.5f, 65}}, TranscribeOptions{});
    EXPECT_EQ(Placement(), (Placements{{0, kVoiceReset}, {0, kVoiceReset}, {0, 0}, {0, 0}}))
        << "without voice orders the chord was voiced or the lone notes were left without voice";
}

// The same two low notes are voiced twice and just the mode differs. Mode 1 leaves them on staff
// 0, the default options send them to staff 1. The voice is 0 both times, as numbering starts
// again on the lower staff.
TEST_F(VoiceAssignmentTest, VoicingModeOneKeepsLoneItemsInVoiceZero) {
    const std::vector<EngineNote> low = {{0.0f, 0.5f, 40}, {0.5f, 1.0f, 45}};
    TranscribeOptions options;
    options.voicingMode = 1;
    Transcribe(low, options);
    EXPECT_EQ(Placement(), (Placements{{0, 0}, {0, 0}})) << "voicing mode 1 moved lone items out of voice 0";
    // The first run left its staff and voice results in the table, so it is emptied before the
    // second.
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
        // Indices 2 to 4 are the three lone notes. The chord's own notes, 0 and 1, are not
        // compared here.
        EXPECT_EQ(placement[2], (std::pair<int, int>{0, 0})) << "pitch 70 did not stay in the upper voice";
        EXPECT_EQ(placement[3], (std::pair<int, int>{0, 0})) << "a step of 9 down left the upper voice";
        EXPECT_EQ(placement[4], row.last) << "the last item is on the wrong staff";
    }
}

// Voices 0 to 3 belong to the upper staff and 4 to 7 to the lower, with 0 and 4 as the primary
// ones. An entry's 1 turns into 0, or its 5 into 4, if that primary voice is missing from the
// entry and the item does not already carry the secondary one.
TEST_F(VoiceAssignmentTest, PrimaryVoicesReplaceLoneSecondaryOnes) {
    MakeTrack({{0, 1, 72}, {0, 1, 67}, {0, 1, 60}, {0, 1, 55}});
    struct Row {
        const char* name;
        std::vector<uint32_t> items;
        std::vector<uint8_t> voices;  // the items' voices before
        std::vector<uint32_t> entry;
        std::vector<uint32_t> expected;
    };
    // In 1,4,6,5 the 1 becomes 0 because no item has voice 0, while the 5 stays because 4 is
    // taken, giving 0,4,6,5. With 1,5 and the lower item already in 5, just the upper one moves,
    // giving 0,5. A 255 in the second list is an item that has no voice yet.
    const Row rows[] = {
        {"one item in voice 1", {0}, {255}, {1}, {0}},
        {"one item in voice 5", {0}, {255}, {5}, {4}},
        {"one item that already carries voice 1", {0}, {1}, {1}, {1}},
        {"two items 1,5", {0, 1}, {255, 255}, {1, 5}, {0, 4}},
        {"two items 1,5, the lower already in 5", {0, 1}, {255, 5}, {1, 5}, {0, 5}},
        {"two items 0,1 stay", {0, 1}, {255, 255}, {0, 1}, {0, 1}},
        {"three items 0,1,5", {0, 1, 2}, {255, 255, 255}, {0, 1, 5}, {0, 1, 4}},
        {"three items 1,4,5", {0, 1, 2}, {255, 255, 255}, {1, 4, 5}, {0, 4, 5}},
        {"four items 0,2,1,5", {0, 1, 2, 3}, {255, 255, 255, 255}, {0, 2, 1, 5}, {0, 2, 1, 4}},
        {"four items 1,4,6,5", {0, 1, 2, 3}, {255, 255, 255, 255}, {1, 4, 6, 5}, {0, 4, 6, 5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ItemGroup group;
        for (size_t i = 0; i < row.items.size(); ++i) {
            group.push_back(Item({row.items[i]}));
            Note(row.items[i]).voice = row.voices[i];
        }
        // The entry has full table width with zeros past the group's size, like the table entries,
        // and is rewritten in place. Only its first numbers, one for each item, are compared.
        uint32_t entry[kMaxGroupVoices] = {};
        for (size_t i = 0; i < row.entry.size(); ++i) entry[i] = row.entry[i];
        PreferPrimaryVoices(group, entry);
        EXPECT_EQ(std::vector<uint32_t>(entry, entry + row.entry.size()), row.expected) << "the entry became wrong";
    }
}

// Trimming takes items out of the group itself and puts the full group into the copy. If nothing
// is taken out, the copy stays empty. The return value is 1 when the items all have a voice and 0
// when one still has 255.
TEST_F(VoiceAssignmentTest, TrimmingKeepsTheVoicesAGroupsSizeAllows) {
    MakeTrack({{0, 1, 72}, {0, 1, 67}, {0, 1, 60}, {0, 1, 55}});
    struct Row {
        const char* name;
        uint32_t mode;
        uint32_t staffField;
        std::vector<uint8_t> voices;
        size_t kept;
        uint32_t allVoiced;
    };
    // In the first row three items with voices 0, 2 and 255 lose the one in voice 2, so two stay,
    // the copy holds three and the answer is 0 because of the 255. With a fourth item the same
    // voice 2 is allowed.
    const Row rows[] = {
        {"mode 0: voice 2 in a group of 3 goes", 0, 0, {0, 2, 255}, 2, 0},
        {"mode 0: voice 2 in a group of 4 stays", 0, 0, {0, 2, 1, 255}, 4, 0},
        {"mode 1: a lower voice in a pair goes with two staves", 1, 2, {0, 4}, 1, 1},
        {"mode 1: a lower voice in a pair stays otherwise", 1, 0, {0, 4}, 2, 1},
        {"every item voiced", 0, 0, {0, 1}, 2, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ItemGroup group;
        for (uint32_t i = 0; i < row.voices.size(); ++i) {
            group.push_back(Item({i}));
            Note(i).voice = row.voices[i];
        }
        TranscribeOptions options;
        options.staffCount = row.staffField;
        ItemGroup copy;
        EXPECT_EQ(TrimGroupToVoices(&group, row.mode, options, &copy), row.allVoiced) << "the answer is wrong";
        EXPECT_EQ(group.size(), row.kept) << "the wrong number of items was kept";
        // An empty copy tells the caller that nothing was cut, so the expected size is 0 or the
        // full size, never the trimmed one.
        EXPECT_EQ(copy.size(), row.kept == row.voices.size() ? 0u : row.voices.size())
            << "the untouched group was not kept beside a trimmed one";
    }
}

TEST_F(VoiceAssignmentTest, TooManyItemsSoundingTogetherAreReset) {
    // Five items at once on one staff: more than four, so all are reset, and the walk goes on to the
    // pair after them.
    MakeTrack({{0, 1, 60}, {0, 1, 62}, {0, 1, 64}, {0, 1, 65}, {0, 1, 67}, {1, 2, 60}, {1, 2, 72}}, {2.0f});
    NotesByStart set = {0, 1, 2, 3, 4, 5, 6};
    ItemList list;
    PrepareItemList(&list, set.begin(), set.end(), TranscribeOptions{});
    const ItemSequence sequence = ItemSequenceOf(list);
    size_t position = 0;
    std::vector<ItemGroup> groups;
    // The two bounds start at the far ends of the byte range, so that a first pitch replaces both.
    // They end at 72 and 60.
    uint8_t highest = 0;
    uint8_t lowest = 255;
    // One call passes over the five crowded items and stops after the first group it can make, so
    // position goes from 0 to 7.
    const float lastEnd = GatherItemGroups(2, sequence, &position, TranscribeOptions{}, 0, &groups, &highest, &lowest);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(Note(i).voice, kVoiceReset) << "note " << i << " was not reset";
    ASSERT_EQ(groups.size(), 1u) << "the pair after the crowd was not made a group";
    // The pair was added as 60 and then 72, so finding 72 first shows that the group is sorted by
    // pitch and not by note index.
    EXPECT_EQ(TrackNoteIndexSetPitch(groups[0][0]), 72) << "the group is not ordered highest first";
    EXPECT_EQ(position, sequence.size()) << "the walk did not end after the group";
    EXPECT_FLOAT_EQ(lastEnd, 2.0f) << "the latest end seen is wrong";
    EXPECT_EQ(highest, 72);
    EXPECT_EQ(lowest, 60);
}

TEST_F(VoiceAssignmentTest, ARunningVoiceBreaksByTimePitchAndBars) {
    // This local type hides the fixture's Item function, which is why the call further down is
    // qualified with the fixture's name.
    struct Item {
        float start;
        float end;
        float pitch;
        uint32_t bar;
    };
    struct Row {
        const char* name;
        std::vector<Item> items;  // the item asked about first, then the items after it
        uint32_t skipFlag;
        uint8_t running;
        float lastEnd;
        uint32_t breaks;
        uint32_t previousBarAfter;
    };
    // The running voice last spanned pitches 55 to 60. So 68 is 8 above the top, 47 is 8 below the
    // bottom, and both break a limit of 7. With beats of 0.5 s, a start at 1.0 after an end at 0.4
    // leaves 0.6 s, which breaks too. For an item in a later bar the answer depends on the items
    // after it: if two in that bar overlap, as 2.8 does with an end at 3.0, the voice goes on and
    // the previous bar moves up to 1.
    const Row rows[] = {
        {"no running voice", {{0.5f, 1.0f, 60, 0}}, 1, 255, 0.5f, 1, 0},
        {"a beat or more after the last end", {{1.0f, 1.5f, 60, 0}}, 1, 1, 0.4f, 1, 0},
        {"the next item starts inside it", {{0.5f, 1.0f, 60, 0}, {0.8f, 1.2f, 62, 0}}, 1, 1, 0.5f, 1, 0},
        {"voice 0 under the pitch rules goes on through a leap", {{0.5f, 1.0f, 80, 1}}, 0, 0, 0.5f, 0, 0},
        {"a leap of more than 7 up", {{0.5f, 1.0f, 68, 0}}, 1, 1, 0.5f, 1, 0},
        {"a leap of more than 7 below the lowest", {{0.5f, 1.0f, 47, 0}}, 1, 1, 0.5f, 1, 0},
        {"in the previous bar", {{0.5f, 1.0f, 60, 0}}, 1, 1, 0.5f, 0, 0},
        {"a later bar whose items then overlap", {{2.0f, 2.5f, 60, 1}, {2.5f, 3.0f, 62, 1}, {2.8f, 3.5f, 64, 1}}, 1, 1,
         2.0f, 0, 1},
        {"a later bar followed to the end of the list", {{2.0f, 2.5f, 60, 1}, {2.5f, 3.0f, 62, 1}}, 1, 1, 2.0f, 1, 0},
        {"a later bar followed by the next bar", {{2.0f, 2.5f, 60, 1}, {2.5f, 3.0f, 62, 2}}, 1, 1, 2.0f, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        std::vector<EngineNote> notes;
        for (const Item& item : row.items) notes.push_back(EngineNote{item.start, item.end, item.pitch});
        MakeTrack(notes, {2.0f, 4.0f});
        ItemSequence sequence;
        for (uint32_t i = 0; i < row.items.size(); ++i) {
            // The bar is set by hand after the track is made, so a row can disagree with its
            // times: the item at 0.5 s in bar 1 is one such case.
            Note(i).barIndex = row.items[i].bar;
            sequence.push_back(TranscriptionFixture::Item({i}));
        }
        TranscribeOptions options;
        options.skipOrderRules = row.skipFlag;
        uint32_t previousBar = 0;
        EXPECT_EQ(ItemBreaksVoice(ToleranceFloat(2.0f), sequence, 0, TimeSig(4, 4), row.lastEnd, options, 60, 55,
                                  &previousBar, row.running),
                  row.breaks)
            << "the running voice was broken or carried on wrongly";
        EXPECT_EQ(previousBar, row.previousBarAfter) << "the previous bar was not updated as expected";
    }
}

// Field 3 forces one staff. Field 1 asks for two staves from three voices on and is rewritten to
// the outcome, 2 or 3. Field 0 gives two staves from two voices on and keeps its value.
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
        // The track starts with two staves and its note on the lower one, so that a reset to one
        // staff can be seen. Field 0 with one voice answers 1 but leaves both as they were.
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
