// FepCuts of a Fep: unique numbered and given names, the 255 limit, deleting with the current cut
// number kept on its FepCut, moving the current FepCut, hidden bracketed names, tags in the display
// name, cutting the selection out into a new FepCut, and binding the array to the tracks a loaded file
// brought: rebound in order when the count matches, made anew after the tracks (the document read again
// for their headers) when it does not, also for a Fep on a track above 255.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/activation/fep_activation.h"
#include "document/timing/bar_lines.h"
#include "document/feps/fep_cut_array.h"
#include "document/feps/fep_cut_hooks.h"
#include "document/feps/fep_cuts.h"
#include "document/feps/fep_view_hooks.h"
#include "document/notes/note_set.h"
#include "fep_owned_track_fixture.h"
#include "platform/wide_string.h"
#include "support/scoped_hook.h"
#include "support/watched_changes.h"

namespace {

struct Recorded {
    int32_t saves = 0;
    std::vector<int32_t> documentReads;  // the entries whose document was read again
};
// The hook lambdas capture nothing, so they write here. It outlives each test and SetUp resets it.
Recorded recorded;

FepCutHooks RecordingHooks() {
    FepCutHooks hooks = InstalledHook(SetFepCutHooks);
    hooks.saveFepList = [] { ++recorded.saves; };
    // Reports success without reading anything, so the tracks a test has built stay as they are
    // and only the request is noted.
    hooks.loadEntryDocument = [](int32_t fep) {
        recorded.documentReads.push_back(fep);
        return true;
    };
    // Bits 0 to 2 get short texts that a test can spell out. The rest share a long one, so that
    // many tags together overrun the display name.
    hooks.tagText = [](uint32_t k) -> const char16_t* {
        static const char16_t* const kTexts[] = {u"Verse", u"Chorus", u"Bridge"};
        return k < 3 ? kTexts[k] : u"Long tag text that takes room";
    };
    return hooks;
}

// Fixture with one Fep on track 0 and no FepCuts yet. FepList saves and document reads are only
// recorded, tag texts are fixed, and activation runs the real FepActivate.
class FepCutOperations : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        // Comes before the lines below that write through NoteSelectionSet.
        NoteSetsInit();
        recorded = Recorded{};
        FixtureTrack fep;
        // One-second notes at 0.5, 2.5 and 4.5 s. With the bar lines set below at 2, 4, 6 and 8 s,
        // bars 1 to 3 hold one note each and bar 4 is empty.
        for (float start : {0.5f, 2.5f, 4.5f}) fep.notes.push_back(FixtureNote{start, start + 1.0f});
        ASSERT_EQ(AddTrack(fep), 0);
        SetBarLines(0, {2.0f, 4.0f, 6.0f, 8.0f});
        ASSERT_TRUE(MakeFepList(0));
        FepListEntries[0].fepperState = kFepperStateFinished;
        NoteSelectionSet->count = 0;
        NoteSelectionSet->start = NoteSelectionSet->end = -1.0f;
    }
    void TearDown() override {
        // The selection is shared state that outlives the fixture, so it is emptied here and does
        // not reach the next test.
        NoteSelectionSet->count = 0;
        NoteSelectionSet->start = NoteSelectionSet->end = -1.0f;
        FepOwnedTrackFixture::TearDown();
    }

    static std::u16string Name(int32_t cut) { return FepListEntries[0].cuts[cut].name; }
    static int32_t Add(const char16_t* name = nullptr, int32_t trackless = 0) {
        // Stays -1 when FepCutAdd stores no index, which is how the tests recognise a refusal.
        int32_t index = -1;
        FepCutAdd(0, name, 0, &index, trackless, 0);
        return index;
    }

    ScopedHook<FepCutHooks> hooks_{SetFepCutHooks, RecordingHooks()};
    ScopedHook<FepViewHooks> view_{SetFepViewHooks, [] {
        FepViewHooks hooks = InstalledHook(SetFepViewHooks);
        hooks.activate = FepActivate;
        return hooks;
    }()};
};

