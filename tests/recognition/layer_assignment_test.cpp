// Moving the selected notes to a layer: the notes' entry 0 takes the layer with full score, a missing
// layer is added, an empty selection takes the notes of its time range, layer 0 does not become the
// repeat layer, and the repeat item names the last layer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/notes/note_data.h"
#include "document/notes/note_set.h"
#include "layer_fixture.h"
#include "editor/notes/layer_assignment.h"
#include "document/tracks/layer_operations.h"

using LayerAssignment = LayerFixture;

// Follows the repeat layer through its states: none at first, then 200, still 200 after a move to
// layer 0, and finally used by the repeat. The steps build on each other, so their order matters.
TEST_F(LayerAssignment, MovesTheSelectedNotesAndRemembersTheLayer) {
    ASSERT_GE(AddLayeredTrack({{0, 0}}, {0, 0, 0}), 0);
    // Gives id 200 a name but no layer in the track. The move therefore has to add the layer, and
    // the menu text has a name to show.
    DefineName(200, u"Theremin");
    ASSERT_EQ(NoteSelect(0, nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder, kSelectTestDuplicate, 1), 1u);
    ASSERT_EQ(NoteSelect(2, nullptr, nullptr, kSelectNoteAlone, kSelectSortAfter, kSelectTestDuplicate, 1), 1u);
    EXPECT_FALSE(RepeatLayerAvailable()) << "no repeat before any move";
    char16_t text[128] = u"untouched";
    EXPECT_FALSE(RepeatLayerMenuText(text, 128)) << "no repeat text before any move";

    DLAssignSelectedNotesToLayer(200, -1);
    EXPECT_FALSE(DLLayerMissing(200, -1)) << "the layer must be added to the track";
    for (uint32_t i : {0u, 2u}) {
        const NoteLayerEntry& entry = NoteAt(0, i).part.body->layerBlock[0];
        EXPECT_EQ(entry.layerId, 200) << "note " << i << " was not moved";
        float score = 0.0f;
        // Copies the stored bits into a float; a plain conversion could change the value if the
        // field has another type.
        std::memcpy(&score, &entry.score, sizeof(score));
        EXPECT_EQ(score, 1.0f) << "note " << i << " must get full score";
    }
    EXPECT_EQ(NoteAt(0, 1).part.body->layerBlock[0].layerId, 0) << "an unselected note was moved";
    EXPECT_EQ(LastAssignedLayerId, 200) << "the layer must become the repeat layer";
    ASSERT_TRUE(RepeatLayerMenuText(text, 128));
    EXPECT_EQ(std::u16string(text), u"Repeat: Move Selection To 'Theremin'") << "the repeat item's text is wrong";

    AssignSelectedNotesToOther();
    EXPECT_EQ(NoteAt(0, 0).part.body->layerBlock[0].layerId, 0) << "the notes must move to layer 0";
    EXPECT_EQ(LastAssignedLayerId, 200) << "moving to layer 0 must keep the repeat layer";

    // Notes 0 and 2 are still selected after the move to layer 0, so the repeat has notes to work
    // on.
    RepeatLayerAssignment();
    EXPECT_EQ(NoteAt(0, 2).part.body->layerBlock[0].layerId, 200) << "the repeat must move to the last layer";
}

TEST_F(LayerAssignment, AnEmptySelectionTakesItsTimeRange) {
    ASSERT_GE(AddLayeredTrack({{0, 0}}, {0, 0, 0}), 0);
    // The three notes last from 0 to 1, 1 to 2 and 2 to 3 s, and none is selected. Notes 0 and 2
    // touch the range at its edges, and touching is not enough to be moved.
    NoteSelectionSet->start = 1.0f;
    NoteSelectionSet->end = 2.0f;
    DLAssignSelectedNotesToLayer(9, -1);
    EXPECT_EQ(NoteAt(0, 1).part.body->layerBlock[0].layerId, 9) << "the note in the range was not moved";
    EXPECT_EQ(NoteAt(0, 0).part.body->layerBlock[0].layerId, 0) << "a note before the range was moved";
    EXPECT_EQ(NoteAt(0, 2).part.body->layerBlock[0].layerId, 0) << "a note after the range was moved";
    EXPECT_FALSE(DLLayerMissing(9, -1)) << "the layer must be added to the track";
}
