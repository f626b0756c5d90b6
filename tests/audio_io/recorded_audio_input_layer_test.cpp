// Audio recorded into armed input layers: the live-input state a capture starts with, the layer its
// notes are built on (the first selected layer bound to the recorded input, a drum type kept only on a
// drums layer), the tick that puts the notes the recorded audio adds in order and reaches their extent
// while the capture runs, and the state back to idle once nothing is fepped any more. A fixture track,
// a fixture audio input and analysis groups put straight into the slice store.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "audio_io/input_layers/current_input.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "audio_io/input_layers/live_input_tick.h"
#include "audio_io/input_layers/live_note_table.h"
#include "audio_io/live_input_state.h"
#include "document/analysis/input_activity.h"
#include "document/notes/note_data.h"
#include "document/notes/note_visibility.h"
#include "document/notes/notes_from_slices.h"
#include "document/notes/slice_store.h"
#include "document/split_fixture.h"
#include "engine/fepping/fepping_state.h"
#include "document/percussion_kinds.h"

namespace {

// These tests follow recorded audio from analysis slices to notes on a layer. The fixture binds
// the selected layers of one track to three input devices through their settingWord, and the tests
// write groups into the slice store, which Build turns into notes. DLLiveInputBegin has to come
// before Build, since no notes are built while neither fepping nor live input runs, and
// DLLiveInputTick then sorts what was added. Everything passes through globals, among them the
// current input, the live-input state and the slice store, so SetUp and TearDown set and clear
// them around each test.
constexpr uint16_t kBoundLayer = 5;
constexpr uint16_t kOtherLayer = 3;
// This layer counts as a drums layer by its id alone, while kOtherLayer becomes one only when a
// test names it Drums.
constexpr uint16_t kDrumsLayer = 32;
// A hundredth of the fixture's 0.01 second time step, so a note that is one frame off fails.
constexpr float kTol = 1e-4f;

// The flags are plain bytes, so the atomic reference is what makes the store atomic.
void SetCaptureFlag(int index, uint8_t value) { std::atomic_ref<uint8_t>(CaptureRecordingFlags[index]).store(value); }

class RecordedAudioInputLayerTest : public SplitFixture {
protected:
    void SetUp() override {
        SplitFixture::SetUp();
        InputDevicesReset();
        mic = Add(u"Mic", kInputKindAudio, u"mic-uid");
        other = Add(u"Line", kInputKindAudio, u"line-uid");
        keys = Add(u"Keys", kInputKindMidi, u"");
        FixtureTrack table;
        table.timeStep = 0.01;
        // The order matters: kOtherLayer comes first, so it is the first selected layer wherever a
        // test expects that fallback. Indexes 0, 1 and 2 below are layers 3, 5 and 32.
        table.layers = {FixtureLayer{kOtherLayer, kLayerSelected}, FixtureLayer{kBoundLayer, kLayerSelected},
                        FixtureLayer{kDrumsLayer, kLayerSelected}};
        track = AddTrack(table, true);
        ASSERT_GE(track, 0);
        // Each layer is bound to one device: layer 3 to the MIDI keys, layer 5 to the microphone
        // and layer 32 to the line input.
        DLLayer* layers = DLTracks[track].tables->layers;
        layers[0].settingWord = keys->source.deviceId;
        layers[1].settingWord = mic->source.deviceId;
        layers[2].settingWord = other->source.deviceId;
        CurrentInputSource = mic->source;
        CurrentInputLayer = kBoundLayer;
        InputLayerTrack = track;
        ASSERT_EQ(AnalysisSliceStoreAlloc(), 1u);
        FeppingInProgress = false;
        SliceNotesNew = false;
    }
    void TearDown() override {
        // Cleared here too, because a failed ASSERT leaves a test before it reaches its own
        // clearing.
        SetCaptureFlag(kCapturingFlag, 0);
        SetCaptureFlag(kRecordInProgressFlag, 0);
        DLLiveInputEnd();
        InputLayerTrack = -1;
        FirstLiveNoteIndex = -1;
        InputRecordingFirstNote = -1;
        PendingExtentEnd = -1.0f;
        SliceNotesNew = false;
        CurrentInputSource = InputSource{};
        CurrentInputLayer = 0;
        DLLiveNoteTable.clear();
        AnalysisSliceStoreFree();
        InputDevicesReset();
        SplitFixture::TearDown();
    }

