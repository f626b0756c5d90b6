// Boxed note groups on screen: their boxes (pitch range from the notes, a low box for percussion, one
// margin for a folded group, one band per nesting level under the view's top, the colour weighed over
// the members), the hit zones of the label band, the boundary between two adjacent groups, the click in
// each note mode, and renaming. View values, layer colours and the prompt are fixtures.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "document/feps/fep_cut_hooks.h"
#include "document/notes/note_group_display.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "support/scoped_hook.h"
#include "track_fixture.h"

namespace {

// 10 pixels a semitone (a margin of 2.2 semitones, a band of 2.05), 128 pixels a second (an edge
// zone of 7 / 128 s).
NoteGroupViewValues boxView = {};
// The display code asks for the view through this hook, so a test changes boxView and the next
// call that asks for the view sees it.
void FixtureView(NoteGroupViewValues* values) { *values = boxView; }
// Each layer has one pure channel, so a mixed group colour shows directly how much each layer
// contributed.
RGBColor FixtureLayerColour(uint16_t layerId) {
    return layerId == 1 ? MakeRGBColor(255, 0, 0) : layerId == 2 ? MakeRGBColor(0, 0, 255) : MakeRGBColor(0, 255, 0);
}
NoteGroupDisplayHooks FixtureDisplay() {
    NoteGroupDisplayHooks hooks = {};
    hooks.viewValues = FixtureView;
    hooks.layerColour = FixtureLayerColour;
    return hooks;
}

std::deque<std::u16string> boxAnswers;
// Plays the queued answers in order, and an empty queue returns false like a cancelled prompt,
// which also ends a caller that keeps asking. The capacity counts the terminator and must be at
// least 1, since capacity - 1 is unsigned.
bool BoxPrompt(const char16_t*, char16_t* text, uint32_t capacity) {
    if (boxAnswers.empty()) return false;
    const std::u16string answer = boxAnswers.front();
    boxAnswers.pop_front();
    const size_t n = std::min<size_t>(answer.size(), capacity - 1);
    answer.copy(text, n);
    // u16string::copy writes no terminator, so it is added here.
    text[n] = 0;
    return true;
}
FepCutHooks BoxPromptHooks() {
    // Starts from the hooks already installed and replaces one entry, so the remaining ones keep
    // working as they did.
    FepCutHooks hooks = InstalledHook(SetFepCutHooks);
    hooks.promptForText = BoxPrompt;
    return hooks;
}

// Holds for the scale that SetUp gives the view; a test that changes the pixels per semitone
// cannot use it.
constexpr float kMargin = 2.2f;

// Each test builds a track, hangs boxed groups on its notes, recomputes the boxes and then asks
// about them. The view, the fold mode and the prompt answers are globals that outlive a test, so
// they are reset for each one.
class NoteGroupBoxesAndHits : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        NoteSetsInit();
        boxView = {24.0f, 97.0f, 10.0f, 4.0f, 0.0f, 100.0f, 0, 0, false, false, 0, 0};
        NoteGroupFoldMode = false;
        boxAnswers.clear();
    }
    void TearDown() override {
        // The selection is cleared while the current track still exists, so before the base class
        // tears down, and is skipped if a test made no track.
        if (DLTrackRecord(-1) != nullptr) NoteSelectionClear(kClearCollapseRange, kClearQuietly, kClearEndEffectEdit);
        NoteGroupFoldMode = false;
        TrackTableFixture::TearDown();
    }
    // A current track of the notes (220 Hz bodies: MIDI 57, a box from 56.25 to 57.75) on layers 0-2.
    void MakeTrack(const std::vector<FixtureNote>& notes) {
        FixtureTrack table;
        table.notes = notes;
        table.layers = {FixtureLayer{0}, FixtureLayer{1}, FixtureLayer{2}};
        track_ = AddTrack(table, true);
    }
    // A boxed group of the members (note indexes, or kGroupMemberIsGroup | id), marked changed.
    NoteGroupNode* Group(uint32_t id, uint32_t parent, const std::vector<uint32_t>& members, uint16_t flags = 0) {
        // Tests keep the returned pointers while adding further groups, so they rely on earlier
        // nodes staying where they are.
        NoteGroupNode* node = AppendGroupNode(track_, id, parent, members);
        node->flags = static_cast<uint16_t>(kGroupBoxed | kGroupChanged | flags);
        // Marks the group as not clicked, so that the frame marks do not light it.
        node->clickTime = -1;
        for (uint32_t member : members) {
            // Membership is stored on both sides: the group lists the note and the note names its
            // group. A nested group is tied by its parent id instead.
            if ((member & kGroupMemberIsGroup) == 0) NoteAt(track_, member).groupId = id;
        }
        return node;
    }
    int32_t track_ = -1;
    // Members are destroyed after TearDown, so the fixture's hooks are still in place while the
    // selection is cleared.
    ScopedHook<NoteGroupDisplayHooks> display_{SetNoteGroupDisplayHooks, FixtureDisplay()};
    ScopedHook<FepCutHooks> prompt_{SetFepCutHooks, BoxPromptHooks()};
};

