// A layer's colour set by its id: only the current track's layer of that id changes, and an id the
// current track lacks changes nothing.
#include <gtest/gtest.h>

#include "app/commands/layer_colour.h"
#include "document/tracks/layer_record.h"
#include "track_fixture.h"

namespace {

class LayerColour : public TrackTableFixture {};

TEST_F(LayerColour, OnlyTheCurrentTracksLayerOfThatIdChanges) {
    ASSERT_EQ(AddTrack(FixtureTrack{.layers = {{0, 0}, {4, 0}}}), 0);
    ASSERT_EQ(AddTrack(FixtureTrack{.layers = {{0, 0}, {4, 0}}}), 1);
    DLCurrentTrack = 1;
    const RGBColor before0 = DLFindLayerRecord(4, 0)->colour;
    const RGBColor beforeOther = DLFindLayerRecord(0, 1)->colour;
    DLSetLayerColour(4, RGBColor{100, 200, 300}, true);
    const RGBColor after = DLFindLayerRecord(4, 1)->colour;
    EXPECT_EQ(after.red, 100) << "the layer's red was not set";
    EXPECT_EQ(after.green, 200) << "the layer's green was not set";
    EXPECT_EQ(after.blue, 300) << "the layer's blue was not set";
    EXPECT_EQ(DLFindLayerRecord(4, 0)->colour.red, before0.red) << "the same layer id of another track changed";
    EXPECT_EQ(DLFindLayerRecord(0, 1)->colour.red, beforeOther.red) << "another layer of the track changed";
    DLSetLayerColour(9, RGBColor{1, 2, 3}, false);
    EXPECT_EQ(DLFindLayerRecord(0, 1)->colour.red, beforeOther.red) << "a missing layer id changed a layer";
}

}  // namespace