    // Takes the next slot of the device table and returns a pointer into it, which IndexOf relies
    // on. The string's copy writes no terminating zero, so the slot must already hold zeros past
    // the name.
    static InputDevice* Add(const char16_t* name, uint32_t kind, const char16_t* uid) {
        InputDevice& device = InputDeviceTable[InputDeviceCount++];
        device.source.kind = kind;
        device.source.audioDeviceUid = uid;
        device.source.deviceId = DLNewInputDeviceId();
        std::u16string(name).copy(device.name, 255);
        return &device;
    }
    // Works only for pointers that Add returned, as it subtracts the start of the table.
    static int32_t IndexOf(const InputDevice* device) { return static_cast<int32_t>(device - InputDeviceTable); }

    // Ten slices of one analysis group (a percussion group of kind 16 when asked) from slice `first`.
    static void AddChain(uint32_t first, uint32_t linkId, float f0, bool percussion) {
        for (uint32_t s = first; s < first + 10; ++s) {
            DLSlice& slice = DLSliceStore[s];
            // The group is appended to the slice, so a test that wants only its new chain has to
            // zero the store first.
            DLSliceGroup& group = slice.groups[slice.groupCount++];
            std::memset(&group, 0, sizeof(group));
            group.fundamental = f0;
            group.flags = percussion ? kSliceGroupPercussion : 0;
            group.harmonicCount = kSliceHarmonics;
            group.kind = percussion ? 16 : 1;
            // The ten groups share one link id, and the tests expect a single note from them.
            group.linkId = linkId;
            for (uint32_t k = 0; k < kSliceHarmonics; ++k) {
                // Harmonics are whole multiples of the fundamental: 220 gives 220, 440, 660 and so
                // on. Percussion gets the same frequencies, but its harmonics carry the number 0.
                group.harmonics[k].values[0] = DLHarmonicValue{f0 * (k + 1), 0, 1000.0f, 0, 0};
                group.harmonics[k].valueCount = 1;
                group.harmonics[k].harmonicNumber = percussion ? 0 : static_cast<uint8_t>(k + 1);
            }
        }
    }
    // Builds the notes of the slice store's window [first, first + 40) of the current track.
    static void Build(int32_t first) {
        // Store slice 0 stands for frame `first`, so the window alone moves a chain in time: with
        // a time step of 0.01, Build(100) puts a chain at slice 0 at 1.0 second.
        SliceStoreFirstFrame = first;
        SliceStoreEndFrame = first + 40;
        DLBuildNotesFromSlices(false, SliceNotesMode{});
    }
    uint16_t LayerOf(uint32_t i) const { return NoteAt(track, i).part.body->layerBlock[0].layerId; }

    InputDevice* mic = nullptr;
    InputDevice* other = nullptr;
    InputDevice* keys = nullptr;
    int32_t track = -1;
};

}  // namespace

TEST_F(RecordedAudioInputLayerTest, ACaptureIntoTheInputLayersStartsTheLiveInputState) {
    // SetUp left FeppingInProgress false and live input has not begun, so this chain must give no
    // note.
    AddChain(0, 1, 220.0f, false);
    Build(0);
    EXPECT_EQ(NoteCount(track), 0u) << "notes were built with neither fepping nor live input running";
    DLLiveInputBegin();
    EXPECT_TRUE(LiveInputActive);
    EXPECT_EQ(LiveInputDevice, IndexOf(mic)) << "the live input device is not the recorded input's index";
    EXPECT_EQ(LiveInputLayer, kBoundLayer);
    EXPECT_EQ(LivePassFirstNote, 0) << "the pass does not begin at the track's note count";
    EXPECT_FLOAT_EQ(CaptureLoopEnd, -1.0f) << "a capture without loop playback has no loop";

    DLLiveInputEnd();
    EXPECT_FALSE(LiveInputActive);
    EXPECT_EQ(LiveInputDevice, -1);
    EXPECT_EQ(LivePassFirstNote, -1);

    // Without a layer of its own the recorded input takes the first selected layer.
    CurrentInputLayer = 0;
    // The microphone is still bound to layer 5 here, so the result shows that the live input's
    // layer comes from CurrentInputLayer or the first selected layer, not from the binding.
    DLLiveInputBegin();
    EXPECT_EQ(LiveInputLayer, kOtherLayer);
}

