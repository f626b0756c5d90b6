// Dropping Sound Palette items and the combo commands on a fixture palette and track: a table of drops
// (onto, before, after, into empty space) and the table each leaves, the step a combo takes from the
// selection's setting or from the click amount, the name prompt's limits, deleting a step re-applying
// its combo, and the beat length of compound metres.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/tracks/track_beats.h"
#include "gui/toolkit/progress_overlay.h"
#include "support/note_image_stand_ins.h"
#include "palette_panel_fixture.h"
#include "editor/effects/palette_combos.h"
#include "gui/palette_drops.h"
#include "gui/palette_row_events.h"
#include "gui/panel_layout.h"
#include "platform/clocks.h"
#include "platform/fixture_key_state.h"
#include "sounds/palette_slider_values.h"
#include "editor/view/view_geometry.h"
#include "document/effects/palette_steps.h"
#include "document/tracks/layer_record.h"
#include "editor/view/view_pitch_span.h"
#include "editor/drag/drag_action.h"
#include "editor/drag/note_drag_snapshots.h"
#include "sound_track_fixture.h"
#include "support/scoped_hook.h"
#include "support/shown_messages.h"

namespace {

// Runs palette commands on a small, known table and compares what they leave. PaletteDrops seeds
// eight entries and renders them as text, so a drop test compares the whole table and also catches
// side effects elsewhere in it. SoundDropOnEditor covers the drop that makes a note instead, and
// clears the selection and drag globals such a drop leaves set. The case tables name entries by
// member pointer and look up the keys only once a row starts. Because the palette table is global,
// the drop table and step setting tests rerun TearDown and SetUp for each row.
constexpr EffectKey kNone = kPaletteKeyNone;

class PaletteDrops : public PalettePanelFixture {
protected:
    // The order of these calls is the table order the tests expect: effects at 0 to 3, Mix at 4,
    // the two sounds at 5 and 6, Kit at 7. Some tests use those indexes directly, so a new entry
    // belongs at the end. The sounds get their names before Kit is built, because AddCombo copies
    // the entry's name into the step.
    void SetUp() override {
        PalettePanelFixture::SetUp();
        level = AddEffect(u"Level", 6);
        pan = AddEffect(u"Pan", 7);
        vibrato = AddEffect(u"Vibrato", 1);
        reverb = AddEffect(u"Reverb", 8);
        mix = AddCombo(u"Mix", {level, pan, reverb});
        const uint32_t fep = AddCategoryFep(u"#Kicks#");
        AddSounds(fep, 2, 700);
        kick = MakePaletteKey(224, 0, 700);
        snare = MakePaletteKey(224, 0, 701);
        // copy writes the four characters without a terminator, so the zero has to be stored at
        // index 4 by hand. Without it, the rest of the former name could show up in Table().
        std::u16string(u"Kick").copy(Entry(kick)->name, 4);
        Entry(kick)->name[4] = 0;
        std::u16string(u"Snare").copy(Entry(snare)->name, 5);
        Entry(snare)->name[5] = 0;
        kit = AddCombo(u"Kit", {kick});
    }

    // Appends a combo under a fresh id and adds the steps in the order given. The checks are
    // EXPECT because a fatal ASSERT can only be used in a function that returns void.
    static EffectKey AddCombo(const char16_t* name, const std::vector<EffectKey>& steps) {
        const EffectKey key = MakePaletteKey(240, 0, PaletteNewComboId());
        PaletteEntry* combo = DLAddPaletteEntry(name, 0, 0, key, 0, 1, 10, kPaletteKeyAfterLast, kPaletteInsertAfter);
        EXPECT_NE(combo, nullptr);
        for (const EffectKey step : steps) {
            // The step takes its name from the entry it refers to, so that entry must already be
            // in the table. The final -1 adds it after the steps already there, which gives Mix
            // the order Level, Pan, Reverb.
            EXPECT_NE(PaletteEntryAddStep(Entry(key), Entry(step)->name, 0, 0, step, 0, -1), nullptr);
        }
        return key;
    }