TEST_F(FepCutOperations, UnnamedCutsAreNumberedAndAFreedNumberIsTakenAgain) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Add(), i) << "an unnamed FepCut was not added";
    EXPECT_EQ(Name(0), u"FepCut 1");
    EXPECT_EQ(Name(2), u"FepCut 3") << "the third FepCut is not numbered 3";
    // Kept before the deletion, since afterwards index 0 holds another FepCut and the track could
    // no longer be looked up.
    const int32_t track = FepListEntries[0].cuts[0].track;
    ASSERT_GE(track, 0) << "the FepCut got no track";
    EXPECT_EQ(std::u16string(DLTracks[track].name), u"FepCut 1") << "the track does not carry the FepCut's name";
    EXPECT_EQ(DLTracks[track].audioTrack, 0) << "the FepCut's track is not owned by the Fep's track";
    // Created after the three additions, so it counts only what the deletion below reports.
    WatchedChanges dropped(DocumentChange::FepCutHistoryDropped);
    FepCutDelete(0, 0, 0);
    ASSERT_EQ(dropped.Count(), 1u) << "deleting a loaded FepCut did not drop its undo history once";
    EXPECT_EQ(dropped.Seen()[0].track, track) << "the history of another track was dropped";
    ASSERT_EQ(FepListEntries[0].cutCount, 2);
    EXPECT_EQ(Name(0), u"FepCut 2") << "the later FepCuts did not move down";
    // The array now holds "FepCut 2" and "FepCut 3". The new one goes to the end, at index 2, but
    // takes the lowest free number, 1, so order and numbering no longer agree.
    ASSERT_EQ(Add(), 2);
    EXPECT_EQ(Name(2), u"FepCut 1") << "the freed number was not taken again";
    // One save after four additions and one deletion: adding a FepCut does not save the FepList by
    // itself.
    EXPECT_EQ(recorded.saves, 1) << "deleting a FepCut did not save the FepList";
}

TEST_F(FepCutOperations, AGivenNameCollidesInAnyLetterCase) {
    Add(u"Verse");
    Add(u"VERSE");
    // "verse" collides with "Verse", and "verse 2" with "VERSE 2", so 3 is the first free number.
    // The typed letter case is kept in each name; only the comparison ignores it.
    Add(u"verse");
    EXPECT_EQ(Name(0), u"Verse");
    EXPECT_EQ(Name(1), u"VERSE 2") << "a name in other letter case did not collide";
    EXPECT_EQ(Name(2), u"verse 3");
    EXPECT_EQ(FepCutFindByName(0, u"vErSe 2"), 1) << "finding by name is not case-insensitive";
    EXPECT_EQ(FepCutFindByName(0, u""), -1) << "an empty name found a FepCut";
    EXPECT_EQ(FepCutFindByName(-1, u"Verse"), -1) << "a negative index found a FepCut";
}

TEST_F(FepCutOperations, The256thIsRefused) {
    // Added without tracks, so the limit reached is that of the FepCuts and not that of the track
    // list.
    for (int i = 0; i < 255; ++i) ASSERT_EQ(Add(nullptr, 1), i) << "FepCut " << i << " was refused";
    EXPECT_EQ(Add(nullptr, 1), -1) << "a 256th FepCut was added";
    EXPECT_EQ(FepListEntries[0].cutCount, 255) << "the count passed 255";
}

