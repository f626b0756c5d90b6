// Level-by-level voicing and the per-bar clean-ups on small fixture tracks (4/4, bars of 2 s): chords
// voiced level by level, nothing voiced without tables, a linked pair whose upper item does not link,
// lone secondary voices taken back, and items of one rhythm merged only where their ends agree.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/tracks/track_table.h"
#include "notation/transcription/chord_item_list.h"
#include "notation/transcription/level_voicing.h"
#include "notation/transcription/per_bar_voice_cleanups.h"
#include "notation/transcription/transcription_bar_lookup.h"
#include "notation/transcription/voice_assignment.h"
#include "transcription_fixture.h"

namespace {

class LevelVoicingTest : public TranscriptionFixture {
protected:
    TranscribeOptions LevelOptions() {
        TranscribeOptions options;
        options.voicingMode = 2;
        return options;
    }

    // Makes the track (bar lines at 2 and 4 s) and fills list_ with one item per note.
    void MakeList(const std::vector<EngineNote>& notes) {
        MakeTrack(notes, {2.0f, 4.0f});
        for (uint32_t i = 0; i < notes.size(); ++i) set_.insert(i);
        PrepareItemList(&list_, set_.begin(), set_.end(), LevelOptions());
    }

    std::vector<int> Voices() {
        std::vector<int> out;
        for (uint32_t i = 0; i < DLTracks[track_].noteLists[0].count; ++i) out.push_back(Note(i).voice);
        return out;
    }

    void SetItemVoices(std::initializer_list<uint8_t> voices) {
        auto voice = voices.begin();
        for (TrackNoteIndexSet* item : list_) TrackNoteIndexSetSetState(item, *voice++, 0);
    }

    void TearDown() override {
        list_.Clear();
        TranscriptionFixture::TearDown();
    }

