// Adding and removing layers and looking them up: a new layer starts from its definition (or from the
// copy-from track's layer), the 512th layer fits and the 513th is refused, ids without a definition add
// nothing, an existing layer can be unmuted; removal closes the gap; lookups map 65535 to layer 0 and
// 65533 to the metronome layer, and display attributes fall back to the definition.
#include <gtest/gtest.h>

#include <string>

#include "document/tracks/track_change_mark.h"
#include "layer_fixture.h"
#include "recognition/layer_changes.h"
#include "recognition/layer_display.h"
#include "document/tracks/layer_operations.h"

using LayerTableChanges = LayerFixture;

// Each test builds tracks with AddLayeredTrack from {id, flags} pairs, changes definitions or
// layers directly, calls the layer functions and then reads the track's layers back. In the tests
// with one track, a track argument of -1 resolves to that track, number 0. DLAddLayer returns 1
// both when a layer went in and when there was nothing to add, and 0 when the track is full, so
// the tests confirm its effect through lookups, layer flags or layerCount. LayerAt takes a
// position in the track's list, while the DLLayer lookups take a layer id.
TEST_F(LayerTableChanges, ANewLayerStartsFromItsDefinition) {
    ASSERT_GE(AddLayeredTrack({{0, 0}}), 0);
    DefineName(300, u"Hi-Hat Left", MakeRGBColor(1, 2, 3));
    InstrumentDefinitionTable[300].flags = InstrumentTypeClassFlags(300);
    InstrumentDefinitionTable[300].height = 20;
    InstrumentDefinitionTable[300].playbackVisuals = 1;
    InstrumentDefinitionTable[300].inputDeviceId = 77;
    const uint32_t marksBefore = TrackChangeMarks;
    ASSERT_EQ(DLAddLayer(300, true, -1, -1, false), 1);
    const DLLayer* layer = DLLayerById(300, -1);
    ASSERT_NE(layer, nullptr) << "the layer was not added";
    EXPECT_EQ(std::u16string(layer->name), u"Hi-Hat Left") << "the name must come from the definition";
    EXPECT_TRUE(ColoursEqual(layer->colour, MakeRGBColor(1, 2, 3))) << "the colour must come from the definition";
    EXPECT_EQ(layer->size, 20) << "the height must come from the definition";
    EXPECT_EQ(layer->option, 1) << "the playback visuals must come from the definition";
    EXPECT_EQ(layer->settingWord, 77u) << "the input device must come from the definition";
    EXPECT_EQ(layer->flags & 0x30000u, 0x30000u) << "the class flags must come from the definition";
    EXPECT_NE(layer->flags & kLayerNewMark, 0u) << "a new layer must carry the new-layer mark";
    EXPECT_EQ(layer->level, 0) << "a new layer starts at unity level";
    EXPECT_GT(TrackChangeMarks, marksBefore) << "an undoable add must mark the document changed";

    struct Row {
        const char* name;
        uint16_t id;
    };
    // The return value is 1 for these ids as well, so only the lookup by id can show that no layer
    // was made.
    const Row kRefused[] = {{"an id past the table", 1024}, {"an id without a definition", 700}, {"id 35", 35}};
    for (const Row& row : kRefused) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DLAddLayer(row.id, false, -1, -1, false), 1) << "nothing to add is not a refusal";
        EXPECT_TRUE(DLLayerMissing(row.id, -1)) << "a layer was added without a definition";
    }
}

TEST_F(LayerTableChanges, CopiesDisplayValuesFromAnotherTrack) {
    const int32_t target = AddLayeredTrack({{0, 0}});
    const int32_t source = AddLayeredTrack({{9, 0}});
    // These values are set on the source track's layer only and the definition of id 9 is left
    // alone, so a colour or height read from the definition would show up as a mismatch.
    LayerAt(source, 0).colour = MakeRGBColor(9, 8, 7);
    LayerAt(source, 0).size = 33;
    LayerAt(source, 0).option = 1;
    ASSERT_EQ(DLAddLayer(9, false, target, source, false), 1);
    const DLLayer* layer = DLLayerById(9, target);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(ColoursEqual(layer->colour, MakeRGBColor(9, 8, 7))) << "the other track's colour must be taken";
    EXPECT_EQ(layer->size, 33) << "the other track's height must be taken";
    EXPECT_EQ(std::u16string(layer->name), u"Flute") << "the name still comes from the definition";
}