TEST_F(NoteGroupBoxesAndHits, BoxesFollowTheirNotesFoldingAndNesting) {
    FixtureNote percussion{1.0f, 2.0f};
    percussion.percussion = true;
    FixtureNote red{1.0f, 2.0f};
    red.layerId = 1;
    FixtureNote blue{1.5f, 3.0f};
    blue.layerId = 2;
    MakeTrack({percussion, red, blue, FixtureNote{4.0f, 5.0f}});
    NoteGroupNode* drums = Group(1, 0, {0});
    NoteGroupNode* pitched = Group(2, 0, {1, 2});
    NoteGroupNode* folded = Group(3, 0, {3}, kGroupFolded);
    // Runs after all groups are added, as it works out boxes, colours and flags for the whole
    // track and clears the changed mark.
    NoteGroupsRecompute(-1);

    EXPECT_EQ(drums->lowPitch, 24.0f) << "a percussion-only box does not start at the view's bottom pitch";
    // The high pitch of 21 lies below the low pitch of 24, so low <= high does not hold for a
    // percussion-only box; kGroupUnpitched tells such boxes apart.
    EXPECT_EQ(drums->highPitch, 21.0f) << "a percussion-only box does not end at pitch 21";
    EXPECT_NE(drums->flags & kGroupUnpitched, 0) << "a percussion-only box is not marked unpitched";
    EXPECT_NEAR(pitched->lowPitch, 56.25f, 1e-4) << "the box does not reach 0.75 below the notes";
    EXPECT_NEAR(pitched->highPitch, 57.75f, 1e-4) << "the box does not reach 0.75 above the notes";
    EXPECT_EQ(pitched->placementStart, 1.0f);
    EXPECT_EQ(pitched->placementEnd, 3.0f) << "the box does not span its notes";
    // Each note counts once whatever its length: red lasts 1 s and blue 1.5 s, yet both channels
    // get half of 255, cut to 127. The channels are 16 bits wide, hence the shift by 8.
    EXPECT_EQ(pitched->colour[0] >> 8, 127) << "the red and blue notes do not weigh equally";
    EXPECT_EQ(pitched->colour[2] >> 8, 127);
    EXPECT_EQ(pitched->colourWeight, 2u);
    EXPECT_EQ(pitched->flags & kGroupChanged, 0) << "a recomputed box is still marked changed";
    // Open, this box would be 1.5 semitones high like the one above, so the 2.2 comes from folding
    // and not from its note.
    EXPECT_NEAR(folded->highPitch - folded->lowPitch, kMargin, 1e-4) << "a folded box is not one margin high";
}

TEST_F(NoteGroupBoxesAndHits, EachNestingLevelKeepsOneMarginUnderTheTop) {
    MakeTrack({FixtureNote{1.0f, 2.0f}});
    // At the usual top of 97 the limits would lie far above the note's box and change nothing. At
    // 60 the levels are pushed down to 57.05, 54.85, 52.65 and 50.45, from the outermost to the
    // innermost.
    boxView.topPitch = 60.0f;
    // Each group names its child by id before the child exists, which works because the ids are
    // looked up later, in the recompute.
    std::vector<NoteGroupNode*> levels = {Group(1, 0, {kGroupMemberIsGroup | 2}), Group(2, 1, {kGroupMemberIsGroup | 3}),
                                          Group(3, 2, {kGroupMemberIsGroup | 4}), Group(4, 3, {0})};
    NoteGroupsRecompute(-1);
    for (uint32_t depth = 0; depth < levels.size(); ++depth) {
        SCOPED_TRACE(depth);
        EXPECT_NEAR(levels[depth]->highPitch, 60.0f - 0.75f - kMargin * (depth + 1), 1e-4)
            << "the box of this nesting level does not keep its band under the view's top";
    }
}

