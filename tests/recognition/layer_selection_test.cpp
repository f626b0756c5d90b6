// The layers panel's selection clicks on a track of seven layers: plain clicks, Shift ranges from the
// anchor, Command toggles, a plain click on one of several selected layers, clicks from outside the
// list; then keeping the selection aside and bringing it back, and selecting every layer.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "editor/layer_selection.h"
#include "layer_fixture.h"
#include "platform/fixture_key_state.h"
#include "platform/key_codes.h"

namespace {

// One click: the layer's id, the keys held and whether it came from the list.
struct Click {
    uint16_t id;
    std::vector<int32_t> keys;
    bool fromList = true;
};

}  // namespace

class LayerSelection : public LayerFixture {
protected:
    // The indexes of the selected layers of the current track.
    static std::vector<uint32_t> SelectedIndexes() {
        std::vector<uint32_t> selected;
        for (uint32_t i = 0; i < DLTracks[0].layerCount; ++i) {
            if ((LayerAt(0, i).flags & kLayerSelected) != 0) selected.push_back(i);
        }
        return selected;
    }

    FixtureKeyState keys;
};

TEST_F(LayerSelection, ClicksFollowThePanelRules) {
    const int32_t shift = kVirtualKeyShift;
    const int32_t command = kVirtualKeyCommand;
    struct Row {
        const char* name;
        std::vector<Click> clicks;
        std::vector<uint32_t> selected;
    };
    // Layer ids 10..16 sit at indexes 0..6.
    const Row kRows[] = {
        {"a plain click selects one layer", {{12, {}}, {14, {}}}, {4}},
        {"Shift extends from the anchor", {{12, {}}, {15, {shift}}}, {2, 3, 4, 5}},
        {"Shift extends backwards", {{15, {}}, {11, {shift}}}, {1, 2, 3, 4, 5}},
        {"Command adds a layer", {{12, {}}, {15, {command}}}, {2, 5}},
        {"Command takes a selected layer away", {{12, {}}, {15, {command}}, {12, {command}}}, {5}},
        {"a plain click on one of several keeps it alone", {{12, {}}, {15, {shift}}, {14, {}}}, {4}},
        {"a plain click on the only selected layer unselects it", {{12, {}}, {12, {}}}, {}},
        {"a click from outside the list always selects", {{12, {}}, {12, {}, false}}, {2}},
        {"a missing layer only clears", {{12, {}}, {99, {}}}, {}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        LayerRangeAnchor = -1;
        ASSERT_GE(AddLayeredTrack({{10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0}}), 0);
        for (const Click& click : row.clicks) {
            keys.held = std::set<int32_t>(click.keys.begin(), click.keys.end());
            DLSelectLayer(click.id, click.fromList, true);
        }
        keys.held.clear();
        EXPECT_EQ(SelectedIndexes(), row.selected) << "the wrong layers are selected";
    }
}

TEST_F(LayerSelection, SelectingALayerDeselectsTheNotesOfOthers) {
    ASSERT_GE(AddLayeredTrack({{10, 0}, {11, 0}}, {10, 11, 10}), 0);
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(NoteSelect(i, nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder, kSelectTestDuplicate, 1), 1u);
    }
    DLSelectLayer(10, true, true);
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{0, 2}))
        << "the notes of an unselected layer must leave the selection";
}

TEST_F(LayerSelection, StashRestoreAndSelectAll) {
    ASSERT_GE(AddLayeredTrack({{10, 0}, {11, 0}, {12, 0}}), 0);
    DLSelectLayer(11, true, true);
    DLTracks[0].metronomeLayer.flags |= kLayerSelected;
    DLStashLayerSelection(-1);
    EXPECT_TRUE(SelectedIndexes().empty()) << "stashing must clear the selection";
    EXPECT_NE(LayerAt(0, 1).flags & kLayerRemembered, 0u) << "the selection was not remembered";
    EXPECT_EQ(DLTracks[0].metronomeLayer.flags & kLayerSelected, 0u) << "the metronome layer stayed selected";
    DLRestoreLayerSelection(-1);
    EXPECT_EQ(SelectedIndexes(), (std::vector<uint32_t>{1})) << "restoring must bring the selection back";
    EXPECT_NE(DLTracks[0].metronomeLayer.flags & kLayerSelected, 0u) << "the metronome layer's selection was lost";
    EXPECT_EQ(LayerAt(0, 1).flags & kLayerRemembered, 0u) << "the remembered flag must be cleared";
    DLSelectAllLayers(-1);
    EXPECT_EQ(SelectedIndexes(), (std::vector<uint32_t>{0, 1, 2})) << "every layer must be selected";
}
