// Mix gains of note bodies from layer and track levels with their frequency bands, pan offsets, and the
// layer and track level and pan setters with their rounding and limits.
#include <gtest/gtest.h>

#include <cmath>

#include "document/tracks/layer_levels.h"
#include "render/layer_mix_levels.h"
#include "render/mix_gains.h"
#include "render_track_fixture.h"

class MixGains : public RenderTrackFixture {};

// The weights at one frequency need not add up to 1: at 5000 Hz the middle band has 1/3 and the
// treble 1/7. The gain test below builds on these two values.
TEST_F(MixGains, BandWeightsFollowTheirTrapezoids) {
    struct Row {
        const char* name;
        uint32_t band;
        float freq;
        float weight;
    };
    const Row kRows[] = {
        {"bass at 10 Hz", 0, 10.0f, 1.0f},      {"bass at 50 Hz", 0, 50.0f, 0.4f},
        {"bass at 70 Hz", 0, 70.0f, 0.0f},      {"middle at 1350 Hz", 1, 1350.0f, 0.5f},
        {"middle at 2500 Hz", 1, 2500.0f, 1.0f}, {"middle at 5000 Hz", 1, 5000.0f, 1.0f / 3.0f},
        {"middle at 50 Hz", 1, 50.0f, 0.0f},    {"treble at 5000 Hz", 2, 5000.0f, 1.0f / 7.0f},
        {"treble at 50 kHz", 2, 50000.0f, 1.0f}, {"treble at 150 kHz", 2, 150000.0f, 0.5f},
        {"treble at 4000 Hz", 2, 4000.0f, 0.0f}, {"no fourth band", 3, 1000.0f, 0.0f},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(MixBandWeight(row.band, row.freq), row.weight, 1e-6f) << "wrong band weight";
    }
}

// Levels are stored in steps of 1/128 dB, so -3840 is -30 dB. The level is the sum of both masters
// and a weighted mean of the bands, where each band first adds its track and layer values. At 5
// kHz, 700 in the middle and -1400 in the treble give (700/3 - 1400/7) / (1/3 + 1/7) = 70.
TEST_F(MixGains, NoteGainCombinesLayerTrackAndBandLevels) {
    struct Row {
        const char* name;
        int16_t trackMaster;
        int16_t trackBands[3];
        int16_t layerMaster;
        int16_t layerBands[3];
        float freq;
        int32_t level;  // the level the gain must come from
    };
    // The mean is divided by the weights' sum: the bass weighs only 0.4 at 50 Hz, yet its 640
    // counts in full. The mean of -1.7 must become -2, where cutting off the fraction would give
    // -1.
    const Row kRows[] = {
        {"all levels 0", 0, {0, 0, 0}, 0, {0, 0, 0}, 0.0f, 0},
        {"layer at -30 dB is silent", 0, {0, 0, 0}, -3840, {0, 0, 0}, 0.0f, -3840},
        {"layer and track add to -30 dB", -1840, {0, 0, 0}, -2000, {0, 0, 0}, 0.0f, -3840},
        {"bands ignored without a frequency", 256, {999, 999, 999}, 128, {999, 999, 999}, 0.0f, 384},
        {"bass band alone at 50 Hz", 0, {100, 0, 0}, 0, {540, 0, 0}, 50.0f, 640},
        {"middle and treble weigh at 5 kHz", 0, {0, 700, 0}, 0, {0, 0, -1400}, 5000.0f, 70},
        {"band mean -1.7 rounds to -2", 0, {0, 0, 0}, 0, {0, -2, -1}, 5000.0f, -2},
        {"band mean 1.7 rounds to 2", 0, {0, 2, 1}, 0, {0, 0, 0}, 5000.0f, 2},
        {"band levels of both owners add", 128, {0, 100, 0}, 0, {0, 100, 0}, 2500.0f, 328},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        RenderLayerRow layer;
        layer.level = row.layerMaster;
        for (int i = 0; i < 3; ++i) layer.bands[i] = row.layerBands[i];
        SetLayers({layer});
        DLTracks[0].mixValues[kTrackMixMaster] = row.trackMaster;
        for (uint32_t i = 0; i < 3; ++i) DLTracks[0].mixValues[kTrackMixFirstBand + i] = row.trackBands[i];
        BodyPtr body = MakeBody(2, {1});
        // The expected gain uses the same conversion from level to gain, so this checks the summed
        // level and not the conversion.
        EXPECT_FLOAT_EQ(DLNoteMixGain(body.get(), -1, row.freq), LayerLevelToGain(row.level))
            << "the note's gain does not come from the summed levels";
    }
    EXPECT_FLOAT_EQ(DLNoteMixGain(nullptr, -1, 0.0f), 0.0f) << "a missing body must be silent";
    BodyPtr stray = MakeBody(2, {1});
    stray->layerBlock[0].layerId = 77;
    // The track's master is still 128 from the last row, so unity here means that the track's own
    // levels are left out too.
    EXPECT_FLOAT_EQ(DLNoteMixGain(stray.get(), -1, 0.0f), 1.0f) << "a body on a layer the track lacks plays at unity";
}

