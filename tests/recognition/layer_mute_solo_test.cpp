// Mute and solo on a track of three layers: each row runs a few operations and checks every layer's
// flags and whether it sounds, then the derived solo state; soloing takes the notes of silent layers out
// of the selection, and a layer added while another is solo starts solo.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "document/notes/note_set.h"
#include "layer_fixture.h"
#include "recognition/layer_changes.h"
#include "recognition/layer_mute_solo.h"
#include "document/tracks/layer_operations.h"

namespace {

// Expected state of one layer: its mute and solo flags and whether playback leaves it silent.
struct LayerState {
    // The layer's own kLayerHidden flag, which another layer's solo leaves as it is.
    bool muted;
    bool solo;
    // What DLLayerIsMuted answers. It is derived: a layer with neither flag is silent as soon as
    // another one is solo.
    bool silent;
};

}  // namespace

using LayerMuteSolo = LayerFixture;

TEST_F(LayerMuteSolo, OperationsFollowTheSoloRules) {
    // Ids in the order in which the track below is built. Index i picks the id, the layer and the
    // expected state together, so the three lists must stay in step.
    const uint16_t kIds[] = {0, 3, 7};
    struct Row {
        const char* name;
        // Stored here and called later, once the row has its fresh track.
        std::function<void()> run;
        LayerState states[3];
        bool someSolo;
    };
    // Mute flags outlast a solo. In the row that mutes 7, solos 3 and then unmutes 7, the last
    // call is ignored, so 7 still has its mute flag at the end.
    const Row kRows[] = {
        {"muting a layer", [] { DLMuteLayer(7); },
         {{false, false, false}, {false, false, false}, {true, false, true}}, false},
        {"muting while another layer is solo does nothing", [] { DLSoloLayer(3); DLMuteLayer(7); },
         {{false, false, true}, {false, true, false}, {false, false, true}}, true},
        {"muting the solo layer mutes it and takes its solo", [] { DLSoloLayer(3); DLMuteLayer(3); },
         {{false, false, false}, {true, false, true}, {false, false, false}}, false},
        {"soloing a muted layer unmutes it", [] { DLMuteLayer(3); DLSoloLayer(3); },
         {{false, false, true}, {false, true, false}, {false, false, true}}, true},
        {"unmuting while another layer is solo does nothing", [] { DLMuteLayer(7); DLSoloLayer(3); DLUnmuteLayer(7); },
         {{false, false, true}, {false, true, false}, {true, false, true}}, true},
        {"unsoloing the last solo layer", [] { DLSoloLayer(3); DLUnsoloLayer(3); },
         {{false, false, false}, {false, false, false}, {false, false, false}}, false},
        {"clearing mute and solo", [] { DLMuteLayer(0); DLSoloLayer(3); DLClearLayerMuteSolo(); },
         {{false, false, false}, {false, false, false}, {false, false, false}}, false},
        {"a missing layer changes nothing", [] { DLMuteLayer(40); DLSoloLayer(40); },
         {{false, false, false}, {false, false, false}, {false, false, false}}, false},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // Drops the track of the row before, so that the new one is track 0 again, where the
        // checks look for it, and no flags carry over.
        ResetTable();
        ASSERT_GE(AddLayeredTrack({{0, 0}, {3, 0}, {7, 0}}), 0);
        row.run();
        for (uint32_t i = 0; i < 3; ++i) {
            const DLLayer& layer = LayerAt(0, i);
            EXPECT_EQ((layer.flags & kLayerHidden) != 0, row.states[i].muted) << "layer " << kIds[i] << " mute flag";
            EXPECT_EQ((layer.flags & kLayerSolo) != 0, row.states[i].solo) << "layer " << kIds[i] << " solo flag";
            EXPECT_EQ(DLLayerIsMuted(kIds[i], -1), row.states[i].silent) << "layer " << kIds[i] << " audibility";
        }
        EXPECT_EQ(SomeLayerSolo, row.someSolo) << "the current track's solo state was not kept";
    }
}

TEST_F(LayerMuteSolo, SingleAudibleLayerState) {
    ASSERT_GE(AddLayeredTrack({{0, 0}, {3, 0}, {7, 0}}), 0);
    // No mute or solo call has run on this track yet, so the derived state is brought up to date
    // by hand. The later checks rely on the operations doing that themselves.
    DLUpdateLayerSoloState();
    EXPECT_FALSE(SingleAudibleLayer) << "three audible layers are not a single one";
    DLMuteLayer(0);
    DLMuteLayer(3);
    EXPECT_TRUE(SingleAudibleLayer) << "one unmuted layer is the single audible one";
    // Layer 7 is already the single audible one through the two mutes. Clearing them first makes
    // sure that the solo alone brings the state about.
    DLClearLayerMuteSolo();
    DLSoloLayer(7);
    EXPECT_TRUE(SingleAudibleLayer) << "a solo layer makes the single-audible state";
}

TEST_F(LayerMuteSolo, SilencedLayersLeaveTheSelection) {
    // The last note carries 65535, an id none of the three layers has. It must leave the selection
    // too when layer 3 goes solo.
    ASSERT_GE(AddLayeredTrack({{0, 0}, {3, 0}, {7, 0}}, {3, 7, 0, 7, 65535}), 0);
    for (uint32_t i = 0; i < 5; ++i) {
        ASSERT_EQ(NoteSelect(i, nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder, kSelectTestDuplicate, 1), 1u);
    }
    DLSoloLayer(3);
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{0})) << "only the solo layer's notes may stay selected";
    // A selected note is recorded twice, in the selection set and by a mark on the note itself,
    // and both have to go.
    EXPECT_EQ(NoteAt(0, 1).flags & kNoteSelectedMark, 0u) << "a deselected note kept its selection mark";

    // Ending the solo does not bring deselected notes back: note 0 is still the one selected.
    // Adding note 1 gives {0, 1}; muting 3 then takes out note 0, and muting 7 takes out note 1.
    DLUnsoloLayer(3);
    ASSERT_EQ(NoteSelect(1, nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder, kSelectTestDuplicate, 1), 1u);
    DLMuteLayer(3);
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{1})) << "muting must deselect the layer's notes";
    DLMuteLayer(7);
    EXPECT_TRUE(Entries(NoteSelectionSet).empty()) << "muting must deselect the layer's notes";
    EXPECT_EQ(NoteSelectionSet->start, -1.0f) << "an emptied selection must lose its time range";
}

TEST_F(LayerMuteSolo, ALayerAddedWhileAnotherIsSoloStartsSolo) {
    ASSERT_GE(AddLayeredTrack({{0, 0}, {3, 0}}), 0);
    // The solo has to come before the new layer. Without a solo flag of its own, the added layer
    // would be silenced by layer 3 like the other layers that are not solo.
    DLSoloLayer(3);
    ASSERT_EQ(DLAddLayer(9, false, -1, -1, false), 1);
    const DLLayer* added = DLLayerById(9, -1);
    ASSERT_NE(added, nullptr) << "the layer was not added";
    EXPECT_NE(added->flags & kLayerSolo, 0u) << "a layer added during a solo must start solo to be heard";
    EXPECT_FALSE(DLLayerIsMuted(9, -1)) << "the new layer must be audible";
}
