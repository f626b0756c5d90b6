// Fepple cuts: their names, the kind test (a kept one is no Fepple), keeping one, and deleting them at a
// playback start (from the number after the current Fepple on) and before a save (all unkept ones). The
// Feps and their cuts are built by the tests on the FepList fixture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../document/fep_owned_track_fixture.h"
#include "document/feps/fep_cut_hooks.h"
#include "document/notes/note_set.h"
#include "document/timing/playback_start_time.h"
#include "document/feps/fep_list_table.h"
#include "document/feps/fepple_kind.h"
#include "render/fepple_cuts.h"
#include "render/playback_render_state.h"
#include "render/playback_state.h"
#include "support/scoped_hook.h"
#include "support/watched_changes.h"

namespace {

// One cut of the fixture Fep: its flags and Fepple number; every cut gets a loaded track.
struct CutSpec {
    uint16_t flags;
    uint16_t number;
};

// Builds one Fep at index 0 with cuts as the test describes them. Deleting moves later cuts down,
// so tests tell the survivors apart by name rather than by index.
class FeppleCuts : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        // The idle state: no loop active, no track, no times and nothing to render anew. TearDown
        // sets it again because DLPlaybackLoopBegin changes this global.
        PlaybackLoop = PlaybackLoopState{0, -1, -1.0f, -1.0f, 0};
        PlaybackPreviewing = false;
        PlaybackStartTime = 0.0;
    }
    void TearDown() override {
        PlaybackLoop = PlaybackLoopState{0, -1, -1.0f, -1.0f, 0};
        FepOwnedTrackFixture::TearDown();
    }

    // The Fep owns track 0; each cut owns a track of its own and is named after its place.
    void MakeFep(const std::vector<CutSpec>& specs) {
        // The Fep's own track and those of the cuts must exist before MakeFepList, which is given
        // their numbers.
        fepTrack = AddTrack(FixtureTrack{{FixtureNote{0.0f, 1.0f}}});
        std::vector<int32_t> tracks;
        for (size_t i = 0; i < specs.size(); ++i) tracks.push_back(AddTrack(FixtureTrack{{FixtureNote{0.0f, 1.0f}}}));
        ASSERT_TRUE(MakeFepList(fepTrack, tracks)) << "the fixture Fep could not be made";
        for (size_t i = 0; i < specs.size(); ++i) {
            FepCutEntry& cut = FepListEntries[0].cuts[i];
            cut.flags = specs[i].flags;
            cut.feppleNumber = specs[i].number;
            // Cut 0 becomes "cut A", cut 1 "cut B" and so on.
            const std::u16string name = u"cut " + std::u16string(1, static_cast<char16_t>(u'A' + i));
            // Runs one step past the last character to write the terminator, which CutNames needs
            // to read the name back.
            for (size_t k = 0; k <= name.size(); ++k) cut.name[k] = k < name.size() ? name[k] : 0;
            // Each cut's track names the Fep's track as its audio track.
            DLTracks[tracks[i]].audioTrack = static_cast<uint16_t>(fepTrack);
        }
    }

    // The names of the Fep's cuts, in order.
    static std::vector<std::u16string> CutNames() {
        std::vector<std::u16string> names;
        const FepListEntry& entry = FepListEntries[0];
        // Reads up to the current count, so after a deletion only the cuts still in the list show.
        for (uint32_t i = 0; i < entry.cutCount; ++i) names.emplace_back(entry.cuts[i].name);
        return names;
    }

    static bool TrackInUse(int32_t track) { return (DLTracks[track].flags & kTrackSlotInUse) != 0; }

    int32_t fepTrack = -1;
};

// Numbers from 4 to 20 take "th" whatever their last digit, which covers 11, 12 and 13. Outside
// that range the last digit decides: 21 gets "st", 22 "nd" and 100 "th".
TEST(FeppleNames, OrdinalsFollowTheLastDigitOutsideFourToTwenty) {
    const struct {
        uint32_t n;
        std::u16string name;
    } cases[] = {{1, u"1st Fepple"},  {2, u"2nd Fepple"},   {3, u"3rd Fepple"},    {4, u"4th Fepple"},
                 {11, u"11th Fepple"}, {12, u"12th Fepple"}, {13, u"13th Fepple"}, {20, u"20th Fepple"},
                 {21, u"21st Fepple"}, {22, u"22nd Fepple"}, {112, u"112nd Fepple"}, {100, u"100th Fepple"}};
    for (const auto& c : cases) {
        char16_t name[128] = {};
        FeppleName(name, c.n);
        EXPECT_EQ(std::u16string(name), c.name) << "Fepple " << c.n << " got the wrong name";
    }
}

