// Whether a note is shown and selectable: its hidden flag, its layer's hidden and solo flags on the
// current and on another track, a layer the track lacks, fepping, and notes without a body.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "document/tracks/layer_operations.h"
#include "track_fixture.h"

// Checks the rules that decide whether a note is shown, mostly through a table whose rows each
// build a fresh set of tracks, set the global solo, fepping and hiding states and ask about one
// note. The question can also change the note: a layer id its track lacks may be rewritten, so the
// id is compared after the call. The solo state is held in a global that describes the current
// track only and has to be recomputed when that track or its layers change. The remaining tests
// cover how a track number is resolved and how that global is refreshed.
class NoteVisibility : public TrackTableFixture {};

TEST_F(NoteVisibility, FollowsHiddenFlagsSoloAndMissingLayers) {
    struct Row {
        const char* name;
        std::vector<FixtureLayer> layers;  // layers of the note's track
        FixtureNote note;
        bool onCurrentTrack;               // else on a second track while track 0 is current
        // Set apart from the layer flags, so a row can make the stored state disagree with the
        // layers and show which of the two is used.
        bool someLayerSolo;                // the current track's solo state as last computed
        bool fepping;
        bool ignoreHidden;
        bool hidingOverride;
        bool visible;
        // Not compared in rows whose note has no body, because the id is stored in the body.
        uint16_t layerIdAfter;             // the body's layer id afterwards
    };
    const FixtureLayer plain{0, 0};
    // Some rows settle which rule wins. A hidden layer stays hidden even when it is solo. On the
    // current track a layer flagged solo has no effect while the stored state is false, but on
    // another track the flags themselves count. A note on missing layer 7 is rewritten to 65535
    // and judged by layer 0, or shown if there is no layer 0; while fepping it keeps 7 and is not
    // shown.
    const Row kRows[] = {
        {"plain note on layer 0", {plain}, {}, true, false, false, false, false, true, 0},
        {"hidden note", {plain}, {.flags = kNoteHidden}, true, false, false, false, false, false, 0},
        {"hidden note, hidden flag ignored", {plain}, {.flags = kNoteHidden}, true, false, false, true, false, true, 0},
        {"hidden note, hiding overridden", {plain}, {.flags = kNoteHidden}, true, false, false, false, true, true, 0},
        {"layer hidden", {{0, kLayerHidden}}, {}, true, false, false, false, false, false, 0},
        {"layer 65535 stands for layer 0", {{0, kLayerHidden}}, {.layerId = 65535}, true, false, false, false, false,
         false, 65535},
        {"another layer solo on the current track", {plain, {5, kLayerSolo}}, {}, true, true, false, false, false,
         false, 0},
        {"own layer solo on the current track", {plain, {5, kLayerSolo}}, {.layerId = 5}, true, true, false, false,
         false, true, 5},
        {"solo layer that is hidden", {{5, kLayerSolo | kLayerHidden}}, {.layerId = 5}, true, true, false, false,
         false, false, 5},
        {"current track: the stored solo state decides", {plain, {5, kLayerSolo}}, {}, true, false, false, false,
         false, true, 0},
        {"another layer solo on another track", {plain, {5, kLayerSolo}}, {}, false, false, false, false, false,
         false, 0},
        {"another track ignores the current track's solo state", {plain}, {}, false, true, false, false, false, true,
         0},
        {"missing layer moves to layer 0", {plain}, {.layerId = 7}, true, false, false, false, false, true, 65535},
        {"missing layer judged by a hidden layer 0", {{0, kLayerHidden}}, {.layerId = 7}, true, false, false, false,
         false, false, 65535},
        {"missing layer and no layer 0", {{3, 0}}, {.layerId = 7}, true, false, false, false, false, true, 65535},
        {"missing layer while fepping", {plain}, {.layerId = 7}, true, false, true, false, false, false, 7},
        {"no body on layer 0", {plain}, {.hasBody = false}, true, false, false, false, false, true, 0},
        {"no body and no layer 0", {{3, 0}}, {.hasBody = false}, true, false, false, false, false, false, 0},
        {"no body on a track with a solo layer", {plain, {5, kLayerSolo}}, {.hasBody = false}, true, true, false,
         false, false, false, 0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // Without the reset, tracks would pile up from row to row and the indexes 0 and 1 expected
        // below would be wrong.
        ResetTable();
        int32_t track = 0;
        if (row.onCurrentTrack) {
            ASSERT_EQ(AddTrack(FixtureTrack{.notes = {row.note}, .layers = row.layers}), 0);
        } else {
            // An empty track takes index 0, so the note's own track becomes 1 and is not the
            // current one.
            ASSERT_EQ(AddTrack(FixtureTrack{}), 0);
            track = AddTrack(FixtureTrack{.notes = {row.note}, .layers = row.layers});
            ASSERT_EQ(track, 1);
        }
        SomeLayerSolo = row.someLayerSolo;
        FeppingInProgress = row.fepping;
        NoteHidingOverride = row.hidingOverride;
        const DLNote& note = NoteAt(track, 0);
        EXPECT_EQ(DLNoteIsVisible(&note, track, row.ignoreHidden, false), row.visible) << "wrong visibility";
        if (note.part.body != nullptr) {
            // This must follow the visibility call, which is what may rewrite the id.
            EXPECT_EQ(note.part.body->layerBlock[0].layerId, row.layerIdAfter) << "wrong layer after the test";
        }
    }
}

TEST_F(NoteVisibility, MinusOneMeansTheCurrentTrackAndBadTracksShowNothing) {
    ASSERT_EQ(AddTrack(FixtureTrack{.notes = {FixtureNote{}}}), 0);
    ASSERT_EQ(AddTrack(FixtureTrack{.notes = {FixtureNote{}}, .layers = {{0, kLayerHidden}}}), 1);
    // The same note of track 0 now gives two answers: false with -1, because layer 0 of track 1 is
    // hidden, and true when track 0 is named.
    DLCurrentTrack = 1;
    EXPECT_FALSE(DLNoteIsVisible(&NoteAt(0, 0), -1, false, false)) << "-1 must judge by the current track's layers";
    EXPECT_TRUE(DLNoteIsVisible(&NoteAt(0, 0), 0, false, false));
    // Only tracks 0 and 1 exist, so 2 is the first index past the table.
    EXPECT_FALSE(DLNoteIsVisible(&NoteAt(0, 0), 2, false, false)) << "a note on a missing track counts as visible";
    DLCurrentTrack = -1;
    EXPECT_FALSE(DLNoteIsVisible(&NoteAt(0, 0), -1, false, false)) << "no current track must show nothing";
}

TEST_F(NoteVisibility, LayerSoloStateFollowsTheCurrentTrack) {
    ASSERT_EQ(AddTrack(FixtureTrack{.layers = {{0, 0}, {4, kLayerSolo}}}), 0);
    ASSERT_EQ(AddTrack(FixtureTrack{}), 1);
    DLUpdateLayerSoloState();
    EXPECT_TRUE(SomeLayerSolo) << "a solo layer on the current track was not seen";
    EXPECT_TRUE(DLAnyLayerSolo(0));
    EXPECT_FALSE(DLAnyLayerSolo(1));
    DLCurrentTrack = 1;
    // Changing the current track does not by itself refresh the stored state, so it is recomputed
    // before it is read again.
    DLUpdateLayerSoloState();
    EXPECT_FALSE(SomeLayerSolo) << "the solo state of another track leaked into the current one";
    EXPECT_NE(DLFindLayerRecord(4, 0), nullptr);
    EXPECT_EQ(DLFindLayerRecord(4, 1), nullptr) << "a layer was found on the wrong track";
}