TEST_F(RecordedAudioInputLayerTest, EachInputIsAssignedTheLayerItRecordsInto) {
    DLLiveInputBegin();
    // The keys are bound to layer 3, yet layer 5 is expected for them: a MIDI input's own binding
    // is not used. Index 90 lies past the three devices and is treated like no input.
    const struct {
        const char* what;
        int32_t input;
        uint16_t layer;
    } cases[] = {
        {"the recorded input: its bound layer", IndexOf(mic), kBoundLayer},
        {"another audio input: its own bound layer", IndexOf(other), kDrumsLayer},
        {"a MIDI input: the live input's layer", IndexOf(keys), kBoundLayer},
        {"no input", -1, kBoundLayer},
        {"past the device table", 90, kBoundLayer},
    };
    for (const auto& c : cases) EXPECT_EQ(DLInputAssignedLayer(c.input), c.layer) << c.what;

    // Unbound from every selected layer, the recorded input falls back to its own layer.
    DLTracks[track].tables->layers[1].flags &= ~kLayerSelected;
    // Layer 5 is still the answer although it is no longer selected, because it is the layer the
    // live input started with.
    EXPECT_EQ(DLInputAssignedLayer(IndexOf(mic)), kBoundLayer);
    DLTracks[track].tables->layers[1].settingWord = 0;
    CurrentInputLayer = 0;
    // Started again so that the live input's layer is chosen anew, now without a current layer.
    // Layer 3 is the first selected one.
    DLLiveInputBegin();
    EXPECT_EQ(DLInputAssignedLayer(IndexOf(mic)), kOtherLayer) << "without a bound layer the first selected one";
}

