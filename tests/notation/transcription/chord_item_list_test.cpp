// Building the chord item list: notes prepared for voicing with their bars (past the last bar line too),
// a chord head gathering the overlapping notes that name it (those on other staves relinked into a
// chord of their own), the note list's spare word holding chords apart, notes left out of the score,
// the split of chords into pairs from the top (each note in one item only), and the overlap and interleave tests of two items.
#include <gtest/gtest.h>

#include <vector>

#include "notation/transcription/chord_item_list.h"
#include "notation/transcription/overlap_voicing.h"
#include "transcription_fixture.h"

namespace {

class ChordItemList : public TranscriptionFixture {
protected:
    // The note indexes of each item of the list, in list order.
    static std::vector<std::vector<uint32_t>> Items(const ItemList& list) {
        std::vector<std::vector<uint32_t>> items;
        for (const TrackNoteIndexSet* item : list) items.push_back(item->members);
        return items;
    }

    NotesByStart AllNotes() {
        NotesByStart set;
        for (uint32_t i = 0; i < DLTracks[track_].noteLists[0].count; ++i) set.insert(i);
        return set;
    }
};

TEST_F(ChordItemList, PreparingSetsVoiceStaffAndBars) {
    MakeTrack({{0.5f, 1.0f, 60}, {1.5f, 2.5f, 62}, {2.0f, 2.5f, 64}, {3.0f, 3.5f, 65}, {4.5f, 5.0f, 67}}, {2.0f, 4.0f});
    for (uint32_t i = 0; i < 5; ++i) {
        Note(i).staff = 3;
        Note(i).voice = 6;
    }
    Note(3).notationCountB = kNotationNone;
    const NotesByStart set = AllNotes();
    ItemList list;
    PrepareItemList(&list, set.begin(), set.end(), TranscribeOptions{});
    const uint32_t bars[] = {0, 0, 1, 1, 2};
    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Note(i).barIndex, bars[i]) << "the note is in the wrong bar";
        EXPECT_EQ(Note(i).voice, kVoiceFree) << "the note is not free to take a voice";
        EXPECT_EQ(Note(i).staff, 0) << "the note kept its staff";
    }
    EXPECT_EQ(Note(3).notationCountB, 0u) << "a chord member's mark was not cleared before building";
    EXPECT_EQ(list.size(), 5u) << "every unlinked note should be an item of its own";
}

TEST_F(ChordItemList, AChordHeadGathersTheOverlappingNotesThatNameIt) {
    // Notes 0, 1, 2 and 4 name note 0; note 3 ends the search (it does not overlap note 0); note 4 is
    // never reached.
    MakeTrack({{0.0f, 1.0f, 60}, {0.0f, 1.0f, 64}, {0.1f, 1.0f, 67}, {1.0f, 1.5f, 72}, {1.0f, 2.0f, 48}});
    for (const uint32_t i : {0u, 1u, 2u, 4u}) Note(i).notationLink = 0.0f;
    const NotesByStart set = AllNotes();
    ItemList list;
    BuildItemList(&list, set.begin(), set.end(), TranscribeOptions{});
    EXPECT_EQ(Items(list), (std::vector<std::vector<uint32_t>>{{0, 1, 2}, {3}, {4}}))
        << "the chord did not gather exactly its overlapping members";
    EXPECT_EQ(Note(1).notationCountB, kNotationNone) << "a gathered member is not marked as one";
    EXPECT_EQ(Note(2).notationCountB, kNotationNone) << "a gathered member is not marked as one";
}

TEST_F(ChordItemList, MembersOnAnotherStaffFormTheirOwnChord) {
    MakeTrack({{0.0f, 1.0f, 60}, {0.0f, 1.0f, 64}, {0.0f, 1.0f, 43}, {0.0f, 1.0f, 40}});
    for (uint32_t i = 0; i < 4; ++i) Note(i).notationLink = 0.0f;
    Note(2).staff = 1;
    Note(3).staff = 1;
    const NotesByStart set = AllNotes();
    ItemList list;
    BuildItemList(&list, set.begin(), set.end(), TranscribeOptions{});
    EXPECT_EQ(Items(list), (std::vector<std::vector<uint32_t>>{{0, 1}, {2, 3}}))
        << "the other staff's notes did not become one chord";
    EXPECT_EQ(Note(2).notationLink, 2.0f) << "the other staff's first note does not head its chord";
    EXPECT_EQ(Note(3).notationLink, 2.0f) << "the other staff's later note does not name its new head";
}