TEST_F(LayerTableChanges, The513thLayerIsRefused) {
    ASSERT_GE(AddLayeredTrack({}), 0);
    // An id without a definition returns 1 and adds nothing, so ids up to offset 512 must have
    // one; otherwise the loop below would not fill the track and the last add would not be
    // refused.
    for (uint32_t id = kFirstUserInstrumentType; id < kFirstUserInstrumentType + 520; ++id) {
        DefineName(static_cast<uint16_t>(id), u"Layer");
    }
    // The track starts with no layers, so offsets 0 to 511 take all 512 places and offset 512 is
    // the first id too many.
    for (uint32_t n = 0; n < 512; ++n) {
        ASSERT_EQ(DLAddLayer(static_cast<uint16_t>(kFirstUserInstrumentType + n), false, -1, -1, false), 1)
            << "layer " << n + 1 << " must fit";
    }
    EXPECT_EQ(DLTracks[0].layerCount, 512) << "the track must hold 512 layers";
    EXPECT_EQ(DLAddLayer(kFirstUserInstrumentType + 512, false, -1, -1, false), 0) << "the 513th layer must be refused";
    EXPECT_EQ(DLTracks[0].layerCount, 512) << "a refused layer changed the count";
    // An id the track already has needs no free place, so a full track still answers 1 for it.
    EXPECT_EQ(DLAddLayer(kFirstUserInstrumentType, false, -1, -1, false), 1)
        << "a layer the full track already has is not a refusal";
}

TEST_F(LayerTableChanges, AddingAnExistingLayerCanUnmuteIt) {
    // The pairs keep their order in the track: id 3 sits at position 1 and is hidden, and id 7 at
    // position 2 is solo.
    ASSERT_GE(AddLayeredTrack({{0, 0}, {3, kLayerHidden}, {7, kLayerSolo}}), 0);
    ASSERT_EQ(DLAddLayer(3, false, -1, -1, false), 1);
    EXPECT_NE(LayerAt(0, 1).flags & kLayerHidden, 0u) << "without unmute the layer must stay muted";
    // The last argument asks for the unmute. Clearing kLayerHidden alone would leave layer 3
    // silent while layer 7 is solo, so the call sets kLayerSolo on it too.
    ASSERT_EQ(DLAddLayer(3, false, -1, -1, true), 1);
    EXPECT_EQ(LayerAt(0, 1).flags & kLayerHidden, 0u) << "the layer must be unmuted";
    EXPECT_NE(LayerAt(0, 1).flags & kLayerSolo, 0u) << "with another layer solo it must become solo to be heard";
    EXPECT_EQ(DLTracks[0].layerCount, 3) << "no layer may be added";
}

TEST_F(LayerTableChanges, RemovalClosesTheGap) {
    ASSERT_GE(AddLayeredTrack({{0, 0}, {3, 0}, {7, 0}, {9, 0}}), 0);
    EXPECT_FALSE(DLRemoveLayer(40, false, -1)) << "a missing layer cannot be removed";
    // The ids go from 0, 3, 7, 9 to 0, 7, 9, so id 9 moves from position 3 to 2. An index or layer
    // pointer taken before a removal may therefore mean another layer afterwards.
    EXPECT_TRUE(DLRemoveLayer(3, false, -1)) << "the layer was not removed";
    ASSERT_EQ(DLTracks[0].layerCount, 3);
    EXPECT_EQ(LayerAt(0, 1).id, 7) << "the later layers must move down";
    EXPECT_EQ(LayerAt(0, 2).id, 9) << "the later layers must move down";
    EXPECT_EQ(DLLayerIndexById(9, -1), 2) << "the index lookup must follow the move";
    // 65535 is not stored as an id here; it stands for layer 0, whose removal leaves 7 and 9.
    EXPECT_TRUE(DLRemoveLayer(65535, false, -1)) << "65535 must remove layer 0";
    EXPECT_EQ(LayerAt(0, 0).id, 7);
}