TEST_F(FeppleCuts, OnlyTheKindBitsEightMakeAFepple) {
    MakeFep({{0, 0}, {kFepCutKindFepple, 1}, {kFepCutKindFepple | kFepCutFeppleKept, 2},
             {kFepCutKindFepple | kFepCutFeppleAtWrap, 3}});
    // Keeping takes the Fepple kind away, while the mark for a wrap leaves it in place. Each cut
    // is asked about twice, by its indices and by its track, and both answers must agree.
    const bool expected[] = {false, true, false, true};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(FepCutIsFepple(0, i), expected[i]) << "cut " << i << " has the wrong Fepple kind";
        EXPECT_EQ(FepIsFeppleCut(FepListEntries[0].cuts[i].track), expected[i])
            << "the track of cut " << i << " has the wrong Fepple kind";
    }
    EXPECT_FALSE(FepCutIsFepple(-1, 1)) << "a negative Fep index was taken for a Fepple";
    EXPECT_FALSE(FepCutIsFepple(0, -1)) << "a negative cut index was taken for a Fepple";
    EXPECT_FALSE(FepIsFeppleCut(fepTrack)) << "the Fep's own track was taken for a Fepple";
}

TEST_F(FeppleCuts, PlaybackStartDeletesTheFepplesAfterTheCurrentOne) {
    MakeFep({{0, 0}, {kFepCutKindFepple, 1}, {kFepCutKindFepple, 2}, {kFepCutKindFepple, 3},
             {kFepCutKindFepple | kFepCutFeppleKept, 4}, {kFepCutKindFepple, 4}});
    // Track numbers are read before the deletion, as afterwards these indices no longer lead to
    // the same cuts.
    const int32_t third = FepListEntries[0].cuts[3].track;
    const int32_t fourth = FepListEntries[0].cuts[5].track;
    // currentCut counts from 1, so 3 means cuts[2], which is "cut C" with Fepple number 2.
    FepListEntries[0].currentCut = 3;  // the second Fepple
    DLCurrentTrack = FepListEntries[0].cuts[2].track;
    // Deletion starts at number 3, one after the current Fepple. "cut D" (3) and "cut F" (4) go,
    // and "cut E" stays although its number is 4 too, because it is kept.
    DLPlaybackLoopBegin(-1);
    EXPECT_EQ(CutNames(), (std::vector<std::u16string>{u"cut A", u"cut B", u"cut C", u"cut E"}))
        << "playback on the second Fepple should delete Fepples 3 and up and keep the rest";
    // Both deleted cuts lay behind the current one, so its place in the list doesn't move.
    EXPECT_EQ(FepListEntries[0].currentCut, 3) << "the second Fepple stopped being the current cut";
    EXPECT_FALSE(TrackInUse(third)) << "the third Fepple's track was not freed";
    EXPECT_FALSE(TrackInUse(fourth)) << "the fourth Fepple's track was not freed";
}

TEST_F(FeppleCuts, PlaybackStartOnTheFepDeletesEveryFeppleAndKeepsTheCurrentCut) {
    MakeFep({{kFepCutKindFepple, 1}, {0, 0}, {kFepCutKindFepple, 2}});
    // An ordinary cut has no Fepple before it to preserve, so deletion starts at number 1 and
    // takes both Fepples. The one in front of "cut B" shifts it down, and currentCut must go from
    // 2 to 1 to stay on it.
    FepListEntries[0].currentCut = 2;  // the ordinary cut, behind a Fepple
    DLCurrentTrack = FepListEntries[0].cuts[1].track;
    DLPlaybackLoopBegin(-1);
    EXPECT_EQ(CutNames(), std::vector<std::u16string>{u"cut B"}) << "every Fepple should go from number 1 on";
    EXPECT_EQ(FepListEntries[0].currentCut, 1) << "the current cut did not follow its FepCut down";
}

TEST_F(FeppleCuts, DeletingBeforeASaveDropsEveryUnkeptFepple) {
    // The numbers are out of order on purpose: before a save neither the number nor the mark for a
    // wrap counts, only whether the cut is an unkept Fepple.
    MakeFep({{kFepCutKindFepple, 5}, {0, 0}, {kFepCutKindFepple | kFepCutFeppleKept, 1},
             {kFepCutKindFepple | kFepCutFeppleAtWrap, 1}});
    DLDeleteFeppleCuts(fepTrack);
    EXPECT_EQ(CutNames(), (std::vector<std::u16string>{u"cut B", u"cut C"}))
        << "saving should drop every unkept Fepple and nothing else";
}