    // The table as "name" or "name[step, ...]" in table order.
    static std::vector<std::u16string> Table() {
        std::vector<std::u16string> rows;
        for (uint32_t i = 0; i < PaletteCount; ++i) {
            std::u16string row = PaletteTable[i].name;
            // A combo with no steps prints as a bare name, exactly like a plain entry, so a
            // comparison of Table() cannot tell the two apart.
            if (PaletteTable[i].stepCount != 0) {
                row += u"[";
                for (uint16_t s = 0; s < PaletteTable[i].stepCount; ++s) {
                    row += (s != 0 ? u"," : u"") + std::u16string(PaletteTable[i].steps[s].name);
                }
                row += u"]";
            }
            rows.push_back(row);
        }
        return rows;
    }
    // Returns the key stored on the step, which a drop report carries when a step is dragged or
    // aimed at. The index is not checked and must be below the combo's stepCount.
    EffectKey StepKey(EffectKey combo, uint32_t index) const { return Entry(combo)->steps[index].key; }

public:
    // The fixture's entries, named by the drop table's rows.
    EffectKey level = 0;
    // These members are public because the case tables form pointers such as &PaletteDrops::pan.
    // Were they protected, a test class derived from the fixture could not name them through
    // PaletteDrops.
    EffectKey pan = 0;
    EffectKey vibrato = 0;
    EffectKey reverb = 0;
    EffectKey mix = 0;
    EffectKey kick = 0;
    EffectKey snare = 0;
    EffectKey kit = 0;
};

class SoundDropOnEditor : public SoundTrackFixture {
protected:
    // NoteSetsInit comes before the count is cleared, since the count is reached through the
    // NoteSelectionSet pointer.
    void SetUp() override {
        SoundTrackFixture::SetUp();
        NoteSetsInit();
        NoteSelectionSet->count = 0;
    }
    // A successful drop leaves a note drag running, with its handlers and snapshots. All of that
    // is global, so it is cleared here, before the base fixture takes the track down, and does not
    // reach the next test.
    void TearDown() override {
        DragAction = kDragNone;
        SetDragHandlers(nullptr, nullptr);
        FreeNoteDragSnapshots();
        NoteSelectionSet->count = 0;
        SoundTrackFixture::TearDown();
    }
};

// The expected start comes from the view's own conversion of the pointer position, so the test
// does not depend on the zoom or scroll in force. ViewPitchSpan fills in both values, but only the
// time is compared.
TEST_F(SoundDropOnEditor, ASoundBecomesASelectedNoteUnderThePointerThatKeepsBeingDragged) {
    DLTrackTablesOf(&DLTracks[track])->layers[0].flags |= kLayerSelected;
    float time = 0.0f;
    float pitch = 0.0f;
    ViewPitchSpan(300.0f, 200.0f, &time, &pitch);
    ASSERT_TRUE(PaletteDropOnEditor(pitched.key, 300, 200)) << "the dropped sound made no note";
    ASSERT_EQ(Count(), 1u);
    // The start is 0.05 s before the pointer's time and is held at the track's beginning: a
    // pointer at 2.00 s gives 1.95 s, while one at 0.02 s gives 0 and not -0.03 s.
    EXPECT_NEAR(At(0).start, std::max(0.0f, time - 0.05f), 1e-3f) << "the note should start just before the pointer";
    ASSERT_EQ(NoteSelectionSet->count, 1u) << "the new note should be the selection";
    EXPECT_EQ(NoteSelectionSet->indexes[0], 0u);
    EXPECT_EQ(DragAction, kDragMoveNotes) << "the new note should move on with the pointer";
    EXPECT_FALSE(PaletteDropOnEditor(MakePaletteKey(6, 0, 0), 300, 200)) << "only sounds become notes";
}

// With no current track, DLResolveTrack(-1) has nothing to resolve to, so a result of 0 or more
// after the drop shows that the added Fep was also made current.
TEST_F(SoundDropOnEditor, WithoutACurrentTrackANewFepReceivesTheDrop) {
    DLCurrentTrack = -1;
    const uint32_t tracks = DLNumTracks;
    PaletteDropOnEditor(pitched.key, 300, 200);
    EXPECT_EQ(DLNumTracks, tracks + 1) << "no Fep was made to receive the dropped sound";
    EXPECT_GE(DLResolveTrack(-1), 0) << "the new Fep did not become current";
}

// A drop of a dragged entry (or step) on a target entry (or step), and the table it leaves.
struct DropRow {
    const char* name;
    // A pointer to the fixture member and not the key itself: the rows are built before the loop
    // runs SetUp again, and the combos ask for a new id there. It is null when a step is dragged.
    EffectKey PaletteDrops::*dragged;
    int32_t draggedStepOf;  // -1: an entry; else the step index of the combo draggedCombo
    // Read only when draggedStepOf is 0 or more, and must then be set.
    EffectKey PaletteDrops::*draggedCombo;
    uint32_t sourcePanel;
    uint32_t targetPanel;
    EffectKey PaletteDrops::*target;  // null: empty space
    // Takes precedence over target: when it is 0 or more, targetCombo must be set and target is
    // ignored. With -1 here and a null target, the drop lands in empty space.
    int32_t targetStepOf;
    EffectKey PaletteDrops::*targetCombo;
    uint32_t mode;
    // Passed to PaletteDrop as written, as is combine, and not worked out from the two panels. A
    // row therefore has to agree with its own panel numbers; how the flags follow from the pointer
    // is tested separately below.
    bool sameList;
    bool combine;
    std::vector<std::u16string> table;
};

// The table exactly as SetUp leaves it, for the rows whose drop must be refused or has no effect.
// A change to SetUp has to be repeated here and in the other expected tables.
const std::vector<std::u16string> kUnchanged = {u"Level", u"Pan", u"Vibrato", u"Reverb", u"Mix[Level,Pan,Reverb]",
                                                u"Kick", u"Snare", u"Kit[Kick]"};

// Onto an effect, a drop builds a combo of both; before or after one, it builds a preset holding
// only the dragged entry. In the step move, Level leaves index 0 of Mix, so Reverb slides from 2
// to 1 and Level ends behind it, giving Pan, Reverb, Level.
TEST_F(PaletteDrops, EachDropLeavesTheTableItDescribes) {
    using P = PaletteDrops;
    // Where combine is set, the dragged entry is expected to stay in its own list as well, which
    // is why Vibrato still appears after its preset is made.
    const DropRow rows[] = {
        {"Reverb onto Level builds a combo right after Level", &P::reverb, -1, nullptr, 4, 2, &P::level, -1, nullptr,
         kPaletteDropOnto, false, true,
         {u"Level", u"Level, Reverb Combo[Level,Reverb]", u"Pan", u"Vibrato", u"Reverb", u"Mix[Level,Pan,Reverb]",
          u"Kick", u"Snare", u"Kit[Kick]"}},
        {"Vibrato dropped between Level and Pan builds a preset there", &P::vibrato, -1, nullptr, 3, 2, &P::pan, -1,
         nullptr, kPaletteDropBefore, false, true,
         {u"Level", u"Vibrato Preset[Vibrato]", u"Pan", u"Vibrato", u"Reverb", u"Mix[Level,Pan,Reverb]", u"Kick",
          u"Snare", u"Kit[Kick]"}},
        {"Reverb onto a combo that holds it changes nothing", &P::reverb, -1, nullptr, 4, 10, &P::mix, -1, nullptr,
         kPaletteDropOnto, false, true, kUnchanged},
        {"Vibrato onto a combo becomes its last step", &P::vibrato, -1, nullptr, 3, 10, &P::mix, -1, nullptr,
         kPaletteDropOnto, false, true,
         {u"Level", u"Pan", u"Vibrato", u"Reverb", u"Mix[Level,Pan,Reverb,Vibrato]", u"Kick", u"Snare", u"Kit[Kick]"}},
        {"the first step moved after the last gives 2, 3, 1", nullptr, 0, &P::mix, 10, 10, nullptr, 2, &P::mix,
         kPaletteDropAfter, true, false,
         {u"Level", u"Pan", u"Vibrato", u"Reverb", u"Mix[Pan,Reverb,Level]", u"Kick", u"Snare", u"Kit[Kick]"}},
        {"a sound onto a sound step replaces it", &P::snare, -1, nullptr, 7, 10, nullptr, 0, &P::kit,
         kPaletteDropOnto, false, true,
         {u"Level", u"Pan", u"Vibrato", u"Reverb", u"Mix[Level,Pan,Reverb]", u"Kick", u"Snare", u"Kit[Snare]"}},
        {"an effect onto a step does nothing", &P::level, -1, nullptr, 2, 10, nullptr, 0, &P::kit, kPaletteDropOnto,
         false, true, kUnchanged},
        {"an effect dropped after a step joins the combo there", &P::vibrato, -1, nullptr, 3, 10, nullptr, 0, &P::mix,
         kPaletteDropAfter, false, true,
         {u"Level", u"Pan", u"Vibrato", u"Reverb", u"Mix[Level,Vibrato,Pan,Reverb]", u"Kick", u"Snare", u"Kit[Kick]"}},
        {"Pan dropped before Level in its own list moves there", &P::pan, -1, nullptr, 2, 2, &P::level, -1, nullptr,
         kPaletteDropBefore, true, false,
         {u"Pan", u"Level", u"Vibrato", u"Reverb", u"Mix[Level,Pan,Reverb]", u"Kick", u"Snare", u"Kit[Kick]"}},
        {"an entry into empty space becomes a preset at the front", &P::vibrato, -1, nullptr, 3, 10, nullptr, -1,
         nullptr, kPaletteDropAfter, false, true,
         {u"Vibrato Preset[Vibrato]", u"Level", u"Pan", u"Vibrato", u"Reverb", u"Mix[Level,Pan,Reverb]", u"Kick",
          u"Snare", u"Kit[Kick]"}},
        {"a combo into empty space moves to the front", &P::kit, -1, nullptr, 10, 10, nullptr, -1, nullptr,
         kPaletteDropAfter, true, false,
         {u"Kit[Kick]", u"Level", u"Pan", u"Vibrato", u"Reverb", u"Mix[Level,Pan,Reverb]", u"Kick", u"Snare"}},
        {"an entry onto itself does nothing", &P::level, -1, nullptr, 2, 2, &P::level, -1, nullptr, kPaletteDropOnto,
         true, false, kUnchanged},
        {"nothing is dropped into the Loops panel", &P::level, -1, nullptr, 2, 8, &P::kick, -1, nullptr,
         kPaletteDropOnto, false, true, kUnchanged},
        {"only sounds are dropped into the Sounds panel", &P::level, -1, nullptr, 2, 7, &P::kick, -1, nullptr,
         kPaletteDropOnto, false, true, kUnchanged},
    };
    for (const DropRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The drop before this one may have changed the table, so it is rebuilt for the row. The
        // calls stay balanced: gtest ran SetUp before the body and runs the last TearDown after
        // it.
        TearDown();
        SetUp();
        PaletteDropReport drop{};
        // The braces above zero every field, but a report says "not a step" with kNone, so both
        // combo keys are set explicitly and then overwritten for step rows.
        drop.draggedComboKey = kNone;
        drop.targetComboKey = kNone;
        if (row.draggedStepOf >= 0) {
            drop.draggedComboKey = this->*row.draggedCombo;
            drop.draggedKey = StepKey(drop.draggedComboKey, static_cast<uint32_t>(row.draggedStepOf));
        } else {
            drop.draggedKey = this->*row.dragged;
        }
        // For a drop into empty space this is false and targetKey keeps its zero.
        drop.hasTarget = row.target != nullptr || row.targetStepOf >= 0;
        if (row.targetStepOf >= 0) {
            drop.targetComboKey = this->*row.targetCombo;
            drop.targetKey = StepKey(drop.targetComboKey, static_cast<uint32_t>(row.targetStepOf));
        } else if (row.target != nullptr) {
            drop.targetKey = this->*row.target;
        }
        drop.sourcePanel = row.sourcePanel;
        drop.targetPanel = row.targetPanel;
        drop.mode = row.mode;
        drop.sameList = row.sameList;
        drop.combine = row.combine;
        // The result is not checked, because some rows describe drops that do nothing; the table
        // alone decides.
        PaletteDrop(drop);
        EXPECT_EQ(Table(), row.table);
    }
}

// Both panels are built and laid out over the same rectangle, so one pointer position can be tried
// against either, depending on which is open.
TEST_F(PaletteDrops, ThePointerGivesTheDropsTargetAndMode) {
    Build(2);
    Build(10);
    for (const uint32_t id : {2u, 10u}) {
        GuiPanel* panel = GetPanelById(id);
        // The numbers act as top, left, bottom, right: x runs from 0 to 200 and y from 100 to 500.
        // A pointer at (50, 111) is thus 11 pixels below the top edge, while x = 500 is outside.
        // The rectangle must be set before the layout call that follows.
        panel->contentRect = Rect32{100, 0, 500, 200};
        LayoutPanelItems(panel, GetTickCount());
    }
    // The three y values 101, 111 and 121 fall in the top, middle and bottom of the first row,
    // Level. In the Presets panel, 135 is already past Mix's own row and on its first step.
    const struct {
        const char* name;
        int32_t x;
        int32_t y;
        EffectKey PaletteDrops::*dragged;
        uint32_t sourcePanel;
        uint32_t targetPanel;  // 10: the Presets panel is asked instead of the Level panel
        bool hasTarget;
        EffectKey PaletteDrops::*target;
        int32_t targetStep;  // a step of Mix, or -1
        uint32_t mode;
        bool sameList;
        bool combine;
    } rows[] = {
        {"the middle of a row is onto it", 50, 111, &PaletteDrops::vibrato, 3, 2, true, &PaletteDrops::level, -1,
         kPaletteDropOnto, false, true},
        {"its top band is before it", 50, 101, &PaletteDrops::vibrato, 3, 2, true, &PaletteDrops::level, -1,
         kPaletteDropBefore, false, true},
        {"its bottom band is after it", 50, 121, &PaletteDrops::vibrato, 3, 2, true, &PaletteDrops::level, -1,
         kPaletteDropAfter, false, true},
        {"below the rows is empty space", 50, 300, &PaletteDrops::vibrato, 3, 2, false, nullptr, -1,
         kPaletteDropAfter, false, true},
        {"a move within its own list does not combine", 50, 101, &PaletteDrops::pan, 2, 2, true, &PaletteDrops::level,
         -1, kPaletteDropBefore, true, false},
        {"a step row names its combo", 50, 135, &PaletteDrops::vibrato, 3, 10, true, nullptr, 0, kPaletteDropOnto,
         false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Only the panel asked for is open at the pointer.
        GetPanelById(2)->state = row.targetPanel == 2 ? kPanelOpen : kPanelCollapsed;
        GetPanelById(10)->state = row.targetPanel == 10 ? kPanelOpen : kPanelCollapsed;
        // The last argument is kNone because the dragged thing is an entry in each of these rows,
        // not a step of a combo.
        const PaletteDropReport drop = PaletteDropTargetAt(row.x, row.y, row.sourcePanel, this->*row.dragged, kNone);
        EXPECT_EQ(drop.targetPanel, row.targetPanel);
        EXPECT_EQ(drop.hasTarget, row.hasTarget);
        if (row.target != nullptr) {
            EXPECT_EQ(drop.targetKey, this->*row.target);
        }
        if (row.targetStep >= 0) {
            EXPECT_EQ(drop.targetKey, StepKey(mix, static_cast<uint32_t>(row.targetStep)));
            EXPECT_EQ(drop.targetComboKey, mix) << "a step's drop should name its combo";
        }
        EXPECT_EQ(drop.mode, row.mode);
        EXPECT_EQ(drop.sameList, row.sameList);
        EXPECT_EQ(drop.combine, row.combine);
    }
    GetPanelById(2)->state = kPanelOpen;
    EXPECT_EQ(PaletteDropTargetAt(500, 111, 3, vibrato, kNone).targetPanel, 0u) << "outside the panels is no panel";
    // Held only after the table has run, since its rows expect a plain move. The first check
    // repeats the drag of Pan to (50, 101), which gave combine false without the key.
    FixtureKeyState keys;
    keys.Hold({55});  // Command
    EXPECT_TRUE(PaletteDropTargetAt(50, 101, 2, pan, kNone).combine) << "Command should make a move combine";
    EXPECT_FALSE(PaletteDropTargetAt(50, 135, 2, pan, kNone).combine) << "a drop at its own place never combines";
}

// There is no reset between the passes, so the second starts with the sounds swapped. That is why
// the keys are read from slots 5 and 6 and not taken from kick and snare.
TEST_F(PaletteDrops, ASoundGroupStaysOpenOrClosedWhenItsSoundsAreReordered) {
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open);
        // The two sounds get opposite states. If each flag merely travelled with its sound, slot 5
        // would hold the opposite of the expected state after the swap and the check below would
        // fail.
        PaletteTable[5].flags = static_cast<uint8_t>(open ? kPaletteExpanded : 0);  // the group's lead
        PaletteTable[6].flags = static_cast<uint8_t>(open ? 0 : kPaletteExpanded);
        const EffectKey first = PaletteTable[5].key;
        const EffectKey second = PaletteTable[6].key;
        // Filled by position: the dragged key and its combo, source and target panel, hasTarget,
        // the target key and its combo, mode, sameList, combine. Reordering the struct's fields
        // could change this line's meaning without a compile error.
        PaletteDropReport drop{first, kNone, 7, 7, true, second, kNone, kPaletteDropAfter, true, false};
        ASSERT_TRUE(PaletteDrop(drop));
        ASSERT_EQ(PaletteTable[5].key, second) << "the sounds should swap places";
        EXPECT_EQ((PaletteTable[5].flags & kPaletteExpanded) != 0, open)
            << "the group's state should move to the sound that now leads it";
    }
}