TEST_F(LayerTableChanges, LookupsAndDisplayFallBacks) {
    ASSERT_GE(AddLayeredTrack({{0, 0}, {3, 0}}), 0);
    // copy writes four characters and no terminator, so the name reads as "Lead" only if the fifth
    // character is already zero.
    std::u16string(u"Lead").copy(LayerAt(0, 1).name, 4);
    LayerAt(0, 1).colour = MakeRGBColor(1, 1, 1);
    LayerAt(0, 1).size = 40;
    // Addresses are compared, not contents: the lookup must return the track's own layer, so that
    // a write through the pointer reaches the document. The metronome layer is a separate member
    // of the track, outside the counted layers.
    EXPECT_EQ(DLLayerById(65535, -1), &LayerAt(0, 0)) << "65535 must find layer 0";
    EXPECT_EQ(DLLayerById(65533, -1), &DLTracks[0].metronomeLayer) << "65533 must find the metronome layer";
    EXPECT_EQ(DLLayerIndexById(5, -1), kNoLayerIndex) << "a missing layer has no index";
    EXPECT_EQ(DLLayerById(3, 5), nullptr) << "a bad track has no layers";
    struct Row {
        const char* name;
        uint16_t id;
        std::u16string layerName;
        RGBColor colour;
        int32_t height;
    };
    // One row for each step of the fallback: id 3 is on the track, id 9 is only defined, and id 35
    // is neither, which gives an empty name, black and the default height.
    const Row kRows[] = {
        {"the track's layer", 3, u"Lead", MakeRGBColor(1, 1, 1), 40},
        {"the definition", 9, u"Flute", InstrumentTypeColour(9), kDefaultLayerHeight},
        {"no definition", 35, u"", RGBColor{0, 0, 0}, kDefaultLayerHeight},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(std::u16string(DLLayerNameById(row.id, -1)), row.layerName) << "the layer name is wrong";
        EXPECT_TRUE(ColoursEqual(DLLayerColourById(row.id), row.colour)) << "the layer colour is wrong";
        EXPECT_EQ(DLLayerHeightById(row.id), row.height) << "the layer height is wrong";
    }
    LayerAt(0, 0).flags |= kLayerSelected;
    LayerAt(0, 0).colour = MakeRGBColor(100, 0, 50);
    LayerAt(0, 1).flags |= kLayerSelected;
    LayerAt(0, 1).colour = MakeRGBColor(51, 10, 0);
    // Both layers are selected, so the channels are (100 + 51) / 2 = 75.5, cut to 75, then (0 +
    // 10) / 2 = 5 and (50 + 0) / 2 = 25. The odd red sum shows that the fraction is dropped.
    const RGBColor mean = DLSelectedLayersColour(-1, false);
    EXPECT_TRUE(ColoursEqual(mean, MakeRGBColor(75, 5, 25))) << "the mean colour must divide each channel";
    // Id 9 is not on the track, so it stays as it is even though two other layers are selected.
    uint16_t id = 9;
    RedirectToSelectedLayer(&id, -1);
    EXPECT_EQ(id, 9) << "a missing layer is not redirected";
    // Layer 3 must lose its selection first, as the redirect is for a layer that is on the track
    // but not selected. Layer 0 is then the only selected one and replaces id 3.
    LayerAt(0, 1).flags &= ~kLayerSelected;
    id = 3;
    RedirectToSelectedLayer(&id, -1);
    EXPECT_EQ(id, 0) << "an unselected layer must be redirected to the first selected one";
}
