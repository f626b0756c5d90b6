// The side panels' lookups and copies over a small fixture table: rows found by stored reference with
// the -1/-2 child ids, the Sound family's rows, category children and slider payloads, panels by id
// range and docking place, the hover-only setters that never clear, and copies that outlive the rows
// they were made from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/gui_panels.h"
#include "gui/toolkit/panel_copies.h"
#include "gui/toolkit/panel_lookups.h"

namespace {

// The panel table and dock slots are globals shared by the whole test program, so each test starts
// by emptying and refilling them and may change rows, flags and entries freely.
class SidePanelLookups : public testing::Test {
protected:
    // Three panels: Layers (id 11) on the left with a row 5 holding children 50 and 51; the Sounds panel
    // (id 7) on the right with a category row 6 holding child 70, whose entries are a button and two
    // sliders (k = 0 and 2); and Presets (id 10) below the Sounds panel in the same slot.
    void SetUp() override {
        FreePanels();
        // The slots are also written back to their defaults by hand, so that an earlier test's
        // docking cannot affect the slot order checked below.
        for (auto& side : DockSlots) {
            for (DockSlot& slot : side) slot = DockSlot{};
        }
        // Sized once, before any address is taken: the references below and in the tests point
        // into this table, and growing it later could leave them dangling.
        GuiPanels.resize(3);
        InitPanel(&GuiPanels[0], 11, kPanelSideLeft, 0, kPanelOpen, 240, 420, 0);
        InitPanel(&GuiPanels[1], 7, kPanelSideRight, 0, kPanelOpen, 240, 420, 0);
        // Same side and slot as the Sounds panel, which gives the slot an order to test: Sounds at
        // 0, Presets at 1.
        InitPanel(&GuiPanels[2], 10, kPanelSideRight, 0, kPanelCollapsed, 240, 420, 0);

        GuiPanel& layers = GuiPanels[0];
        SetPanelItemCount(&layers, 1);
        layers.rows[0].id = 5;
        layers.rows[0].type = 2;
        // Rows name their panel by serial, not by its id 11; the references made from these rows
        // carry that serial.
        layers.rows[0].panel = layers.serial;
        SetPanelChildCount(&layers.rows[0], 2);
        layers.rows[0].children[0].id = 50;
        layers.rows[0].children[1].id = 51;
        for (PanelItem& child : layers.rows[0].children) {
            child.type = 2;
            child.panel = layers.serial;
        }

        GuiPanel& sounds = GuiPanels[1];
        SetPanelItemCount(&sounds, 1);
        PanelItem& category = sounds.rows[0];
        category.id = 6;
        category.type = 6;
        SetPanelChildCount(&category, 1);
        PanelItem& sound = category.children[0];
        sound.id = 70;
        sound.type = 5;
        // Starts selected so that the deselection test has something to clear.
        sound.flags = kRowSelected;
        SetPanelEntryCount(sound.entries, 3);
        InitButtonEntry(&sound.entries[0], 9, u"Play", 40, &sound, 2, kPanelWhite, 0);
        // A slider's control id is 62 plus its number k, so 62 and 64 are k = 0 and k = 2. The gap
        // at 63 lets a test ask for a slider that is not there.
        InitPanelEntry(&sound.entries[1], kEntrySlider, 62, -1, &sound);
        InitPanelEntry(&sound.entries[2], kEntrySlider, 64, -1, &sound);
        // The entry must already be a slider, or std::get would throw. The value 0.25 marks this
        // slider, so lookups and copies can be recognised by it.
        std::get<PanelSliderPayload>(sound.entries[2].payload).value = 0.25f;
    }
    void TearDown() override { FreePanels(); }
};

TEST_F(SidePanelLookups, StoredReferencesFindTheirRows) {
    GuiPanel& layers = GuiPanels[0];
    PanelItem& parent = layers.rows[0];
    // The second child, so that a lookup that stopped at the first one would be noticed.
    PanelItem& child = parent.children[1];
    const PanelReference childRef = PanelEntryRef(&child);
    EXPECT_EQ(childRef.rowId, 5u) << "a child row is named by its parent's id first";
    EXPECT_EQ(childRef.childId, 51u);
    EXPECT_EQ(childRef.panelSerial, layers.serial);
    const PanelReference parentRef = PanelEntryRef(&parent);
    EXPECT_EQ(parentRef.childId, UINT64_MAX) << "a top-level row has no child id";

    GuiPanel* found = nullptr;
    EXPECT_EQ(PanelEntryFromRef(childRef, &found), &child);
    EXPECT_EQ(found, &layers) << "the reference should hand back the panel it resolved";
    EXPECT_EQ(PanelEntryFromRef(PanelReference{5, UINT64_MAX - 1, layers.serial}, nullptr), &parent)
        << "a child id of -2 names the row itself";
    // At this point found still holds the Layers panel from the first lookup, so the null check
    // below proves that a failed lookup clears it.
    EXPECT_EQ(PanelEntryFromRef(PanelReference{5, 51, 999}, &found), nullptr) << "an unknown serial finds nothing";
    EXPECT_EQ(found, nullptr);
    // The arguments run serial, row, child, while PanelReference is written row, child, serial.
    EXPECT_EQ(PanelFindRowByRef(layers.serial, 5, 50), &parent.children[0]);
    // Row 6 does exist, but in the Sounds panel; the serial keeps the search inside Layers.
    EXPECT_EQ(PanelFindRowByRef(layers.serial, 6, 50), nullptr);

    // The hand-made references carry serial 0 and are still expected to match, so the row and
    // child ids decide. A child id of -1 or -2 matches the top-level row but not its child.
    const struct {
        PanelReference reference;
        const PanelItem* row;
        bool matches;
    } cases[] = {
        {childRef, &child, true},
        {childRef, &parent.children[0], false},
        {PanelReference{5, UINT64_MAX, 0}, &parent, true},
        {PanelReference{5, UINT64_MAX - 1, 0}, &parent, true},
        {PanelReference{5, 51, 0}, &parent, false},
        {PanelReference{5, UINT64_MAX, 0}, &child, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(RefMatchesRow(cases[i].reference, cases[i].row), cases[i].matches) << "case " << i;
    }
}

TEST_F(SidePanelLookups, SoundRowsAndTheirSlidersAreFoundThroughCategories) {
    PanelItem& sound = GuiPanels[1].rows[0].children[0];
    GuiPanel* panel = nullptr;
    EXPECT_EQ(FindPanelItemByObject(70, &panel), &sound) << "a category's child should be found by its id";
    EXPECT_EQ(panel, &GuiPanels[1]);
    // Id 5 is a real row of panel 11, so the null result comes from the panels searched and not
    // from a missing id.
    EXPECT_EQ(FindPanelItemByObject(5, &panel), nullptr) << "the Layers panel is not in the Sound family";
    EXPECT_EQ(FindPanelItemByObject(65533, &panel), nullptr) << "65533 names no object";

    // The arguments are panel id, row id and slider number: k = 2 leads to control id 62 + 2 = 64.
    PanelSliderPayload* slider = SoundRowSliderPayload(7, 70, 2);
    ASSERT_NE(slider, nullptr) << "slider 2 is the entry with control id 64";
    EXPECT_FLOAT_EQ(slider->value, 0.25f);
    EXPECT_EQ(SoundRowSliderPayload(7, 70, 1), nullptr) << "no entry has control id 63";
    EXPECT_EQ(SoundRowSliderPayload(10, 70, 2), nullptr) << "another panel id holds no such row";

    PanelEntry* entry = nullptr;
    // The 0 is a slider number and not a position: it finds control id 62, which is entry 1,
    // behind the button.
    EXPECT_NE(PanelEntryPayloadById(&sound, 0, &entry), nullptr);
    EXPECT_EQ(entry, &sound.entries[1]);
    PanelTextPayload* button = PanelRowFirstButton(&sound, &entry);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text, u"Play");
    // With two sliders in the row, the first one is returned.
    EXPECT_EQ(PanelRowEntryOfKind(&sound, kEntrySlider), &sound.entries[1]);
    EXPECT_EQ(PanelRowEntryOfKind(&sound, kEntryCell), nullptr);

    // Sound rows are deselected only in the Sound family; other types everywhere.
    GuiPanels[0].rows[0].children[0].type = 5;
    // This Layers child now has the same type and flag as the sound row, so its panel is what must
    // tell the two apart.
    GuiPanels[0].rows[0].children[0].flags = kRowSelected;
    ClearRowSelectionByType(5);
    EXPECT_EQ(sound.flags & kRowSelected, 0) << "the sound row should be deselected";
    EXPECT_NE(GuiPanels[0].rows[0].children[0].flags & kRowSelected, 0)
        << "a type-5 row outside the Sound family must keep its selection";
}

TEST_F(SidePanelLookups, PanelsByIdRangeAndDockingPlace) {
    // The upper bound is inclusive: id 10 is found and 11 is not. Results come in table order.
    EXPECT_EQ(PanelsWithIdsIn(2, 10), (std::vector<GuiPanel*>{&GuiPanels[1], &GuiPanels[2]}));
    EXPECT_TRUE(PanelsWithIdsIn(12, 14).empty());
    EXPECT_EQ(PanelAtSlotOrder(kPanelSideRight, 0, 1), &GuiPanels[2]);
    // Orders count from 0, so 2 is one past the slot's last panel.
    EXPECT_EQ(PanelAtSlotOrder(kPanelSideRight, 0, 2), nullptr);
    EXPECT_EQ(PreviousPanelInSlot(&GuiPanels[2]), &GuiPanels[1]);
    // Layers precedes this panel in the table, yet it is docked elsewhere and so does not count.
    EXPECT_EQ(PreviousPanelInSlot(&GuiPanels[1]), nullptr) << "the first panel of a slot has none before it";
    EXPECT_EQ(PreviousPanelInSlot(&GuiPanels[0]), nullptr);
}

TEST_F(SidePanelLookups, HoverOnlySettersNeverClear) {
    PanelItem& sound = GuiPanels[1].rows[0].children[0];
    // Works on the whole row but marks just its sliders, with bit 8.
    SetRowSlidersHoverOnly(&sound, true);
    EXPECT_EQ(sound.entries[0].flags & 8, 0) << "a button is no slider";
    EXPECT_NE(sound.entries[1].flags & 8, 0);
    EXPECT_NE(sound.entries[2].flags & 8, 0);
    SetRowSlidersHoverOnly(&sound, false);
    // Tries the second setter on a flag the first one set; neither may clear it when passed false.
    SetEntryRowHoverOnly(&sound.entries[1], false);
    EXPECT_NE(sound.entries[1].flags & 8, 0) << "switching off must not clear the flag";
    SetEntryChildHoverOnly(&sound.entries[0], true);
    // An exact comparison: bit 16 is set, and the row-wide call above left nothing else on the
    // button.
    EXPECT_EQ(sound.entries[0].flags, 16);
    EXPECT_EQ(PanelEntryByControlId(&sound, 64), &sound.entries[2]);
    EXPECT_EQ(PanelEntryById(&sound, 2), &sound.entries[2]);
    // This ends the life of the entries, so it has to come after every check that reads one.
    FreePanelEntries(sound.entries);
    EXPECT_TRUE(sound.entries.empty());
}

TEST_F(SidePanelLookups, CopiesOutliveTheRowsTheyWereMadeFrom) {
    PanelItem& sound = GuiPanels[1].rows[0].children[0];
    // All three copies are taken while the source rows still exist, each by its own function.
    PanelEntryCopy entryCopy;
    CopyPanelEntry(&entryCopy, &sound.entries[2]);
    PanelItemCopy rowCopy;
    CopyPanelItem(&rowCopy, &sound);
    GuiPanel panelCopy;
    CopyPanel(&panelCopy, &GuiPanels[1]);

    // A rebuild replaces the rows the copies came from.
    SetPanelItemCount(&GuiPanels[1], 0);
    // The sound reference is dead from here on, so the checks below read the copies alone.
    // Emptying the header too shows that the panel's copy owns its header entries.
    SetPanelEntryCount(GuiPanels[1].header.entries, 0);

    EXPECT_FLOAT_EQ(std::get<PanelSliderPayload>(entryCopy.entry.payload).value, 0.25f);
    ASSERT_NE(entryCopy.entry.row, nullptr) << "an entry's copy brings its row";
    EXPECT_EQ(entryCopy.entry.row->id, 70u);
    // The chain runs upwards, from entry to row 70 to category 6, and stops there because the
    // copied parent lists no children.
    ASSERT_NE(entryCopy.entry.row->parent, nullptr) << "the copied row brings its parent";
    EXPECT_EQ(entryCopy.entry.row->parent->id, 6u);
    EXPECT_TRUE(entryCopy.entry.row->parent->children.empty()) << "a copied row has no children";
    for (const PanelEntry& entry : rowCopy.row.entries) {
        // An entry still naming the source row would hold a dangling pointer by now.
        EXPECT_EQ(entry.row, &rowCopy.row) << "a copied row's entries must name the copy";
    }
    EXPECT_EQ(std::get<PanelTextPayload>(rowCopy.row.entries[0].payload).text, u"Play");
    EXPECT_TRUE(panelCopy.rows.empty()) << "a panel's copy leaves its rows behind";
    EXPECT_EQ(panelCopy.id, 7u);
    ASSERT_EQ(panelCopy.header.entries.size(), 2u) << "a panel's copy keeps its header";
    EXPECT_EQ(panelCopy.header.entries[1].row, &panelCopy.header);

    FreePanelEntryCopy(&entryCopy);
    FreePanelItemCopy(&rowCopy);
    FreePanelCopy(&panelCopy);
    // Freeing also resets the copies, so no pointer to a released row or parent stays behind.
    EXPECT_EQ(entryCopy.entry.row, nullptr);
    EXPECT_EQ(rowCopy.parent, nullptr);
    EXPECT_EQ(panelCopy.id, 0u);
}

}  // namespace
