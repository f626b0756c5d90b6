// The channel values of partial point layers: the right channel takes the left frequency (two analysed
// channels only), the channels are unified (a weighted frequency with two, the left values copied to
// the right with one), and the pan of a point's layers is taken from their phasor sums.
#include <gtest/gtest.h>

#include <cmath>

#include "document/notes/note_record.h"
#include "engine/analysis/layer_channel_values.h"
#include "listed_tracks_fixture.h"

namespace {

// Keeps AnalysisChannelSlots for one case and puts it back.
class ChannelSlots {
public:
    // The old value is saved in the initializer list, before the body overwrites the global.
    // Guards may be nested: they are destroyed in reverse order, so each one puts back the value
    // it found.
    explicit ChannelSlots(uint32_t slots) : saved_(AnalysisChannelSlots) { AnalysisChannelSlots = slots; }
    ~ChannelSlots() { AnalysisChannelSlots = saved_; }
    // A copy would write the saved value back a second time, possibly after another guard had
    // changed the global.
    ChannelSlots(const ChannelSlots&) = delete;
    ChannelSlots& operator=(const ChannelSlots&) = delete;

private:
    uint32_t saved_;
};

// A track over frames 0..3 whose points carry different left and right values in layer 0 and 1.
void GiveChannelsTheirOwnValues(ListedTracks& block, uint32_t track) {
    for (uint32_t i = 0; i < block.Track(track).pointCount; ++i) {
        // Add leaves the points with one active layer, yet layer 1 is filled as well. The tests
        // that use this helper expect both layers to change, so the routines under test must not
        // stop at activeLayers.
        for (uint32_t u = 0; u < 2; ++u) {
            DLPartialLayer& layer = block.Point(track, i).layers[u];
            layer.frequency[0] = 400.0f;
            layer.frequency[1] = 410.0f;
            layer.amplitude[0] = 300.0f;
            layer.amplitude[1] = 100.0f;
            layer.phase[0] = 0.5f;
            layer.phase[1] = 1.5f;
        }
    }
}

TEST(LayerChannelValues, RightFrequencyTakesTheLeftOneWithTwoChannelsOnly) {
    // A slot value of 3 goes with two analysed channels and 1 with a single one.
    for (const uint32_t slots : {1u, 3u}) {
        SCOPED_TRACE(testing::Message() << slots << " channel slots");
        ChannelSlots channels(slots);
        ListedTracks block(4);
        const uint32_t t = block.Add(1, 1, 400.0f, 400.0f, 300.0f, 0, 4);
        GiveChannelsTheirOwnValues(block, t);
        // The frame range is half open: 1 to 3 touches frames 1 and 2, while frames 0 and 3 must
        // keep 410 Hz on the right.
        DLCopyLeftFrequencies(block.state(), 1, 3);
        for (uint32_t i = 0; i < 4; ++i) {
            const bool inRange = slots == 3 && i >= 1 && i < 3;
            for (uint32_t u = 0; u < 2; ++u) {
                EXPECT_FLOAT_EQ(block.Point(t, i).layers[u].frequency[1], inRange ? 400.0f : 410.0f)
                    << "frame " << i << " layer " << u << ": the right frequency was copied wrongly";
                EXPECT_FLOAT_EQ(block.Point(t, i).layers[u].frequency[0], 400.0f) << "the left frequency changed";
            }
        }
    }
}

TEST(LayerChannelValues, UnifyingWeighsTwoChannelsAndCopiesOne) {
    struct Row {
        const char* name;
        uint32_t slots;
        // This and the two fields below are the values expected after the call, not inputs; both
        // rows start from the same points.
        float leftFrequency;
        float rightAmplitude;
        float rightPhase;
    };
    // With two channels the left frequency becomes the amplitude-weighted mean, (120000 + 41000) /
    // 400 = 402.5, and the right amplitude and phase keep their own values. With one channel the
    // left frequency stays at 400 and the right values are overwritten.
    const Row rows[] = {
        {"two channels: (400 x 300 + 410 x 100) / 400", 3, 402.5f, 100.0f, 1.5f},
        {"one channel: right amplitude and phase from the left", 1, 400.0f, 300.0f, 0.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ChannelSlots channels(row.slots);
        ListedTracks block(4);
        const uint32_t t = block.Add(1, 1, 400.0f, 400.0f, 300.0f, 0, 4);
        GiveChannelsTheirOwnValues(block, t);
        DLUnifyLayerChannels(block.state(), 0, 4);
        for (uint32_t u = 0; u < 2; ++u) {
            const DLPartialLayer& layer = block.Point(t, 2).layers[u];
            EXPECT_FLOAT_EQ(layer.frequency[0], row.leftFrequency) << "layer " << u << ": the left frequency is off";
            EXPECT_FLOAT_EQ(layer.amplitude[1], row.rightAmplitude) << "layer " << u << ": the right amplitude is off";
            EXPECT_FLOAT_EQ(layer.phase[1], row.rightPhase) << "layer " << u << ": the right phase is off";
        }
    }
}

// The steps below share one point and change it as they go, so their order matters: the opposite
// phase set in the second step is still there in the third and fourth.
TEST(LayerChannelValues, PointPanSumsTheLayersAsPhasors) {
    ChannelSlots channels(3);
    DLPartialPoint point{};
    point.activeLayers = 2;
    for (uint32_t u = 0; u < 2; ++u) {
        point.layers[u].amplitude[0] = 1000.0f;
        point.layers[u].amplitude[1] = 500.0f;
    }
    // Left and right levels sit at indices 1 and 2. All phases are still zero, so the layers add
    // directly: 1000 + 1000 on the left and 500 + 500 on the right.
    const float inPhase[3] = {0.0f, 2000.0f, 1000.0f};
    EXPECT_EQ(DLPointSumPan(&point), DLPanFromChannelLevels(inPhase)) << "layers in phase did not add up";

    // Half a turn in layer 1 makes the left sum 1000 - 1000, while the right stays at 1000. A
    // float cannot hold pi exactly, so a tiny left remainder may be left over, and the pan must
    // still come out at the full 32767.
    point.layers[1].phase[0] = static_cast<float>(M_PI);  // the left channels cancel
    EXPECT_EQ(DLPointSumPan(&point), 32767) << "layers out of phase on the left did not leave the right alone";

    // With one active layer the opposite phase in layer 1 must no longer count, so the result
    // equals the pan of layer 0 alone.
    point.activeLayers = 1;
    EXPECT_EQ(DLPointSumPan(&point), DLLayerPan(&point, 0)) << "one layer did not give its own pan";

    // The same two layers gave 32767 under two channels, so the 0 here comes from the channel
    // setting and not from the levels.
    ChannelSlots mono(1);
    point.activeLayers = 2;
    EXPECT_EQ(DLPointSumPan(&point), 0) << "one analysed channel gave a pan";
}

}  // namespace