TEST_F(PaletteDrops, AStepTakesTheSelectionsSettingElseTheClickAmount) {
    const struct {
        const char* name;
        bool selected;
        float expected;
    } rows[] = {{"selected notes at +6 dB", true, 6.0f}, {"nothing selected", false, 1.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        // Note 0 holds +6 dB in both rows. The second row therefore also shows that the setting of
        // an unselected note is not picked up.
        SetNoteEffect(0, level, 6.0f);
        Select(row.selected ? std::vector<uint32_t>{0} : std::vector<uint32_t>{});
        // Done after the selection is set and before the step is added, so the palette's readings
        // describe this selection.
        PaletteRefreshReadings(true);
        // Kit already holds Kick at index 0, and -1 appends, so the new step is the one read below
        // at index 1.
        ASSERT_TRUE(PaletteComboAddEntry(kit, level, -1));
        const PaletteEntry* combo = Entry(kit);
        ASSERT_EQ(combo->stepCount, 2u);
        // A step stores a slider position, not decibels, so the expected value is put through the
        // same conversion before comparing. Only the first slot matters for this slider.
        float values[3] = {row.expected, 0.0f, 0.0f};
        EXPECT_NEAR(combo->steps[1].sliders[0].position,
                    PaletteValueToPosition(nullptr, Entry(level), 0, false, values, true), 1e-4f)
            << "the new step holds the wrong setting";
    }
}

// Kept at namespace scope because the prompt hook is a plain function pointer and cannot carry
// state of its own.
std::vector<std::u16string> promptAnswers;
// Hands out the scripted answers in order, one per call. Once they run out it returns false, which
// the caller sees as a cancelled prompt, so a command that keeps asking still comes to an end.
bool ScriptedPrompt(const char16_t*, char16_t* text, uint32_t capacity, const char16_t*, void (*)()) {
    if (promptAnswers.empty()) return false;
    const std::u16string answer = promptAnswers.front();
    promptAnswers.erase(promptAnswers.begin());
    // One place is kept for the terminator, so capacity must be at least 1. An answer that does
    // not fit is cut short: with a capacity of 128, the 128-character name would arrive as 127 and
    // be accepted, so the test needs a larger buffer from the command.
    const size_t n = std::min<size_t>(answer.size(), capacity - 1);
    answer.copy(text, n);
    text[n] = 0;
    return true;
}

// A single rename call uses up all four answers: 128, 0 and 200 characters are refused with one
// message apiece and the prompt returns, then 127 is accepted.
TEST_F(PaletteDrops, AComboNameMustHave1To127Characters) {
    ScopedHook<TextEntryAlertFunction> prompt(SetTextEntryAlert, ScriptedPrompt);
    const std::u16string longest(127, u'a');
    promptAnswers = {std::u16string(128, u'b'), u"", std::u16string(200, u'c'), longest};
    ClearShownMessages();
    EXPECT_TRUE(PaletteRenameCombo(mix));
    EXPECT_EQ(std::u16string(Entry(mix)->name), longest) << "a 127-character name should be accepted";
    EXPECT_EQ(ShownMessageCount(), 3u) << "each refused name should be explained";
    EXPECT_EQ(LastShownMessage(), u"Please enter a name between 1 and 127 characters long");
    promptAnswers = {};
    EXPECT_FALSE(PaletteRenameCombo(mix)) << "a cancelled prompt renames nothing";
    EXPECT_EQ(std::u16string(Entry(mix)->name), longest);
}

// Mix has steps 0 to 2, so 3 is the first invalid index. It is tried first, while no image has
// been dropped yet. Deleting step 0 then moves Reverb from index 2 to 1.
TEST_F(PaletteDrops, DeletingAStepReappliesItsCombo) {
    StandInNoteImages images;
    EXPECT_FALSE(PaletteDeleteStep(mix, 3)) << "an index beyond the steps does nothing";
    EXPECT_TRUE(images.Dropped().empty()) << "an index beyond the steps dropped the note images";
    ASSERT_TRUE(PaletteDeleteStep(mix, 0));
    EXPECT_EQ(Table()[4], u"Mix[Pan,Reverb]");
    EXPECT_TRUE(images.AllDropped()) << "the changed combo should be re-applied, dropping the note images";
    EXPECT_EQ(PaletteStepName(mix, 1), u"Reverb");
}

TEST_F(PaletteDrops, ABeatOfACompoundMetreIsADottedBeat) {
    const struct {
        uint32_t numerator;
        float bar;
        double beat;
    } rows[] = {{6, 1.5f, 0.75}, {4, 2.0f, 0.5}, {12, 4.0f, 1.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.numerator);
        DLTrack& record = DLTracks[track];
        record.timeSigNumerator = row.numerator;
        DLTrackTables* tables = DLTrackTablesOf(&record);
        record.barCount = 2;
        // The lines stand one bar and two bars from the start, so the bar that holds 0.2 s and the
        // one after it are equally long.
        tables->barLineTimes[0] = row.bar;
        tables->barLineTimes[1] = 2.0f * row.bar;
        EXPECT_NEAR(DLTrackBeatDuration(0.2, track), row.beat, 1e-6);
    }
    EXPECT_EQ(DLTrackBeatDuration(0.0, 700), 0.0) << "no track has no beat";
}

}  // namespace