TEST_F(FeppleCuts, ADeletedFeppleTakesItsStoredSelectionSetsWithIt) {
    MakeFep({{0, 0}, {kFepCutKindFepple, 1}});
    NoteSetsInit();
    FepCutEntry& kept = FepListEntries[0].cuts[0];
    FepCutEntry& fepple = FepListEntries[0].cuts[1];
    const NoteSet* keptSet = NoteSetAppendNew(static_cast<int16_t>(kept.track), 1, true);
    const NoteSet* selection = NoteSetAppendNew(static_cast<int16_t>(fepple.track), 1, true);
    const NoteSet* range = NoteSetAppendNew(static_cast<int16_t>(fepple.track), 1, true);
    ASSERT_NE(keptSet, nullptr);
    ASSERT_NE(selection, nullptr);
    ASSERT_NE(range, nullptr);
    // The ids are copied while the sets exist. After the deletion a set can only be asked for by
    // id, since its pointer may no longer be valid.
    const uint32_t keptId = keptSet->id;
    const uint32_t selectionId = selection->id;
    const uint32_t rangeId = range->id;
    // The kept cut has a set as well, to show that the deletion takes the sets of the deleted cut
    // and not every stored one.
    kept.selectionSetId = keptId;
    fepple.selectionSetId = selectionId;
    fepple.rangeSetId = rangeId;

    DLDeleteFeppleCuts(fepTrack);
    ASSERT_EQ(FepListEntries[0].cutCount, 1);
    EXPECT_EQ(NoteSetFind(selectionId), nullptr) << "the Fepple's stored selection outlived it";
    EXPECT_EQ(NoteSetFind(rangeId), nullptr) << "the Fepple's stored time range outlived it";
    EXPECT_NE(NoteSetFind(keptId), nullptr) << "the kept cut lost its stored selection";
    // The surviving set is removed by hand, and the cut's id is cleared so that it doesn't name a
    // set that is gone.
    NoteSetRemove(keptId);
    FepListEntries[0].cuts[0].selectionSetId = 0;
}

TEST_F(FeppleCuts, KeepingAFeppleCutsItsNameMarksItKeptAndTheFepChanged) {
    MakeFep({{kFepCutKindFepple, 1}, {kFepCutKindFepple | kFepCutFeppleAtWrap, 2}, {0, 0}});
    FepCutEntry& cut = FepListEntries[0].cuts[0];
    // A name of 127 characters with its terminator at index 127, long enough that keeping has to
    // shorten it.
    for (int32_t k = 0; k < 127; ++k) cut.name[k] = u'x';
    cut.name[127] = 0;
    // Cleared first, so that the flag found below can only come from DLKeepFepple.
    FepListEntries[0].flags &= static_cast<uint16_t>(~kFepChanged);

    DLKeepFepple(0, 0);
    EXPECT_EQ(std::u16string(cut.name), std::u16string(123, u'x')) << "a kept Fepple's name was not cut to 123";
    EXPECT_FALSE(FepIsFeppleCut(cut.track)) << "a kept Fepple is still taken for a Fepple";
    EXPECT_NE(FepListEntries[0].flags & kFepChanged, 0) << "keeping a Fepple did not mark its Fep changed";

    // A Fepple made at a wrap refuses to be kept, and an ordinary cut is left alone, so only the
    // first of the three calls changes its cut.
    DLKeepFepple(0, 1);
    EXPECT_TRUE(FepCutIsFepple(0, 1)) << "a Fepple made at a wrap was kept";
    DLKeepFepple(0, 2);
    EXPECT_EQ(FepListEntries[0].cuts[2].flags, 0) << "keeping an ordinary cut changed its flags";
}

TEST_F(FeppleCuts, TheExpandedSettingFollowsAFepWithAFeppleOnly) {
    WatchedChanges statusSaves(DocumentChange::SessionStatusChanged);
    // In the first two rows the setting starts opposite to what the Fep shows, so a missing update
    // can't pass unnoticed. In the last, the Fep is expanded and the setting starts at 0: had the
    // kept cut counted as a Fepple, the setting would become 1 and be stored.
    const struct {
        const char* what;
        uint16_t cutFlags;
        bool shown;
        uint8_t before;
        uint8_t after;
        int saves;
    } cases[] = {
        {"a Fep with a Fepple shown expanded", kFepCutKindFepple, true, 0, 1, 1},
        {"a Fep with a Fepple shown folded", kFepCutKindFepple, false, 1, 0, 1},
        {"a Fep whose only Fepple is kept", kFepCutKindFepple | kFepCutFeppleKept, true, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row builds its own list, so the previous one is dropped first.
        FepListReset();
        MakeFep({{c.cutFlags, 1}});
        FepListEntries[0].flags = c.shown ? kFepShowCuts : 0;
        FeppleExpandedSetting = c.before;
        // Cleared after the setup, so that only changes reported by the call below are counted.
        statusSaves.Clear();
        DLFeppleRememberExpanded(0);
        EXPECT_EQ(FeppleExpandedSetting, c.after) << "the expanded setting does not follow the Fep";
        EXPECT_EQ(statusSaves.Count(), static_cast<size_t>(c.saves))
            << "the status file was stored when it should not be, or not stored";
    }
    // The setting is a global that the fixture's TearDown here doesn't reset, so the test puts it
    // back to 0 itself.
    FeppleExpandedSetting = 0;
}

}  // namespace
