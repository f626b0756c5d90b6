// Deleting a layer with its notes is one undoable step: undo brings back the layer and its notes with
// their own data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "app/commands/layer_commands.h"
#include "document/tracks/layer_record.h"
#include "recognition/instrument_definitions.h"
#include "undo_fixture.h"

namespace {

// The instrument definition table is global, so TearDown clears the kLead entry before the base
// fixture goes down, even when an ASSERT has ended the test early.
class LayerDeletionUndo : public UndoFixture {
protected:
    void TearDown() override {
        InstrumentDefinitionClear(kLead);
        UndoFixture::TearDown();
    }
    static constexpr uint16_t kLead = 200;
};

TEST_F(LayerDeletionUndo, UndoBringsBackTheLayerAndItsNotes) {
    const int32_t track = MakeSong(3);
    InstrumentDefinitionClear(kLead);
    // Five zeroed units for four letters: the copy below fills the first four and the fifth stays
    // as the terminator.
    InstrumentDefinitionTable[kLead].name = static_cast<char16_t*>(std::calloc(5, sizeof(char16_t)));
    std::memcpy(InstrumentDefinitionTable[kLead].name, u"Lead", sizeof(char16_t) * 4);
    DLTrackTables* tables = DLTrackTablesOf(&DLTracks[track]);
    ASSERT_NE(tables, nullptr);
    tables->layers[0].id = 0;
    tables->layers[1].id = kLead;
    DLTracks[track].layerCount = 2;
    // Notes 0 and 2 move to the layer and note 1 stays behind, so deleting it must leave one of
    // three notes.
    NoteAt(0).part.body->layerBlock[0].layerId = kLead;
    NoteAt(2).part.body->layerBlock[0].layerId = kLead;
    const std::vector<NoteSummary> before = Notes();

    LayerDelete(kLead);
    ASSERT_EQ(NoteCount(), 1u) << "the layer's notes were not deleted: " << Describe(Notes());
    ASSERT_EQ(DLTracks[track].layerCount, 1u) << "the layer was not removed";

    UndoCommand(0);
    EXPECT_EQ(Notes(), before) << "undo did not bring back the notes as they were: " << Describe(Notes());
    bool leadBack = false;
    // Searches by id because only the layer's return matters here, not its position among the
    // layers.
    for (uint32_t k = 0; k < DLTracks[DLCurrentTrack].layerCount; ++k) {
        leadBack = leadBack || DLTracks[DLCurrentTrack].tables->layers[k].id == kLead;
    }
    EXPECT_TRUE(leadBack) << "undo did not bring back the layer";
}

}  // namespace
