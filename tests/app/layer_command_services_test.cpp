// The layer commands over the program's instrument table: keeping a layer's setup as its instrument's
// defaults copies the layer's recording sounds and effects into the instrument (copies of their own),
// a duplicate-style start from the instrument copies them back, and picking a layer's colour opens the
// colour panel on that layer and its colour.
#include <gtest/gtest.h>

#include <vector>

#include "../recognition/layer_fixture.h"
#include "app/dialogs/colour_panel.h"
#include "sounds/instrument_entries.h"
#include "app/commands/layer_commands.h"
#include "document/tracks/layer_operations.h"
#include "platform/main_queue.h"
#include "document/effects/effect_entry.h"
#include "document/effects/effect_list.h"
#include "support/scoped_hook.h"

namespace {

std::vector<std::vector<double>> shownLayerColours;

bool CancellingPicker(const double shown[3], double* /*chosen*/) {
    shownLayerColours.push_back({shown[0], shown[1], shown[2]});
    return false;
}

// Gives the list one sound entry (key 0xE0) with two slots.
void AddSound(LayerEffectList* list) {
    ASSERT_TRUE(EffectListReserve(&list->entries, &list->companions, list->count, &list->capacity, 1));
    EffectEntry& sound = list->entries[list->count];
    sound = EffectEntry{};
    sound.key = 0x00000000000000E0ULL;
    ASSERT_TRUE(EffectEntryAllocSlots(&sound, 2, 0));
    sound.start = sound.end = -1.0f;
    ++list->count;
}

class LayerCommandServices : public LayerFixture {
protected:
    void SetUp() override {
        LayerFixture::SetUp();
        shownLayerColours.clear();
        DrainMainQueue();
    }
    void TearDown() override {
        DrainMainQueue();
        LayerFixture::TearDown();
    }
};

// Piano, a built-in instrument whose defaults the layer commands may change.
constexpr uint16_t kPiano = 3;

TEST_F(LayerCommandServices, KeepingALayersSetupCopiesItsRecordingListsIntoTheInstrument) {
    const int32_t track = AddLayeredTrack({FixtureLayer{kPiano}});
    ASSERT_GE(track, 0);
    DLCurrentTrack = track;
    DLLayer& layer = LayerAt(track, 0);
    AddSound(&layer.effectLists[0]);
    AddSound(&layer.effectLists[1]);
    AddSound(&layer.effectLists[1]);

    InstrumentDefSyncFromLayer(kPiano);
    const InstrumentDefinition& entry = InstrumentDefinitionTable[kPiano];
    EXPECT_EQ(entry.recordingSoundsCount, 1) << "the layer's recording sound did not reach the instrument";
    EXPECT_EQ(entry.recordingEffectsCount, 2) << "the layer's recording effects did not reach the instrument";
    ASSERT_NE(entry.recordingSounds, nullptr);
    EXPECT_NE(entry.recordingSounds, layer.effectLists[0].entries) << "the instrument shares the layer's entries";
    EXPECT_NE(entry.recordingSounds[0].currentSlots, layer.effectLists[0].entries[0].currentSlots)
        << "the instrument's copy shares the layer's slots";

    // A layer started from the instrument takes copies of its lists.
    DLLayer fresh{};
    LayerStartFromInstrument(kPiano, &fresh);
    EXPECT_EQ(fresh.effectLists[0].count, 1) << "a duplicate did not take the instrument's recording sound";
    EXPECT_EQ(fresh.effectLists[1].count, 2) << "a duplicate did not take the instrument's recording effects";
    EXPECT_NE(fresh.effectLists[0].entries, entry.recordingSounds) << "the duplicate shares the instrument's entries";
    DLLayerFreeEffects(&fresh);
}

TEST_F(LayerCommandServices, PickingALayersColourOpensTheColourPanelOnIt) {
    ScopedHook<ColourPickerHook> picker(SetColourPickerHook, CancellingPicker);
    const int32_t track = AddLayeredTrack({FixtureLayer{kPiano}});
    ASSERT_GE(track, 0);
    DLCurrentTrack = track;
    LayerAt(track, 0).colour = RGBColor{65535, 0, 32768};
    ColourPanelTarget = 0;
    LayerColourPick(kPiano);
    EXPECT_EQ(ColourPanelTarget, kPiano) << "the colour panel does not colour the picked layer";
    DrainMainQueue();
    ASSERT_EQ(shownLayerColours.size(), 1u) << "the colour panel was not shown once";
    EXPECT_DOUBLE_EQ(shownLayerColours[0][0], 1.0);
    EXPECT_DOUBLE_EQ(shownLayerColours[0][1], 0.0);
    EXPECT_NEAR(shownLayerColours[0][2], 32768.0 / 65535.0, 1e-9) << "the panel did not show the layer's colour";
}

}  // namespace