TEST_F(ChordItemList, TheListWordAndLeftOutNotesHoldChordsApart) {
    MakeTrack({{0.0f, 1.0f, 60}, {0.0f, 1.0f, 64}, {0.5f, 1.0f, 67}});
    for (uint32_t i = 0; i < 3; ++i) Note(i).notationLink = 0.0f;
    DLTracks[track_].noteLists[0].listWord = 1;
    Note(2).notationCountA = kNotationNone;
    const NotesByStart set = AllNotes();
    ItemList list;
    BuildItemList(&list, set.begin(), set.end(), TranscribeOptions{});
    EXPECT_EQ(Items(list), (std::vector<std::vector<uint32_t>>{{0}, {1}}))
        << "a chord was gathered while its staff's note list forbids it, or a left-out note was listed";
}

TEST_F(ChordItemList, SplittingDealsPairsFromTheTop) {
    struct Row {
        const char* name;
        std::vector<float> pitches;
        std::vector<std::vector<uint32_t>> items;  // in list order (equal starts: by note indexes)
    };
    const Row rows[] = {
        {"four notes: two pairs", {60, 64, 67, 72}, {{0, 1}, {2, 3}}},
        {"a third note after a full pair: a new item", {72, 71, 70}, {{0, 1}, {2}}},
        {"a lone note an octave below another: its own item", {72, 58}, {{0}, {1}}},
        {"exactly an octave below: still together", {72, 60}, {{0, 1}}},
    };
    TranscribeOptions pairs;
    pairs.overlapMode = 2;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        std::vector<EngineNote> notes;
        for (const float pitch : row.pitches) notes.push_back({0.0f, 1.0f, pitch});
        MakeTrack(notes);
        for (uint32_t i = 0; i < notes.size(); ++i) Note(i).notationLink = 0.0f;
        const NotesByStart set = AllNotes();
        ItemList list;
        BuildItemList(&list, set.begin(), set.end(), pairs);
        EXPECT_EQ(Items(list), row.items) << "the chord was dealt into the wrong items";
    }
}

TEST_F(ChordItemList, OverlapAndInterleaveOfTwoItems) {
    // 4/4, bars of 2 s: a 32nd is 0.0625 s, a quarter beat 0.125 s, half a frame 1/128 s.
    struct Row {
        const char* name;
        EngineNote a;
        EngineNote b;
        bool overlap;
    };
    const Row rows[] = {
        {"b starts within a 32nd", {0.0f, 0.05f, 60}, {0.05f, 1.0f, 62}, true},
        {"b starts after a ends", {0.0f, 0.5f, 60}, {0.5f, 1.0f, 62}, false},
        {"overlap within half a frame", {0.0f, 0.505f, 60}, {0.5f, 1.0f, 62}, false},
        {"overlap under a quarter beat and half the shorter", {0.0f, 0.6f, 60}, {0.5f, 1.0f, 62}, false},
        {"overlap of a quarter beat", {0.0f, 0.625f, 60}, {0.5f, 1.0f, 62}, true},
        {"overlap of half a short later item", {0.0f, 0.6f, 60}, {0.5f, 0.7f, 62}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        items_.clear();
        MakeTrack({row.a, row.b}, {2.0f});
        EXPECT_EQ(ItemsOverlap(Item({0}), Item({1}), 2.0f), row.overlap) << "the overlap was judged wrongly";
    }
    EXPECT_FLOAT_EQ(ThirtySecondLength(2.0f), 0.0625f) << "a 32nd of a 2 s 4/4 bar is wrong";

    ResetTable();
    items_.clear();
    MakeTrack({{0.0f, 1.0f, 60}, {0.0f, 1.0f, 67}, {0.1f, 1.0f, 64}, {0.1f, 1.0f, 70}}, {2.0f});
    const TrackNoteIndexSet* outer = Item({0, 1});
    EXPECT_TRUE(ItemsInterleave(outer, Item({2}), 2.0f)) << "a note between the chord's notes did not interleave";
    EXPECT_FALSE(ItemsInterleave(outer, Item({3}), 2.0f)) << "a note above the chord interleaved";
    EXPECT_FALSE(ItemsInterleave(Item({2}), outer, 2.0f)) << "the roles of the two items were swapped";
}

}  // namespace
