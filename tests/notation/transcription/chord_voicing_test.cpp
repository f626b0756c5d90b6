// Choosing a voice order for a group of chord items: fixed voices narrowing the entries, the first-pass
// shortcut, voicing mode 2 with nothing after, the gap rule for three-item ties, the staff-span
// fallback with the switch to the alternative family and back, a lone item that fits nothing; and the
// fold of the eight voices into two staves.
#include <gtest/gtest.h>

#include <vector>

#include "notation/transcription/chord_voicing.h"
#include "transcription_fixture.h"

namespace {

// Chooses a voice order for a group and reads it back as plain voice numbers, one per item in
// group order. The sets after_ and before_ hold the notes around the group. GoogleTest builds a
// fresh fixture for each test, so both start empty and a test fills only what its case needs.
// Voices 0 to 3 lie on the upper staff, 4 to 7 on the lower.
class ChordVoicing : public TranscriptionFixture {
protected:
    // The entry the choice returned, read from the family the pointer designates afterwards (taken by
    // reference, so that it is read after the choice in the same expression has switched it).
    std::vector<uint32_t> Chosen(int32_t index, const VoiceOrderTable* const& family, uint32_t n) {
        // A choice that found nothing becomes an empty list, which equals no expected order, so
        // the test fails on the comparison instead of indexing the table with -1.
        if (index < 0) return {};
        // An index has meaning only in the table for n items of the family left in the pointer;
        // the same index in another table can name other voices.
        const VoiceOrderTable* table = VoiceOrderTableFor(family, n);
        return std::vector<uint32_t>(table->order[index], table->order[index] + n);
    }

    // The family goes in as a pointer to a pointer because the choice may replace it. Costs are
    // weighed unless a test asks for the first pass.
    int32_t Choose(const ItemGroup& group, const VoiceOrderTable** family, const TranscribeOptions& options,
                   uint32_t firstPass = 0) {
        return ChooseVoiceOrder(group, 2.0f, after_, before_, family, TimeSig(4, 4), options, 0, firstPass);
    }