    NotesByStart set_;
    ItemList list_;
};

TEST_F(LevelVoicingTest, ChordsAreVoicedLevelByLevel) {
    MakeList({{0.0f, 0.5f, 72}, {0.0f, 0.5f, 60}, {0.5f, 1.0f, 74}, {0.5f, 1.0f, 62}});
    NotesByEnd before(set_.begin(), set_.end());
    VoiceItemListByLevels(BarRange{0, 1}, &list_, &set_, &before, LevelOptions(), 1);
    EXPECT_EQ(Voices(), (std::vector<int>{0, 1, 0, 1})) << "the two chords were not voiced upper and lower";
}

TEST_F(LevelVoicingTest, WithoutTablesEveryGroupIsReset) {
    std::memset(VoiceOrderTables, 0, sizeof(VoiceOrderTables));
    MakeList({{0.0f, 0.5f, 72}, {0.0f, 0.5f, 60}, {0.5f, 1.0f, 74}, {1.0f, 1.5f, 62}});
    NotesByEnd before(set_.begin(), set_.end());
    VoiceItemListByLevels(BarRange{0, 1}, &list_, &set_, &before, LevelOptions(), 1);
    EXPECT_EQ(Voices(), (std::vector<int>{kVoiceReset, kVoiceReset, kVoiceReset, kVoiceReset}))
        << "an item was voiced without voice orders";
}

TEST_F(LevelVoicingTest, APairWhoseLowerItemLinksTakesBothVoices) {
    // The chord 72/60, then 80/62: only 62 lies within a fifth above an item of the chord.
    MakeList({{0.0f, 0.5f, 72}, {0.0f, 0.5f, 60}, {0.5f, 1.0f, 80}, {0.5f, 1.0f, 62}});
    const ItemSequence sequence = ItemSequenceOf(list_);
    NotesByEnd before(set_.begin(), set_.end());
    VoiceGroups(BarRange{0, 1}, sequence, set_, before, 0, 2, TimeSig(4, 4), LevelOptions(), 0, false, 1);
    EXPECT_EQ(Voices(), (std::vector<int>{0, 1, 0, 1})) << "the pair 0,1 did not voice the item that does not link";

    // After a chord of three, three items of which only the lowest links: the others stay free.
    ResetTable();
    list_.Clear();
    set_.clear();
    MakeList({{0.0f, 0.5f, 72}, {0.0f, 0.5f, 67}, {0.0f, 0.5f, 60}, {0.5f, 1.0f, 90}, {0.5f, 1.0f, 85},
              {0.5f, 1.0f, 62}});
    const ItemSequence three = ItemSequenceOf(list_);
    NotesByEnd before3(set_.begin(), set_.end());
    VoiceGroups(BarRange{0, 1}, three, set_, before3, 0, 2, TimeSig(4, 4), LevelOptions(), 0, false, 1);
    EXPECT_EQ(Voices(), (std::vector<int>{0, 2, 1, kVoiceFree, kVoiceFree, 1}))
        << "the chord was voiced wrongly, or an item that does not link was voiced";
}

TEST_F(LevelVoicingTest, ItemsLinkWithinABeatAndAFifthUp) {
    MakeTrack({{0.0f, 0.5f, 60}, {0.5f, 1.0f, 67}, {0.5f, 1.0f, 68}, {1.0f, 1.5f, 60}, {0.0f, 0.3f, 60}}, {2.0f});
    TrackNoteIndexSet* a = Item({0});
    struct Row {
        const char* name;
        TrackNoteIndexSet* b;
        uint32_t links;
    };
    const Row rows[] = {
        {"a fifth up at once", Item({1}), 1},
        {"more than 7 up", Item({2}), 0},
        {"a whole beat later", Item({3}), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ItemsLinkable(a, row.b, ToleranceFloat(2.0f), TimeSig(4, 4)), row.links) << "linked wrongly";
    }
    EXPECT_EQ(ItemsLinkable(Item({3}), Item({4}), ToleranceFloat(2.0f), TimeSig(4, 4)), 0u)
        << "the gap was not measured from the end of the item that starts first";
    EXPECT_EQ(ItemsLinkable(a, Item({1}), ToleranceFloat(0.0f), TimeSig(4, 4)), 0u) << "a bar without length links";
}

TEST_F(LevelVoicingTest, LoneSecondaryVoicesOfAStaffAreTakenBack) {
    // Bar 0 holds only voice 1 on the upper staff; bar 1 has voice 0 beside voice 1.
    MakeList({{0.0f, 1.0f, 60}, {1.0f, 2.0f, 62}, {2.0f, 3.0f, 64}, {3.0f, 4.0f, 65}});
    SetItemVoices({1, 1, 0, 1});
    DemoteSecondaryVoices(list_);
    EXPECT_EQ(Voices(), (std::vector<int>{kVoiceFree, kVoiceFree, 0, 1})) << "the wrong items lost their voice";
    EXPECT_EQ(Note(0).staff, kStaffMustBeUpper) << "a demoted upper item was not held to the upper staff";
    EXPECT_EQ(Note(1).staff, kStaffMustBeUpper) << "a demoted upper item was not held to the upper staff";
    EXPECT_EQ(Note(3).staff, 0) << "an item beside the primary voice was marked";
}

TEST_F(LevelVoicingTest, ItemsOfOneRhythmMergeOnlyWhereTheirEndsAgree) {
    // Bar 0: two items together with equal ends, then one after them. Bar 1: two items together with
    // different ends.
    MakeList({{0.0f, 1.0f, 60}, {0.0f, 1.0f, 64}, {1.0f, 2.0f, 62}, {2.0f, 3.0f, 65}, {2.0f, 2.5f, 69}});
    SetItemVoices({0, 1, 2, 0, 1});
    MergeSameRhythmItems(&list_);
    EXPECT_EQ(list_.size(), 4u) << "the equal items were not merged into one";
    EXPECT_EQ(Voices(), (std::vector<int>{0, 0, 0, 0, 1})) << "merged items did not take voice 0, or bar 1 changed";
    bool merged = false;
    for (const TrackNoteIndexSet* item : list_) merged |= item->members == std::vector<uint32_t>{0, 1};
    EXPECT_TRUE(merged) << "no item holds both notes of the merged pair";
}

}  // namespace
