// The changed marks that the save questions read, the panel marks of bulk operations, and the reveal
// mark that makes the FepList panel scroll to a document.
#include <gtest/gtest.h>

#include "document/feps/fep_reveal_mark.h"
#include "fep_list_fixture.h"
#include "support/watched_changes.h"
#include "document/feps/fep_list_marks.h"

namespace {

// Tests FepListSetChanged, whose cut argument counts from zero, with -1 for the Fep itself. The
// marks are bits in the flags of the Fep and of each FepCut, and a loaded Fep's cuts keep theirs
// independently.
class FepChangedMarks : public FepListFixture {
protected:
    // A loaded Fep with three cuts; the Fep and cuts 0 and 1 start marked changed.
    int32_t AddChangedFep() {
        // Cut 2 is left unmarked, so a test can see both a mark being set and the existing ones
        // being kept or cleared.
        int32_t index = AddFep(u"Song", 0, {1, 2, 3});
        FepListEntry& entry = FepListEntries[index];
        entry.flags |= kFepChanged;
        entry.cuts[0].flags |= kFepCutChanged;
        entry.cuts[1].flags |= kFepCutChanged;
        return index;
    }

    static bool CutChanged(int32_t index, int32_t cut) {
        return (FepListEntries[index].cuts[cut].flags & kFepCutChanged) != 0;
    }
};

// Naming a cut moves the change to that cut: the Fep's own bit is cleared, cut 2 gains its bit,
// and cuts 0 and 1 keep theirs.
TEST_F(FepChangedMarks, SettingOneCutClearsTheFepAndMarksOnlyThatCut) {
    int32_t index = AddChangedFep();
    FepListSetChanged(index, true, 2);
    EXPECT_EQ(FepListEntries[index].flags & kFepChanged, 0) << "the Fep itself stayed marked changed";
    EXPECT_TRUE(CutChanged(index, 2)) << "the FepCut that changed was not marked";
    EXPECT_TRUE(CutChanged(index, 0)) << "marking one FepCut cleared the mark of another";
    EXPECT_TRUE(CutChanged(index, 1)) << "marking one FepCut cleared the mark of another";
}

// With false the cut number does not limit the call: cut 2 is named, yet the marks of the Fep and
// of cuts 0 and 1 go too.
TEST_F(FepChangedMarks, ClearingRemovesEveryMark) {
    int32_t index = AddChangedFep();
    FepListSetChanged(index, false, 2);
    EXPECT_EQ(FepListEntries[index].flags & kFepChanged, 0) << "a saved Fep still shows as changed";
    for (int32_t cut = 0; cut < 3; ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(CutChanged(index, cut)) << "a saved Fep's FepCut still shows as changed";
    }
}

// Goes through the special arguments in turn, each step starting from the marks the one before
// left.
TEST_F(FepChangedMarks, TheFepItselfAndUnloadedFeps) {
    int32_t index = AddChangedFep();
    FepListSetChanged(index, true, -1);
    EXPECT_NE(FepListEntries[index].flags & kFepChanged, 0) << "a changed Fep was not marked";
    EXPECT_TRUE(CutChanged(index, 0)) << "marking the Fep touched its FepCuts";

    // The Fep's mark is still set from the call with -1, so its clearing can be seen here. The Fep
    // has three cuts, and number 7 marks none of them.
    FepListSetChanged(index, true, 7);  // no such cut: only the Fep's own mark is cleared
    EXPECT_EQ(FepListEntries[index].flags & kFepChanged, 0) << "the Fep's mark survived";
    EXPECT_TRUE(CutChanged(index, 0)) << "a missing FepCut's change cleared another's mark";

    // The track alone decides this. The call asks to mark cut 0, but without a track it clears
    // every mark, including the one asked for.
    FepListEntries[index].track = -1;  // unloaded: nothing can be changed, so every mark goes
    FepListSetChanged(index, true, 0);
    EXPECT_FALSE(CutChanged(index, 0)) << "an unloaded Fep kept a FepCut marked changed";
    EXPECT_FALSE(CutChanged(index, 1)) << "an unloaded Fep kept a FepCut marked changed";

    // The list has one entry, so 5 is out of range. Nothing is compared; the call just has to
    // return.
    FepListSetChanged(5, true, -1);  // a missing entry is ignored
}

// Uses the plain list fixture, since these marks need no prepared changes.
class FepPanelMarks : public FepListFixture {};

// Palettes and loop categories are recognized by the delimiters in their names, #...# and ]...[.
// With true both kinds are left out, with false they are marked as well.
TEST_F(FepPanelMarks, MarkingSkipsPalettesOnlyWhenAsked) {
    int32_t song = AddFep(u"Song");
    int32_t strings = AddFep(u"#Strings#");
    int32_t loops = AddFep(u"]World Music[");
    // Declared after the entries are added, so the refresh counted below comes from the marking.
    const WatchedChanges refreshes(DocumentChange::PanelsRefresh);

    FepListMarkEntries(true);
    EXPECT_NE(FepListEntries[song].flags & kFepMarked, 0) << "an ordinary Fep was not marked";
    EXPECT_EQ(FepListEntries[strings].flags & kFepMarked, 0) << "a built-in palette was marked";
    EXPECT_EQ(FepListEntries[loops].flags & kFepMarked, 0) << "a loop category was marked";
    // Just more than zero is asked for, so the number of refreshes per call is left open.
    EXPECT_GT(refreshes.Count(), 0u) << "the panel was not asked to show the marks";

    FepListMarkEntries(false);
    EXPECT_NE(FepListEntries[strings].flags & kFepMarked, 0) << "marking everything skipped a palette";

    FepListClearMarks();
    for (int32_t index : {song, strings, loops}) {
        EXPECT_EQ(FepListEntries[index].flags & kFepMarked, 0) << "a mark survived clearing";
    }
    // Checked after all three calls, because a lock kept by any of them would block other threads
    // that need the list.
    EXPECT_FALSE(MutexHeldByThisThread(&FepListMutex)) << "the marks left the FepList locked";
}

// FepMarkModified counts cuts from one, unlike FepListSetChanged, because its number matches
// currentCut, where 0 is the Fep itself.
TEST_F(FepPanelMarks, RevealMarkGoesToTheNamedDocument) {
    int32_t index = AddFep(u"Song", 0, {1, 2});
    FepListEntry& entry = FepListEntries[index];

    FepMarkModified(index, 2);  // cut number 2 = the second FepCut
    EXPECT_NE(entry.cuts[1].flags & kFepCutRevealMark, 0) << "the FepCut to reveal was not marked";
    EXPECT_EQ(entry.flags & kFepRevealMark, 0) << "revealing a FepCut marked its Fep";

    // The Fep has two cuts, so 9 names none of them and the mark falls on the Fep.
    FepMarkModified(index, 9);  // past the cut count: the Fep itself
    EXPECT_NE(entry.flags & kFepRevealMark, 0) << "a cut number past the count did not reveal the Fep";

    // Removes the Fep's mark from the step before, or the last check could not tell whether the
    // Fep was marked again. cuts[0] has not been marked so far.
    entry.flags = 0;
    entry.currentCut = 1;
    CurrentFep = index;
    // The first -1 stands for CurrentFep and the second for that entry's currentCut. With
    // currentCut at 1 the mark lands on cuts[0].
    FepMarkModified(-1, -1);  // the current entry's shown document
    EXPECT_NE(entry.cuts[0].flags & kFepCutRevealMark, 0) << "the shown FepCut was not revealed";
    EXPECT_EQ(entry.flags & kFepRevealMark, 0) << "the Fep was revealed instead of its shown FepCut";
}

}  // namespace