TEST_F(NoteGroupBoxesAndHits, LabelBandZones) {
    MakeTrack({FixtureNote{1.0f, 3.0f}});
    Group(7, 0, {0});
    NoteGroupsRecompute(-1);  // box 56.25 .. 57.75, label band 57.75 .. 59.8
    // The edge zone is 7 / 128 = 0.055 s wide, so on a box from 1 to 3 s, 1.02 is in the left
    // zone, 1.1 is past it and on the handle, and 2.97 is in the right zone, which starts at
    // 2.945. The end itself is outside the box. An id of 0 means no group.
    struct Row {
        const char* name;
        float time;
        float pitch;
        uint32_t noteMode;
        bool foldMode;
        uint32_t id;
        bool left, right, handle, top;
    };
    const Row rows[] = {
        {"middle of the band", 2.0f, 58.5f, 0, false, 7, false, false, false, false},
        {"near the start: left edge", 1.02f, 58.5f, 0, false, 7, true, false, false, false},
        {"just after the left edge: handle", 1.1f, 58.5f, 0, false, 7, false, false, true, false},
        {"handle at the band's foot in join mode: none", 1.1f, 57.8f, 128, false, 7, false, false, false, false},
        {"handle mid-band in join mode", 1.1f, 58.8f, 128, false, 7, false, false, true, false},
        {"near the end: right edge", 2.97f, 58.5f, 0, false, 7, false, true, false, false},
        {"top of the band in fold mode", 2.0f, 59.5f, 0, true, 7, false, false, false, true},
        {"top of the band without fold mode", 2.0f, 59.5f, 0, false, 7, false, false, false, false},
        {"inside the box, under the band", 2.0f, 57.0f, 0, false, 0, false, false, false, false},
        {"above the band", 2.0f, 60.0f, 0, false, 0, false, false, false, false},
        {"at the box's end", 3.0f, 58.5f, 0, false, 0, false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        boxView.noteMode = row.noteMode;
        NoteGroupFoldMode = row.foldMode;
        // All four start as true, so a row expecting false fails unless the function clears the
        // flag, on a miss as well.
        bool left = true, right = true, handle = true, top = true;
        EXPECT_EQ(NoteGroupHitTest(&left, &right, &handle, &top, row.time, row.pitch), row.id)
            << "the wrong group was hit";
        EXPECT_EQ(left, row.left) << "left edge";
        EXPECT_EQ(right, row.right) << "right edge";
        EXPECT_EQ(handle, row.handle) << "handle";
        EXPECT_EQ(top, row.top) << "top band";
    }
}

TEST_F(NoteGroupBoxesAndHits, TheBoundaryOfTwoAdjacentGroupsHitsBoth) {
    // The first note ends at 2 s exactly where the second starts, which gives the two boxes a
    // common boundary.
    MakeTrack({FixtureNote{1.0f, 2.0f}, FixtureNote{2.0f, 3.0f}});
    Group(1, 0, {0});
    Group(2, 0, {1});
    NoteGroupsRecompute(-1);
    struct Row {
        const char* name;
        float time;
        bool both;
        uint32_t endGroup;
        uint32_t startGroup;
    };
    const Row rows[] = {
        {"on the boundary", 2.01f, true, 1, 2},
        {"just before it, within tolerance", 1.96f, true, 1, 2},
        {"inside the second group", 2.2f, false, 0, 0},
        {"at the first group's start only", 1.0f, false, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // 99 is neither a group id here nor the 0 for no group, so an output left unwritten shows
        // up.
        uint32_t endGroup = 99;
        uint32_t startGroup = 99;
        // True is returned when both groups are found; with just one, its id is still reported, as
        // in the last row. At 2.01 and 1.96 the distance to the boundary is 0.01 and 0.04, within
        // the tolerance of 0.05. Pitch 57 lies inside the boxes, which NoteGroupHitTest would
        // count as a miss.
        EXPECT_EQ(NoteGroupEdgeHitTest(&endGroup, &startGroup, row.time, 57.0f, 0.05f), row.both);
        EXPECT_EQ(endGroup, row.endGroup) << "the group ending here is wrong";
        EXPECT_EQ(startGroup, row.startGroup) << "the group starting here is wrong";
    }
}

TEST_F(NoteGroupBoxesAndHits, ClickSelectsTheGroupExceptInNoteModeSixtyFour) {
    // The third note belongs to no group, so a count of 2 shows that the click took the members
    // and nothing else.
    MakeTrack({FixtureNote{1.0f, 2.0f}, FixtureNote{1.5f, 2.5f}, FixtureNote{4.0f, 5.0f}});
    NoteGroupNode* node = Group(3, 0, {0, 1});
    NoteGroupsRecompute(-1);

    boxView.noteMode = kNoteModeNoGroups;
    // The click reports true in this mode too, so the return value does not tell whether something
    // was selected.
    EXPECT_TRUE(NoteGroupClick(3));
    EXPECT_EQ(NoteSelectionSet->count, 0u) << "a click in note mode 64 selected notes";
    EXPECT_EQ(node->flags & kGroupSelected, 0) << "a click in note mode 64 selected the group";

    boxView.noteMode = 0;
    EXPECT_TRUE(NoteGroupClick(3));
    EXPECT_EQ(NoteSelectionSet->count, 2u) << "a click did not select the group's two notes";
    EXPECT_NE(node->flags & kGroupSelected, 0) << "a clicked group is not selected";
    EXPECT_TRUE(NoteGroupIsBoxSelected(3));
    EXPECT_TRUE(NoteGroupsAnyBoxSelected());

    // The group is already selected here. The modified click folds it and also switches the global
    // fold mode on.
    boxView.foldModifier = true;
    EXPECT_TRUE(NoteGroupClick(3));
    EXPECT_NE(node->flags & kGroupFolded, 0) << "a click with the fold modifier did not fold the group";
    EXPECT_TRUE(NoteGroupFoldMode);
    EXPECT_TRUE(NoteGroupsAnyFoldedSelected());
    // Works on the selection that the clicks above left behind, so it needs them to have run
    // first.
    NoteGroupsToggleFold();
    EXPECT_EQ(node->flags & kGroupFolded, 0) << "folding the selection did not unfold the folded group";
}

TEST_F(NoteGroupBoxesAndHits, RenamingOffersTheNameAndKeepsItUnder64Characters) {
    MakeTrack({FixtureNote{1.0f, 2.0f}});
    NoteGroupNode* node = Group(5, 0, {0});
    // The second argument asks for the id: an unnamed group reads "Group 5" with it and "Group"
    // without, a named one "Drums (5)".
    EXPECT_EQ(std::u16string(NoteGroupDisplayName(node, 1)), u"Group 5");
    EXPECT_EQ(std::u16string(NoteGroupDisplayName(node, 0)), u"Group");
    EXPECT_EQ(std::u16string(NoteGroupDisplayName(nullptr, 1)), u"");

    // 64 characters is one too many, so the prompt comes back until an answer is accepted, here
    // the third.
    boxAnswers = {std::u16string(64, u'x'), u"", u"Drums"};
    NoteGroupRename(5);
    ASSERT_NE(node->name, nullptr) << "the group was not renamed";
    EXPECT_EQ(std::u16string(node->name), u"Drums") << "a refused name was stored";
    EXPECT_TRUE(boxAnswers.empty()) << "the prompt stopped before a valid name";
    EXPECT_EQ(std::u16string(NoteGroupDisplayName(node, 1)), u"Drums (5)");
    boxAnswers = {std::u16string(63, u'y')};
    NoteGroupRename(5);
    EXPECT_EQ(std::u16string(node->name), std::u16string(63, u'y')) << "a name of 63 characters was refused";
}

TEST_F(NoteGroupBoxesAndHits, FrameMarksShowClickedAndFoldedContent) {
    MakeTrack({FixtureNote{1.0f, 2.0f}, FixtureNote{3.0f, 4.0f}, FixtureNote{5.0f, 6.0f}});
    NoteGroupNode* clicked = Group(1, 0, {0});
    Group(2, 0, {1}, kGroupFolded);
    // Appended directly because Group() would set kGroupBoxed; the note's group id therefore has
    // to be set by hand below.
    NoteGroupNode* open = AppendGroupNode(track_, 3, 0, {2});
    open->clickTime = -1;
    NoteAt(track_, 2).groupId = 3;
    // Click times are in hundredths of a second, the same unit as the time passed in below, so
    // 1005 is 5 after the click and 1010 is 10 after it, when the light is already off.
    clicked->clickTime = 1000;
    struct Row {
        const char* name;
        uint32_t now;
        bool clickedLit;
    };
    const Row rows[] = {{"5 hundredths after the click", 1005, true}, {"10 hundredths after it", 1010, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, so that a mark left by the first row cannot be mistaken for one
        // set in the second.
        for (uint32_t i = 0; i < 3; ++i) NoteAt(track_, i).flags = 0;
        NoteGroupsUpdateFolding(row.now, -1);
        EXPECT_EQ((NoteAt(track_, 0).flags & kNoteOpensGroup) != 0, row.clickedLit)
            << "the clicked group's note was lit wrongly";
        EXPECT_NE(NoteAt(track_, 1).flags & kNoteHidden, 0u) << "the folded group's note is not drawn folded";
        EXPECT_EQ(NoteAt(track_, 2).flags, 0u) << "a note of a group without a box was marked";
    }
    // Groups without a box are left alone by the folding update above and get their mark from this
    // separate pass.
    NoteGroupsMarkUnboxed(-1);
    EXPECT_NE(NoteAt(track_, 2).flags & kNoteInOpenGroup, 0u) << "a note of an unboxed group is not marked";
    EXPECT_EQ(NoteAt(track_, 0).flags & kNoteInOpenGroup, 0u) << "a note of a boxed group was marked unboxed";
}

}  // namespace