TEST_F(RecordedAudioInputLayerTest, RecordedNotesLandOnTheInputLayerAndKeepDrumsOnlyOnADrumsLayer) {
    DLTrack& record = DLTracks[track];
    // Five characters are copied without a terminating zero, so the next line adds it.
    std::u16string(u"Drums").copy(record.tables->layers[0].name, 5);
    record.tables->layers[0].name[5] = 0;
    // Percussion moves to the layer of its kind, 16 as AddChain sets it, only when the input layer
    // is a drums layer. Otherwise it stays on the input layer, as pitched notes do in every row.
    const struct {
        const char* what;
        uint16_t inputLayer;
        bool percussion;
        uint16_t layer;
    } cases[] = {
        {"pitched audio", kBoundLayer, false, kBoundLayer},
        {"drums on a layer that is not a drums layer", kBoundLayer, true, kBoundLayer},
        {"drums on layer 32", kDrumsLayer, true, DLPercussionKindLayer(16, 0)},
        {"drums on a layer named Drums", kOtherLayer, true, DLPercussionKindLayer(16, 0)},
        {"pitched audio on a drums layer", kDrumsLayer, false, kDrumsLayer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The input's layer is the one it is bound to among the selected layers.
        for (uint16_t k = 0; k < record.layerCount; ++k) {
            // Exactly one layer is bound to the microphone in each round; the others go to the
            // keys, so no binding of an earlier row remains.
            record.tables->layers[k].settingWord =
                record.tables->layers[k].id == c.inputLayer ? mic->source.deviceId : keys->source.deviceId;
        }
        // With the note list and the slices emptied, each row yields one note at index 0. This
        // comes before DLLiveInputBegin, which takes the first note of the pass from the note
        // count.
        record.noteLists[0].count = 0;
        std::memset(DLSliceStore, 0, sizeof(DLSlice) * 40);
        CurrentInputLayer = c.inputLayer;
        DLLiveInputBegin();
        AddChain(0, 1, 220.0f, c.percussion);
        Build(100);
        ASSERT_EQ(NoteCount(track), 1u);
        EXPECT_EQ(LayerOf(0), c.layer);
        EXPECT_NEAR(NoteAt(track, 0).start, 1.0f, kTol) << "the note does not start at its first slice";
    }
    // The last row left only layer 32 bound to the microphone, yet layer 3 also keeps its drums:
    // the name or the id decides, not the binding.
    EXPECT_TRUE(DLInputLayerKeepsDrums(kDrumsLayer));
    EXPECT_TRUE(DLInputLayerKeepsDrums(kOtherLayer)) << "a layer named Drums keeps its drums";
    EXPECT_FALSE(DLInputLayerKeepsDrums(kBoundLayer));
    EXPECT_FALSE(DLInputLayerKeepsDrums(44)) << "a layer the track lacks keeps nothing";
}

TEST_F(RecordedAudioInputLayerTest, TheTickSortsRecordedNotesWhileCapturingAndEndsTheStateOnceFepped) {
    SetCaptureFlag(kCapturingFlag, 1);
    DLLiveInputBegin();
    FirstLiveNoteIndex = 0;
    // A later window first, then an earlier one: the notes arrive out of order.
    AddChain(0, 1, 220.0f, false);
    // With a step of 0.01 this note starts at 2.0 seconds and the one built next at 0.5, so the
    // list holds them in the wrong order.
    Build(200);
    // Without clearing, the first chain would still be in the store and be built again in the
    // earlier window.
    std::memset(DLSliceStore, 0, sizeof(DLSlice) * 40);
    AddChain(0, 2, 330.0f, false);
    Build(50);
    ASSERT_EQ(NoteCount(track), 2u);
    ASSERT_GT(NoteAt(track, 0).placementStart, NoteAt(track, 1).placementStart);
    ASSERT_TRUE(SliceNotesNew) << "the note builder did not report its new notes";

    DLLiveInputTick();
    EXPECT_LT(NoteAt(track, 0).placementStart, NoteAt(track, 1).placementStart)
        << "the tick did not put the recorded notes in order";
    // Both notes are finished with sorting, so the next live note would get index 2.
    EXPECT_EQ(FirstLiveNoteIndex, 2) << "the live notes should begin after the sorted ones";
    EXPECT_EQ(InputRecordingFirstNote, 2);
    EXPECT_EQ(LivePassFirstNote, 0) << "the pass should begin at the first recorded note not yet finished";
    EXPECT_FALSE(SliceNotesNew) << "the tick did not take the new notes";
    EXPECT_GE(DLTracks[track].barCount, 1u) << "the track's bars were not extended to the notes' end";
    EXPECT_TRUE(LiveInputActive) << "the state ended while the capture runs";

    // A held live note keeps the order as it is.
    DLLiveNoteTable.resize(1);
    std::memset(DLSliceStore, 0, sizeof(DLSlice) * 40);
    AddChain(0, 3, 440.0f, false);
    Build(0);
    DLLiveInputTick();
    EXPECT_FLOAT_EQ(NoteAt(track, 2).placementStart, 0.0f) << "the tick sorted under a held live note";
    // Emptied so that the last tick is free to sort again.
    DLLiveNoteTable.clear();

    // The capture flag and the armed track are both cleared before the tick that is expected to
    // end the state. That same tick still sorts, which moves the note at 0.0 from index 2 to index
    // 0.
    SetCaptureFlag(kCapturingFlag, 0);
    InputLayerTrack = -1;
    DLLiveInputTick();
    EXPECT_FALSE(LiveInputActive) << "the state stayed after the recorded audio was fepped";
    EXPECT_EQ(LiveInputDevice, -1);
    EXPECT_EQ(LivePassFirstNote, -1);
    EXPECT_FLOAT_EQ(NoteAt(track, 0).placementStart, 0.0f) << "the notes added after the recording ended were not sorted";
}