TEST_F(FepCutOperations, DeletingKeepsTheCurrentCutOnItsFepCut) {
    // Mind the two ways of counting: currentCut is 1-based with 0 for the Fep itself, while
    // deleted is a 0-based index. Current 2 and deleted 1 therefore mean the same FepCut.
    struct Row {
        const char* name;
        int32_t currentFep;
        uint8_t currentCut;  // before
        int32_t deleted;
        uint8_t after;       // the entry's current cut number afterwards
    };
    // Deleting index 0 under current cut 3 gives 2, as the FepCut moved down one place. For an
    // entry that is not current the number is left alone, even when it now names the next FepCut,
    // unless it passes the count: 3 with two left becomes 0.
    const Row rows[] = {
        {"the current FepCut shows the Fep", 0, 2, 1, 0},
        {"one before the current keeps it current", 0, 3, 0, 2},
        {"one after the current changes nothing", 0, 1, 2, 1},
        {"the current of an entry not current stays", -1, 2, 1, 2},
        {"a number left past the count becomes 0", -1, 3, 2, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        while (FepListEntries[0].cutCount > 0) FepCutDelete(0, 0, 0);
        for (int i = 0; i < 3; ++i) Add();
        CurrentFep = row.currentFep;
        FepListEntries[0].currentCut = row.currentCut;
        // Makes the current track agree with the current cut number, which is one more than the
        // array index.
        DLCurrentTrack = FepListEntries[0].cuts[row.currentCut - 1].track;
        FepCutDelete(0, row.deleted, 0);
        EXPECT_EQ(FepListEntries[0].cutCount, 2);
        EXPECT_EQ(FepListEntries[0].currentCut, row.after) << "the current cut number is wrong";
    }
    while (FepListEntries[0].cutCount > 0) FepCutDelete(0, 0, 0);
    // An empty array is a null pointer and not an allocation of length 0, so check cutCount before
    // touching cuts.
    EXPECT_EQ(FepListEntries[0].cuts, nullptr) << "deleting the last FepCut kept the array";
}

TEST_F(FepCutOperations, MovingTheCurrentFepCutKeepsItCurrent) {
    for (int i = 0; i < 4; ++i) Add();
    FepListEntries[0].currentCut = 2;  // "FepCut 2"
    // The third argument is the place to move to and the fourth the place to move from, where -1
    // stands for the current FepCut. The order 1, 2, 3, 4 becomes 1, 3, 4, 2 and the current
    // number goes from 2 to 4.
    FepCutMove(0, 0, 3, -1, 0);
    EXPECT_EQ(Name(3), u"FepCut 2") << "the FepCut did not move to the end";
    EXPECT_EQ(FepListEntries[0].currentCut, 4) << "the moved FepCut is no longer current";
    FepListEntries[0].currentCut = 1;  // "FepCut 1", passed over by the next move
    // Moves index 3 to index 0, giving 2, 1, 3, 4. "FepCut 1" is pushed from the first place to
    // the second, so the current number must rise from 1 to 2.
    FepCutMove(0, 0, 0, 3, 0);
    EXPECT_EQ(Name(0), u"FepCut 2") << "the FepCut did not move back to the front";
    EXPECT_EQ(FepListEntries[0].currentCut, 2) << "the current FepCut passed over lost its place";
    // Place 99 is clamped to index 3, the last of four, and the order becomes 1, 3, 4, 2 again.
    FepCutMove(0, 0, 99, 0, 0);
    EXPECT_EQ(Name(3), u"FepCut 2") << "a move past the end was not clamped to the last place";
}

TEST_F(FepCutOperations, BracketedNamesAreHiddenAndTagsShowInTheName) {
    // Both brackets are needed to hide a name, and they must be two characters: "[" alone is
    // listed, while "[]" with nothing between is hidden.
    const struct {
        const char16_t* name;
        bool listed;
    } rows[] = {{u"[x]", false}, {u"[", true}, {u"[]", false}, {u"x]", true}, {u"Take", true}};
    for (const auto& row : rows) {
        const int32_t index = Add(row.name);
        EXPECT_EQ(FepCutIsListed(0, index), row.listed) << "the listing of a FepCut named " << index << " is wrong";
    }
    FepCutEntry& cut = FepListEntries[0].cuts[4];
    EXPECT_EQ(std::u16string(FepCutTaggedName(&cut)), u"Take") << "an untagged name changed";
    // Bits 0 and 2 select the first and third text of the tagText hook, joined by a comma in bit
    // order.
    cut.tags = 0b101;
    EXPECT_EQ(std::u16string(FepCutTaggedName(&cut)), u"Take [Verse,Bridge]") << "the tags are not shown";
    // All 32 tags: 29 of them have the 29-character text, 841 characters before any comma, so the
    // name has to be cut. The closing bracket must still fit within the limit.
    cut.tags = 0xFFFFFFFF;
    const std::u16string full = FepCutTaggedName(&cut);
    EXPECT_LE(full.size(), 189u) << "the tagged name passed its limit";
    EXPECT_EQ(full.back(), u']') << "a cut tagged name is not closed";
}

TEST_F(FepCutOperations, TheCurrentFepCutsTagsChangeAndMarkIt) {
    Add();
    CurrentFep = 0;
    // The Fep is current but shows itself, not a FepCut. The tag calls must go by the cut number
    // here and not fall back to the first FepCut.
    FepListEntries[0].currentCut = 0;
    FepCutEntry& cut = FepListEntries[0].cuts[0];
    // Cleared first, since adding the FepCut may have marked it and the check below would then
    // prove nothing.
    cut.flags &= static_cast<uint16_t>(~kFepCutChanged);
    CurrentFepCutSetTags(4, true);
    EXPECT_EQ(cut.tags, 0u) << "tags changed without a current FepCut";
    EXPECT_EQ(cut.flags & kFepCutChanged, 0) << "a FepCut was marked without a current FepCut";
    FepListEntries[0].currentCut = 1;
    // Traced through the steps: setting 4 replaces the tags and gives 4, adding 1 gives 5, and
    // toggling 4 gives 1. The second argument of CurrentFepCutSetTags chooses between replacing
    // and adding.
    const struct {
        const char* what;
        void (*change)();
    } steps[] = {
        {"set", [] { CurrentFepCutSetTags(4, true); }},
        {"added", [] { CurrentFepCutSetTags(1, false); }},
        {"toggled", [] { CurrentFepCutToggleTags(4); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Cleared before each step, so that every kind of change has to mark the FepCut on its
        // own.
        cut.flags &= static_cast<uint16_t>(~kFepCutChanged);
        step.change();
        EXPECT_NE(cut.flags & kFepCutChanged, 0) << "the FepCut was not marked";
    }
    EXPECT_EQ(CurrentFepCutTags(), 1u) << "the tags were not set, added and toggled";
    EXPECT_EQ(CurrentFepCutTrack(), FepListEntries[0].cuts[0].track) << "the current FepCut's track is wrong";
}

TEST_F(FepCutOperations, CuttingOutTheSelection) {
    CurrentFep = 0;
    DLCurrentTrack = 0;
    // The result is the new FepCut's track, not its index in the array, so it indexes DLTracks
    // directly. SetUp left the selection empty.
    const int32_t empty = FepCutFromSelection();
    ASSERT_GE(empty, 0) << "no FepCut was cut out of an empty selection";
    EXPECT_EQ(DLTracks[empty].barCount, 1u) << "an empty selection did not give one bar";
    EXPECT_EQ(DLTracks[empty].noteLists[0].count, 0u) << "an empty selection gave notes";

    // The notes of bars 2 and 3 (2 s .. 6 s): the FepCut starts with those bars at 0.
    NoteSelectionSet->indexes[0] = 1;
    NoteSelectionSet->indexes[1] = 2;
    NoteSelectionSet->count = 2;
    NoteSelectionSet->start = 2.5f;  // the range selecting the notes sets
    NoteSelectionSet->end = 5.5f;
    const int32_t cut = FepCutFromSelection();
    ASSERT_GE(cut, 0) << "no FepCut was cut out of the selection";
    // The source bars end at 4 and 6 s. Less the 2 s where bar 2 begins, they end at 2 and 4 s.
    EXPECT_EQ(BarLines(cut), (std::vector<float>{2.0f, 4.0f})) << "the FepCut does not hold the covering bars";
    ASSERT_EQ(DLTracks[cut].noteLists[0].count, 2u) << "the selected notes were not copied";
    // The same 2 s come off the notes: 2.5 becomes 0.5 and 4.5 becomes 2.5. The lead before the
    // first note is kept, as the cut begins at the bar line and not at the note.
    EXPECT_NEAR(NoteAt(cut, 0).start, 0.5f, 1e-4) << "the notes did not keep their place in their bars";
    EXPECT_NEAR(NoteAt(cut, 1).start, 2.5f, 1e-4) << "the notes did not keep their place in their bars";
    EXPECT_NE(FepListEntries[0].flags & kFepShowCuts, 0) << "the Fep's FepCuts are not shown";
}

TEST_F(FepCutOperations, ARebindGivesTheLoadedTracksToTheCutsInOrder) {
    for (int i = 0; i < 2; ++i) Add(nullptr, 1);  // two FepCuts read from the FepList file, no tracks
    std::vector<int32_t> tracks;
    for (int i = 0; i < 2; ++i) {
        tracks.push_back(AddTrack(FixtureTrack{}));
        // Ownership is the owner's track index, 0 here. This is what lets the rebuild find the
        // track as one of the Fep's cut tracks.
        DLTracks[tracks.back()].audioTrack = 0;
    }
    // Two FepCuts meet two owned tracks, so the existing entries are kept and bound in array
    // order, without another document read.
    FepCutRebuildFromTracks(0);
    ASSERT_EQ(FepListEntries[0].cutCount, 2) << "a rebind changed the number of FepCuts";
    EXPECT_EQ(FepListEntries[0].cuts[0].track, tracks[0]) << "the first FepCut did not get the first track";
    EXPECT_EQ(FepListEntries[0].cuts[1].track, tracks[1]) << "the second FepCut did not get the second track";
    EXPECT_EQ(Name(1), u"FepCut 1") << "a rebind renamed a FepCut";
    EXPECT_TRUE(recorded.documentReads.empty()) << "a rebind read the document again";
}

TEST_F(FepCutOperations, ARebuildWithAnotherCountMakesTheCutsAfterTheTracks) {
    for (const char16_t* name : {u"Intro", u"Verse", u"Outro"}) Add(name, 1);  // read from the FepList file
    // Read now because the rebuild makes new entries in place of these.
    const uint32_t oldId = FepListEntries[0].cuts[0].fepId;
    std::vector<int32_t> tracks;
    for (const char16_t* name : {u"Chorus", u"Bridge"}) {
        tracks.push_back(AddTrack(FixtureTrack{}));
        WideCopy(DLTracks[tracks.back()].name, kTrackNameUnits, name);
        DLTracks[tracks.back()].audioTrack = 0;
    }
    // Three FepCuts meet two owned tracks. Were this one counted too, the numbers would match at
    // three and the rebuild would wrongly rebind the old FepCuts, so it guards the ownership test.
    const int32_t stranger = AddTrack(FixtureTrack{});  // a track of no document
    DLTracks[stranger].audioTrack = 0xFFFF;
    FepCutRebuildFromTracks(0);
    ASSERT_EQ(FepListEntries[0].cutCount, 2) << "the FepCuts do not follow the cut tracks of the file";
    for (int32_t k = 0; k < 2; ++k) {
        EXPECT_EQ(FepListEntries[0].cuts[k].track, tracks[k]) << "a FepCut got the wrong track";
        EXPECT_NE(FepListEntries[0].cuts[k].fepId, 0u) << "a rebuilt FepCut has no id";
    }
    EXPECT_NE(FepListEntries[0].cuts[0].fepId, oldId) << "a rebuilt FepCut kept an old FepCut's id";
    EXPECT_EQ(Name(0), u"Chorus") << "a rebuilt FepCut is not named after its track";
    EXPECT_EQ(Name(1), u"Bridge") << "a rebuilt FepCut is not named after its track";
    // Exactly one read, of entry 0. The new entries have only what their tracks carry, and the
    // headers supply the rest.
    EXPECT_EQ(recorded.documentReads, std::vector<int32_t>{0}) << "the document was not read again for its headers";
}

TEST_F(FepCutOperations, ARebuildFindsTheCutsOfAFepOnTrack300) {
    while (DLNumTracks < 301) ASSERT_GE(AddTrack(FixtureTrack{}), 0);
    // 300 does not fit in 8 bits, where it would become 44. An owner number narrowed on the way
    // would miss the FepCut's track.
    FepListEntries[0].track = 300;
    const int32_t cutTrack = AddTrack(FixtureTrack{});
    DLTracks[cutTrack].audioTrack = 300;
    DLTracks[cutTrack].name[0] = u'B';
    DLTracks[cutTrack].name[1] = 0;
    // The entry has no FepCuts and the file brought one track, so the counts differ and the FepCut
    // is made from the track, name included.
    FepCutRebuildFromTracks(0);
    ASSERT_EQ(FepListEntries[0].cutCount, 1) << "the Fep on track 300 lost its FepCut";
    EXPECT_EQ(FepListEntries[0].cuts[0].track, cutTrack) << "the FepCut was not bound to its track";
    EXPECT_EQ(Name(0), u"B") << "the FepCut was not named after its track";
}

}  // namespace
