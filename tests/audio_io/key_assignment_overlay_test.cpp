// The key overlay while MIDI learn is on, on a fixture device and track: keys that place something on
// the selected input light white from its master entry (the learn key in full with the selection
// colour, the others at half); with a layer selected its own entry and colour count instead; nothing
// lights while learning is off.
#include <gtest/gtest.h>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/key_assignment_overlay.h"
#include "audio_io/input_layers/midi_learn.h"
#include "document/track_fixture.h"
#include "gui/fades_and_colours.h"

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

}  // namespace
