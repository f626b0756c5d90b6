// What the keys of an input device place, set while MIDI learn has a key chosen: a palette change goes
// to the chosen key of the device being learnt (its master entry, or every selected layer, which is
// bound to the device), adds up, and comes off when it returns to neutral or is removed; nothing is
// stored while learning without a key. Layers bound to an audio input keep their own effects on their
// recording list. Fixture devices and tracks, with the application's effect services installed.
#include <gtest/gtest.h>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_key_effects.h"
#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/midi_learn_state.h"
#include "document/track_fixture.h"
#include "render/effects/effect_value_edits.h"
#include "editor/effects/palette_effect_commands.h"

namespace {

constexpr EffectKey kVibrato = 1;

class LearntKeyEffectsTest : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        InputDevicesReset();
        keys = Add(u"Keys", kInputKindMidi);
        mic = Add(u"Mic", kInputKindAudio);
    }
    void TearDown() override {
        MidiLearnMode = 0;
        MidiLearnController = MidiLearnPitch = -1;
        MidiLearnInput = nullptr;
        InputDevicesReset();
        TrackTableFixture::TearDown();
    }
    static InputDevice* Add(const char16_t* name, uint32_t kind) {
        InputDevice& added = InputDeviceTable[InputDeviceCount++];
        added.source.kind = kind;
        added.source.deviceId = DLNewInputDeviceId();
        std::u16string(name).copy(added.name, 255);
        added.flags = kInputDeviceConnected;
        return &added;
    }
    // Learn mode on with the key chosen on the device.
    void LearnKey(uint32_t key) {
        MidiLearnMode = 1;
        DLLearnKey(keys, key);
    }
    // The first value of the key's entry on the device's entry for the layer; -100 when there is none.
    static float KeyValue(InputDevice* device, uint16_t layer, uint32_t key) {
        const InputAssignment* entry = InputDeviceLayerEntry(device, layer, false);
        if (entry == nullptr) return -100.0f;
        for (const EffectEntry& e : entry->keys[key]) {
            if (e.key == kVibrato) return e.currentSlots[0].value;
        }
        return -100.0f;
    }
    InputDevice* keys = nullptr;
    InputDevice* mic = nullptr;
};

TEST_F(LearntKeyEffectsTest, APaletteChangeGoesToTheChosenKeyOfTheMasterEntry) {
    FixtureTrack table;
    table.layers = {FixtureLayer{3, 0}};
    AddTrack(table, true);
    LearnKey(60);
    const uint32_t counted = MidiLearnCount;
    EXPECT_EQ(DLApplyPaletteEffect(kVibrato, 0, -1, false, 0, 1.0f), 1);
    EXPECT_FLOAT_EQ(KeyValue(keys, 0, 60), 1.0f) << "the chosen key should place Vibrato 1";
    DLApplyPaletteEffect(kVibrato, 0, -1, false, 0, 0.5f);
    EXPECT_FLOAT_EQ(KeyValue(keys, 0, 60), 1.5f) << "a second change should add to the first";
    EXPECT_EQ(MidiLearnCount, counted + 2) << "each learnt change should be counted";
    EXPECT_EQ(KeyValue(keys, 0, 61), -100.0f) << "another key took the effect";
    EXPECT_EQ(InputDeviceLayerEntry(keys, 3, false), nullptr) << "an unselected layer took the effect";
    DLApplyPaletteEffect(kVibrato, 0, -1, false, 0, -1.5f);
    EXPECT_TRUE(InputDeviceLayerEntry(keys, 0, false)->keys[60].empty())
        << "an effect brought back to neutral should come off the key";
    DLApplyPaletteEffect(kVibrato, 0, -1, false, 0, 1.0f);
    DLRemovePaletteEffect(kVibrato);
    EXPECT_TRUE(InputDeviceLayerEntry(keys, 0, false)->keys[60].empty())
        << "removing the palette item while learning should take it off the chosen key";
}

TEST_F(LearntKeyEffectsTest, SelectedLayersAreBoundAndTakeTheKeyEffect) {
    FixtureTrack table;
    table.layers = {FixtureLayer{3, kLayerSelected}, FixtureLayer{4, 0}, FixtureLayer{5, kLayerSelected}};
    const int32_t track = AddTrack(table, true);
    LearnKey(62);
    DLApplyPaletteEffect(kVibrato, 0, -1, false, 0, 2.0f);
    for (uint16_t layer : {3, 5}) EXPECT_FLOAT_EQ(KeyValue(keys, layer, 62), 2.0f) << "layer " << layer;
    EXPECT_EQ(KeyValue(keys, 0, 62), -100.0f) << "the master entry took the effect with layers selected";
    EXPECT_EQ(KeyValue(keys, 4, 62), -100.0f);
    const DLLayer* layers = DLTracks[track].tables->layers;
    EXPECT_EQ(layers[0].settingWord, keys->source.deviceId) << "a selected layer was not bound to the device";
    EXPECT_EQ(layers[2].settingWord, keys->source.deviceId);
    EXPECT_EQ(layers[1].settingWord, 0u);
}

TEST_F(LearntKeyEffectsTest, LearningWithoutAKeyStoresNothing) {
    FixtureTrack table;
    table.layers = {FixtureLayer{3, kLayerSelected}};
    const int32_t track = AddTrack(table, true);
    MidiLearnMode = 1;
    EXPECT_EQ(DLApplyPaletteEffect(kVibrato, 0, -1, false, 0, 1.0f), 1);
    MidiLearnMode = 1;
    DLLearnController(keys, 7, false);
    DLApplyPaletteEffect(kVibrato, 0, -1, false, 0, 1.0f);
    EXPECT_EQ(InputDeviceLayerEntry(keys, 0, false), nullptr);
    EXPECT_EQ(InputDeviceLayerEntry(keys, 3, false), nullptr);
    const DLLayer& layer = DLTracks[track].tables->layers[0];
    EXPECT_EQ(layer.effectLists[0].count + layer.effectLists[1].count, 0)
        << "while learning, the palette should not change the layers";
    EXPECT_EQ(layer.settingWord, 0u);
}

TEST_F(LearntKeyEffectsTest, OnlyLayersOfAnAudioInputKeepTheirEffectsOnTheRecordingList) {
    FixtureTrack table;
    table.layers = {FixtureLayer{3, 0}, FixtureLayer{4, 0}, FixtureLayer{5, 0}};
    const int32_t track = AddTrack(table, true);
    DLLayer* layers = DLTracks[track].tables->layers;
    layers[0].settingWord = mic->source.deviceId;
    layers[1].settingWord = keys->source.deviceId;
    const float values[3] = {1.0f, EffectValueUnset, EffectValueUnset};
    const struct {
        int layer;
        int list;
    } cases[] = {{0, 1}, {1, 0}, {2, 0}};
    for (const auto& c : cases) {
        DLLayerEffectsEdit(&layers[c.layer], kVibrato, false, values, false, false);
        EXPECT_EQ(layers[c.layer].effectLists[c.list].count, 1) << "layer " << layers[c.layer].id;
        EXPECT_EQ(layers[c.layer].effectLists[1 - c.list].count, 0) << "layer " << layers[c.layer].id;
    }
}

}  // namespace
