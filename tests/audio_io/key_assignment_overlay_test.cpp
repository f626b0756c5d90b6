// The key overlay while MIDI learn is on, on a fixture device and track: keys that place something on
// the selected input light white from its master entry (the learn key in full with the selection
// colour, the others at half); with a layer selected its own entry and colour count instead; nothing
// lights while learning is off; the labels name what each key places from the palette.
#include <gtest/gtest.h>

#include "audio_io/input_layers/input_devices.h"
#include "document/analysis/midi_learn_state.h"
#include "editor/view/key_assignment_overlay.h"
#include "audio_io/input_layers/midi_learn.h"
#include "document/track_fixture.h"
#include "gui/toolkit/fades_and_colours.h"
#include "document/effects/palette_table.h"

namespace {

class KeyAssignmentOverlayTest : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        InputDevicesReset();
        InputDevice& added = InputDeviceTable[InputDeviceCount++];
        added.source.kind = kInputKindMidi;
        added.source.deviceId = DLNewInputDeviceId();
        added.flags = kInputDeviceConnected | kInputDeviceSelected;
        device = &added;
        const float values[1] = {1.0f};
        for (uint32_t key : {60, 62}) DLSetKeyEffect(device, 0, key, 1, values, 1);
        DLSetKeyEffect(device, 3, 64, 1, values, 1);
    }
    void TearDown() override {
        MidiLearnMode = 0;
        MidiLearnPitch = -1;
        InputDevicesReset();
        TrackTableFixture::TearDown();
    }
    InputDevice* device = nullptr;
};

TEST_F(KeyAssignmentOverlayTest, KeysThatPlaceSomethingLightInTheirLayersColours) {
    FixtureTrack table;
    table.layers = {FixtureLayer{3, 0}};
    const int32_t track = AddTrack(table, true);
    PitchColourEntry sums[128] = {};
    DrawKeyAssignmentColours(sums);
    EXPECT_EQ(sums[60].count, 0.0f) << "keys lit while learning was off";

    MidiLearnMode = 2;
    MidiLearnPitch = 60;
    DrawKeyAssignmentColours(sums);
    EXPECT_FLOAT_EQ(sums[60].count, 2.0f) << "the learn key should take its colour and the selection colour";
    EXPECT_FLOAT_EQ(sums[60].redSum, 510.0f);
    EXPECT_FLOAT_EQ(sums[62].count, 1.0f);
    EXPECT_FLOAT_EQ(sums[62].redSum, 127.5f) << "another key should light at half";
    EXPECT_EQ(sums[61].count, 0.0f) << "a key placing nothing lit";
    EXPECT_EQ(sums[64].count, 0.0f) << "a layer's key lit with no layer selected";

    DLLayer& layer = DLTracks[track].tables->layers[0];
    layer.flags |= kLayerSelected;
    layer.settingWord = device->source.deviceId;
    layer.colour = MakeRGBColor(200, 0, 0);
    PitchColourEntry layerSums[128] = {};
    DrawKeyAssignmentColours(layerSums);
    EXPECT_EQ(layerSums[62].count, 0.0f) << "the master entry counted with a layer selected";
    EXPECT_FLOAT_EQ(layerSums[64].redSum, 100.0f) << "the selected layer's key should light in its colour at half";
    EXPECT_FLOAT_EQ(layerSums[64].greenSum, 0.0f);
}

// The labels join the palette names of what a key places, leave out what the palette does not know,
// mark the learn key and stop with an ellipsis past 126 units.
TEST_F(KeyAssignmentOverlayTest, LabelsNameWhatEachKeyPlaces) {
    FixtureTrack table;
    AddTrack(table, true);
    DLFreeSoundPalette();
    const std::u16string longName(100, u'x');
    const std::u16string otherName(40, u'y');
    const EffectKey names[4] = {
        DLAddPaletteEntry(u"Marimba", 1, 0, 6, 0, 0, 0, kPaletteKeyAfterLast, kPaletteInsertAfter)->key,
        DLAddPaletteEntry(u"Echo", 1, 0, 9, 0, 0, 0, kPaletteKeyAfterLast, kPaletteInsertAfter)->key,
        DLAddPaletteEntry(longName.c_str(), 1, 0, 15, 0, 0, 0, kPaletteKeyAfterLast, kPaletteInsertAfter)->key,
        DLAddPaletteEntry(otherName.c_str(), 1, 0, 14, 0, 0, 0, kPaletteKeyAfterLast, kPaletteInsertAfter)->key};
    const float values[1] = {1.0f};
    DLSetKeyEffect(device, 0, 40, names[0], values, 1);
    DLSetKeyEffect(device, 0, 40, 77777, values, 1);  // not in the palette
    DLSetKeyEffect(device, 0, 40, names[1], values, 1);
    for (const EffectKey key : {names[2], names[3]}) DLSetKeyEffect(device, 0, 41, key, values, 1);
    EXPECT_TRUE(KeyAssignmentLabels().empty()) << "labels while learning is off";

    MidiLearnMode = 2;
    MidiLearnPitch = 40;
    const std::vector<KeyAssignmentLabel> labels = KeyAssignmentLabels();
    ASSERT_EQ(labels.size(), 2u) << "keys 60 and 62 place only effects the palette does not name";
    EXPECT_EQ(labels[0].key, 40);
    EXPECT_EQ(labels[0].text, u"Marimba, Echo");
    EXPECT_TRUE(labels[0].learnKey);
    EXPECT_EQ(labels[1].key, 41);
    EXPECT_FALSE(labels[1].learnKey);
    EXPECT_EQ(labels[1].text, longName + u"\u2026");
    DLFreeSoundPalette();
}

}  // namespace