// The sum can leave the 16-bit range, as 30000 + 10000 does, so it is limited after adding; the
// left end is -32767, not -32768.
TEST_F(MixGains, PanOffsetAddsTrackAndLayerPanWithinLimits) {
    struct Row {
        const char* name;
        int16_t trackPan;
        int16_t layerPan;
        int32_t offset;
    };
    const Row kRows[] = {{"centre", 0, 0, 0},
                         {"sum", 1000, -300, 700},
                         {"held right", 30000, 10000, 32767},
                         {"held left", -20000, -20000, -32767}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        RenderLayerRow layer;
        layer.pan = row.layerPan;
        SetLayers({layer});
        DLTracks[0].mixValues[kTrackMixPan] = row.trackPan;
        BodyPtr body = MakeBody(2, {1});
        EXPECT_EQ(DLNotePanOffset(body.get(), -1), row.offset) << "wrong pan offset";
    }
    BodyPtr stray = MakeBody(2, {1});
    stray->layerBlock[0].layerId = 77;
    // The track's pan is still -20000 from the last row, and it is not applied either.
    EXPECT_EQ(DLNotePanOffset(stray.get(), -1), 0) << "a body on a missing layer gets no pan offset";
    EXPECT_EQ(DLNotePanOffset(nullptr, -1), 0) << "a missing body gets no pan offset";
}

// The setter stores dB times 128, rounded and held at 3840 either way: -0.004 dB is -0.512 steps
// and becomes -1. A which of -1 names the master, and 1 to 3 name the bands stored at 0 to 2.
TEST_F(MixGains, LevelSetterRoundsHoldsAndIgnoresOtherBands) {
    struct Row {
        const char* name;
        uint16_t id;
        int32_t which;
        float dB;
        int16_t master;
        int16_t bands[3];
    };
    const Row kRows[] = {
        {"master 1.5 dB", 5, -1, 1.5f, 192, {0, 0, 0}},
        {"100 dB is held at +30", 5, -1, 100.0f, 3840, {0, 0, 0}},
        {"-100 dB is held at -30", 5, -1, -100.0f, -3840, {0, 0, 0}},
        {"a tiny cut rounds away from zero", 5, -1, -0.004f, -1, {0, 0, 0}},
        {"bass band", 5, 1, 2.0f, 0, {256, 0, 0}},
        {"treble band", 5, 3, -2.0f, 0, {0, 0, -256}},
        {"which 0 changes nothing", 5, 0, 6.0f, 0, {0, 0, 0}},
        {"which 4 changes nothing", 5, 4, 6.0f, 0, {0, 0, 0}},
        {"a missing layer changes nothing", 9, -1, 6.0f, 0, {0, 0, 0}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        RenderLayerRow layer;
        layer.id = 5;
        // A new layer for each row keeps the levels set by one row out of the next.
        SetLayers({layer});
        LayerSetLevel(row.id, row.which, row.dB);
        const DLLayer& stored = DLTracks[0].tables->layers[0];
        EXPECT_EQ(stored.level, row.master) << "wrong master level stored";
        for (int i = 0; i < 3; ++i) EXPECT_EQ(stored.levels[i], row.bands[i]) << "wrong band level " << i;
    }
}

// kTrackMixLayerId sends the same setters and getters to the track's mixValues instead of a layer.
// Band 2 lands at kTrackMixFirstBand + 1, because which counts the bands from 1.
TEST_F(MixGains, TrackIdSetsTheTracksOwnLevelsAndPan) {
    LayerSetLevel(kTrackMixLayerId, -1, -3.0f);
    LayerSetLevel(kTrackMixLayerId, 2, 1.0f);
    LayerSetPan(kTrackMixLayerId, -50.0f);
    EXPECT_EQ(DLTracks[0].mixValues[kTrackMixMaster], -384) << "the track's master level was not set";
    EXPECT_EQ(DLTracks[0].mixValues[kTrackMixFirstBand + 1], 128) << "the track's middle band was not set";
    EXPECT_EQ(DLTracks[0].mixValues[kTrackMixPan], -16384) << "the track's pan was not set";
    EXPECT_EQ(DLTracks[0].tables->layers[0].level, 0) << "setting the track's level changed a layer";
    EXPECT_FLOAT_EQ(LayerGetLevel(kTrackMixLayerId, -1), -3.0f) << "the track's level does not read back";
    // -50 percent is -16383.5 steps and is stored as -16384, which reads back as about -50.0015,
    // hence the tolerance. The -3 dB above is a whole number of steps and reads back exactly.
    EXPECT_NEAR(LayerGetPan(kTrackMixLayerId), -50.0f, 0.01f) << "the track's pan does not read back";
}

// One percent is 327.67 steps, rounded to the nearest: -0.1 gives -32.767 and is stored as -33.
// Values past 100 percent are held at the ends.
TEST_F(MixGains, PanSetterScalesPercentAndHoldsTheEnds) {
    struct Row {
        const char* name;
        float percent;
        int16_t pan;
    };
    const Row kRows[] = {{"full right", 100.0f, 32767}, {"past full left", -150.0f, -32767},
                         {"half right", 50.0f, 16384}, {"slightly left", -0.1f, -33}, {"centre", 0.0f, 0}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        RenderLayerRow layer;
        layer.id = 5;
        SetLayers({layer});
        LayerSetPan(5, row.percent);
        EXPECT_EQ(LayerPanValue(&DLTracks[0].tables->layers[0]), row.pan) << "wrong pan stored";
        // The expected value comes from the stored pan and not from the percent given, since -33
        // reads back as about -0.1007.
        EXPECT_NEAR(LayerGetPan(5), row.pan / 327.67f, 1e-4f) << "the pan does not read back in percent";
    }
    // Getters answer 0 for a which or a layer that does not exist, so a caller cannot tell this
    // from a real level or pan of 0.
    EXPECT_FLOAT_EQ(LayerGetLevel(5, 0), 0.0f) << "which 0 names no level";
    EXPECT_FLOAT_EQ(LayerGetPan(9), 0.0f) << "a missing layer has no pan";
}
