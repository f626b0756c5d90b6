// The layer that recorded audio goes to: the first selected layer of the track bound to the recorded
// input, else the input's own layer; nothing for a track that does not exist or an input without an
// audio device. Fixture tracks and devices.
#include <gtest/gtest.h>

#include "audio_io/input_layers/input_devices.h"
#include "document/track_fixture.h"

namespace {

class RecordingInputLayerTest : public TrackTableFixture {};

TEST_F(RecordingInputLayerTest, TheFirstSelectedBoundLayerTakesTheRecordedAudio) {
    FixtureTrack table;
    table.layers = {FixtureLayer{3, kLayerSelected}, FixtureLayer{4, 0}, FixtureLayer{5, kLayerSelected},
                    FixtureLayer{6, kLayerSelected}};
    const int32_t track = AddTrack(table, true);
    DLLayer* layers = DLTracks[track].tables->layers;
    layers[0].settingWord = 8;  // selected, another input
    layers[1].settingWord = 7;  // bound, not selected
    layers[2].settingWord = 7;
    layers[3].settingWord = 7;

    InputSource source;
    source.kind = kInputKindAudio;
    source.audioDeviceUid = u"Mic";
    source.deviceId = 7;
    source.layerId = 40;
    const struct {
        const char* what;
        uint32_t deviceId;
        const char16_t* uid;
        int32_t track;
        uint32_t layer;
    } cases[] = {
        {"bound and selected", 7, u"Mic", -1, 5},
        {"same track by index", 7, u"Mic", track, 5},
        {"no selected layer bound", 9, u"Mic", -1, 40},
        {"no audio device", 7, u"", -1, 0},
        {"track out of range", 7, u"Mic", track + 5, 0},
    };
    for (const auto& c : cases) {
        source.deviceId = c.deviceId;
        source.audioDeviceUid = c.uid;
        EXPECT_EQ(DLRecordingInputLayer(&source, c.track), c.layer) << c.what;
    }
    EXPECT_EQ(DLRecordingInputLayer(nullptr, -1), 0u);
}

}  // namespace