    NotesByStart after_;
    NotesByEnd before_;
};

// Two items at 1.0 s (pitches 64 and 57) after note 0, which ends at 0.9 s in voice 1 at pitch 64:
// an item in voice 1 links back to it, and lower-staff voices of this small group cost 10001.
class TwoItemGroup : public ChordVoicing {
protected:
    void SetUp() override {
        ChordVoicing::SetUp();
        // Note 3 starts at 3.0 s, outside both the group and before_. It waits there for the test
        // that needs something to follow the group.
        MakeTrack({{0.0f, 0.9f, 64}, {1.0f, 1.5f, 64}, {1.0f, 1.5f, 57}, {3.0f, 3.5f, 40}});
        SetVoices({{0, 1}, {1, kVoiceFree}, {2, kVoiceFree}, {3, 7}});
        before_ = {0};
        group_ = {Item({1}), Item({2})};
        options_.staffCount = 2;
    }
    ItemGroup group_;
    TranscribeOptions options_;
};

// A voice already set on an item rules out the entries that disagree with it, and cost decides
// among the rest. A high cost does not exclude an entry: with the top item fixed to 4, the order
// 4,5 is still taken although both voices are on the lower staff.
TEST_F(TwoItemGroup, FixedVoicesNarrowTheEntries) {
    struct Row {
        const char* name;
        uint8_t top;
        uint8_t bottom;
        std::vector<uint32_t> chosen;
    };
    const Row rows[] = {
        {"both free: the bottom item continues voice 1", kVoiceFree, kVoiceFree, {0, 1}},
        {"bottom fixed to 4: 0,4 or 1,4", kVoiceFree, 4, {1, 4}},
        {"top fixed to 0: the cheapest with it", 0, kVoiceFree, {0, 1}},
        {"bottom fixed to 5: the top item continues voice 1", kVoiceFree, 5, {1, 5}},
        {"top fixed to 4: only 4,5", 4, kVoiceFree, {4, 5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both items are set again in each row, so no fixed voice carries over from the row
        // before; note 0 keeps voice 1 throughout.
        SetVoices({{1, row.top}, {2, row.bottom}});
        const VoiceOrderTable* family = TwoStaffPrimaryFamily();
        const int32_t index = Choose(group_, &family, options_);
        EXPECT_EQ(Chosen(index, family, 2), row.chosen) << "the wrong voice order was chosen";
        EXPECT_EQ(family, TwoStaffPrimaryFamily()) << "the family was switched";
    }
}

// The order 0,4 puts one item on each staff and ends the first pass at once, although 0,1 is
// cheaper, as the second call shows. The three calls can share one group because choosing only
// returns an index and leaves the items' voices free.
TEST_F(TwoItemGroup, FirstPassTakesOneItemPerStaffAtOnce) {
    const VoiceOrderTable* family = TwoStaffPrimaryFamily();
    EXPECT_EQ(Chosen(Choose(group_, &family, options_, 1), family, 2), (std::vector<uint32_t>{0, 4}))
        << "the first pass did not stop at one item per staff";
    EXPECT_EQ(Chosen(Choose(group_, &family, options_, 0), family, 2), (std::vector<uint32_t>{0, 1}))
        << "a later pass did not weigh the costs";
    TranscribeOptions fullRulesOff = options_;
    fullRulesOff.voicingMode = 1;
    EXPECT_EQ(Chosen(Choose(group_, &family, fullRulesOff, 1), family, 2), (std::vector<uint32_t>{0, 1}))
        << "the shortcut was taken outside voicing mode 0";
}

TEST_F(TwoItemGroup, ModeTwoTakesTheFirstAdmissibleEntryWhenNothingFollows) {
    TranscribeOptions modeTwo = options_;
    modeTwo.voicingMode = 2;
    // With the bottom item fixed to 4, both 0,4 and 1,4 remain. The first is met earlier; the
    // second is cheaper because the top item then continues note 0 in voice 1. The two results
    // therefore tell whether costs were weighed.
    SetVoices({{2, 4}});
    const VoiceOrderTable* family = TwoStaffPrimaryFamily();
    EXPECT_EQ(Chosen(Choose(group_, &family, modeTwo), family, 2), (std::vector<uint32_t>{0, 4}))
        << "mode 2 weighed costs with nothing after the group";
    after_ = {3};
    EXPECT_EQ(Chosen(Choose(group_, &family, modeTwo), family, 2), (std::vector<uint32_t>{1, 4}))
        << "mode 2 did not weigh costs with notes after the group";
}

// With no notes before or after, no link favours a voice. Middle 62 is 5 from the top and 11 from
// the bottom, so it joins the upper staff; middle 57 is 10 and 6 away, so it joins the lower. An
// equal distance goes to the upper staff.
TEST_F(ChordVoicing, ThreeItemTieSendsTheMiddleItemToTheNearerStaff) {
    struct Row {
        const char* name;
        float middle;
        std::vector<uint32_t> chosen;
    };
    // Top 67, bottom 51, every order costing the same: the middle item's gaps to them decide.
    const Row rows[] = {
        {"middle 62, nearer the top", 62, {0, 1, 4}},
        {"middle 59, equally near (gap 8 each way)", 59, {0, 1, 4}},
        {"middle 57, nearer the bottom", 57, {0, 4, 5}},
    };
    TranscribeOptions options;
    options.staffCount = 2;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        // The item sets refer to notes by index, so those of the previous row are dropped together
        // with its track.
        items_.clear();
        MakeTrack({{1.0f, 1.5f, 67}, {1.0f, 1.5f, row.middle}, {1.0f, 1.5f, 51}});
        SetVoices({{0, kVoiceFree}, {1, kVoiceFree}, {2, kVoiceFree}});
        const VoiceOrderTable* family = TwoStaffPrimaryFamily();
        const int32_t index = Choose({Item({0}), Item({1}), Item({2})}, &family, options);
        EXPECT_EQ(Chosen(index, family, 3), row.chosen) << "the tie was broken the wrong way";
    }
}

TEST_F(ChordVoicing, EntriesOverTheSpanAreOnlyTheFallback) {
    // Three items two octaves apart fit no one-staff order within 12 semitones.
    MakeTrack({{0.0f, 0.9f, 66}, {1.0f, 1.5f, 84}, {1.0f, 1.5f, 66}, {1.0f, 1.5f, 48}});
    // Neighbouring items are 18 semitones apart (84 to 66, 66 to 48), over the limit of 12. Note 0
    // has the middle item's pitch and voice 1, which makes voice 1 cheap for that item.
    SetVoices({{0, 1}, {1, kVoiceFree}, {2, kVoiceFree}, {3, kVoiceFree}});
    before_ = {0};
    const ItemGroup group = {Item({1}), Item({2}), Item({3})};
    const TranscribeOptions options;

    const VoiceOrderTable* family = OneStaffPrimaryFamily();
    EXPECT_EQ(Chosen(Choose(group, &family, options), family, 3), (std::vector<uint32_t>{0, 2, 1}))
        << "the primary fallback was not returned";
    EXPECT_EQ(family, OneStaffPrimaryFamily()) << "the family was not switched back to the primary one";

    // With the top item fixed to voice 2 only the alternatives 2,0,1 and 2,1,0 fit; the middle item
    // continues note 0 in voice 1, so 2,1,0 is the cheaper fallback, and the family stays switched.
    SetVoices({{1, 2}});
    family = OneStaffPrimaryFamily();
    EXPECT_EQ(Chosen(Choose(group, &family, options), family, 3), (std::vector<uint32_t>{2, 1, 0}))
        << "the cheapest fallback was not returned";
    // The caller must look up the returned index in the family the pointer now holds; the primary
    // table would give a different order.
    EXPECT_EQ(family, OneStaffAlternativeFamily()) << "the family did not stay with the alternatives";

    TranscribeOptions modeOne;
    modeOne.voicingMode = 1;
    family = OneStaffPrimaryFamily();
    // The top item's voice 2 from the case above has to be freed first, since no primary order
    // starts with 2.
    SetVoices({{1, kVoiceFree}});
    EXPECT_EQ(Chosen(Choose(group, &family, modeOne), family, 3), (std::vector<uint32_t>{0, 2, 1}))
        << "the span was tested outside voicing mode 0";
}

// For a single item the two-staff family offers voices such as 0 and 4 but not 2, so a fixed voice
// 2 leaves no entry to return.
TEST_F(ChordVoicing, ALoneItemThatFitsNothingStaysUnvoiced) {
    MakeTrack({{1.0f, 1.5f, 60}});
    SetVoices({{0, 2}});
    const VoiceOrderTable* family = TwoStaffPrimaryFamily();
    TranscribeOptions options;
    options.staffCount = 2;
    EXPECT_EQ(Choose({Item({0})}, &family, options), -1) << "an item with a voice in no entry was voiced";
    EXPECT_EQ(family, TwoStaffPrimaryFamily()) << "the family was switched for a lone item";

    const VoiceOrderTable* foreign = &VoiceOrderTables[1][2];
    EXPECT_EQ(Choose({Item({0})}, &foreign, options), -1) << "a table that is no family base was read";
}

// Before voicing, the staff byte can carry a demand instead of a staff number. It narrows the
// entries as a fixed voice does: the lone item gets 4, the first lower voice, or 0, the first
// upper one.
TEST_F(ChordVoicing, TheStaffByteConstrainsTheStaff) {
    MakeTrack({{1.0f, 1.5f, 60}});
    SetVoices({{0, kVoiceFree}});
    TranscribeOptions options;
    options.staffCount = 2;
    const VoiceOrderTable* family = TwoStaffPrimaryFamily();
    Note(0).staff = kStaffMustBeLower;
    EXPECT_EQ(Chosen(Choose({Item({0})}, &family, options), family, 1), (std::vector<uint32_t>{4}))
        << "an item bound to the lower staff took an upper voice";
    Note(0).staff = kStaffMustBeUpper;
    EXPECT_EQ(Chosen(Choose({Item({0})}, &family, options), family, 1), (std::vector<uint32_t>{0}))
        << "an item bound to the upper staff took a lower voice";
}

TEST_F(ChordVoicing, LowerStaffNearnessAndThePitchGap) {
    MakeTrack({{0.0f, 0.9f, 45}, {1.0f, 1.5f, 64}, {1.0f, 1.5f, 67}, {1.0f, 1.5f, 52}});
    SetVoices({{0, 1}, {1, kVoiceFree}, {2, kVoiceFree}, {3, kVoiceFree}});
    before_ = {0};
    const ItemGroup group = {Item({1, 2}), Item({3})};
    // The upper item holds 64 and 67, so the gap is 67 - 52 = 15. With the items exchanged it is
    // the top of the lower one minus the bottom of the upper one, 52 - 64 = -12.
    EXPECT_EQ(ItemPitchGap(group, 0, 1), 15) << "the gap is not top of the upper item minus bottom of the lower";
    EXPECT_EQ(ItemPitchGap(group, 1, 0), 52 - 64) << "the gap lost its sign";
    EXPECT_EQ(ItemPitchGap(group, 0, 2), 0) << "an item past the group gave a gap";

    // Note 0 is low, at pitch 45, but its voice 1 is an upper one: the voice decides nearness
    // here, not the pitch.
    EXPECT_FALSE(GroupNearLowerStaff(group, 2.0f, after_, before_, TimeSig(4, 4)))
        << "an upper-staff note before the group drew it to the lower staff";
    Note(0).voice = 5;
    EXPECT_TRUE(GroupNearLowerStaff(group, 2.0f, after_, before_, TimeSig(4, 4)))
        << "a lower-staff note just before the group was not seen";
    // Note 0 goes back to an upper voice so that only the item's own voice 6 can give the answer.
    Note(0).voice = 1;
    Note(3).voice = 6;
    EXPECT_TRUE(GroupNearLowerStaff(group, 2.0f, after_, before_, TimeSig(4, 4)))
        << "an item with a lower-staff voice was not seen";
}

TEST_F(ChordVoicing, VoicesFoldIntoTwoStavesOfFour) {
    MakeTrack({{0, 1, 60}, {0, 1, 61}, {0, 1, 62}, {0, 1, 63}, {0, 1, 64}, {0, 1, 65}, {0, 1, 66}});
    SetVoices({{0, 0}, {1, 3}, {2, 4}, {3, 7}, {4, kVoiceReset}, {5, kVoiceFree}, {6, 6}});
    Note(6).flags |= kNoteHidden;
    Note(6).staff = 9;
    // A staff of 7 is no result of the fold, so each expected 0 or 1 shows that the staff was
    // written. The hidden note 6 must keep both its staff 9 and its voice 6.
    for (uint32_t i = 0; i < 6; ++i) Note(i).staff = 7;
    const std::vector<uint32_t> range = {0, 1, 2, 3, 4, 5, 6};
    SplitVoicesIntoStaves(range.begin(), range.end());
    const uint8_t staves[] = {0, 0, 1, 1, 0, 0, 9};
    const uint8_t voices[] = {0, 3, 0, 3, kVoiceReset, kVoiceFree, 6};
    for (uint32_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Note(i).staff, staves[i]) << "the note is on the wrong staff";
        EXPECT_EQ(Note(i).voice, voices[i]) << "the note's voice within its staff is wrong";
    }
    EXPECT_EQ(DLTracks[track_].staffCount, 2) << "a lower-staff voice did not make two staves";

    // The staff count follows the range passed in, here two upper notes. After a fold voice 4 has
    // become 0, so the voice number alone no longer tells the lower staff.
    SplitVoicesIntoStaves(range.begin(), range.begin() + 2);
    EXPECT_EQ(DLTracks[track_].staffCount, 1) << "upper voices alone did not make one staff";
}

}  // namespace
