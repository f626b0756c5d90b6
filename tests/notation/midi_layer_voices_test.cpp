// Voices of a layer's notes in a MIDI export: overlapping notes take more voices, a note starting as
// another ends reuses its voice, at most 16 are counted, and a note set or another layer narrows them.
#include <gtest/gtest.h>

#include <vector>

#include "document/notes/note_set.h"
#include "document/track_fixture.h"
#include "notation/midi_layer_voices.h"

using MidiLayerVoices = TrackTableFixture;

TEST_F(MidiLayerVoices, OverlapsTakeVoicesUpToSixteen) {
    FixtureTrack table;
    table.notes = {{0.0f, 1.0f, true, 5}, {0.5f, 1.5f, true, 5}, {1.0f, 2.0f, true, 5}, {0.2f, 3.0f, true, 6},
                   {0.6f, 0.7f, false, 5}};
    for (int i = 0; i < 20; ++i) table.notes.push_back({4.0f, 5.0f, true, 7});
    const int32_t track = AddTrack(table);
    ASSERT_GE(track, 0);
    EXPECT_EQ(AssignLayerVoices(track, nullptr, 5), 2u) << "a note starting as another ends did not reuse its voice";
    EXPECT_EQ(AssignLayerVoices(track, nullptr, 6), 1u);
    EXPECT_EQ(AssignLayerVoices(track, nullptr, 7), 16u) << "more than 16 voices were counted";
    EXPECT_EQ(AssignLayerVoices(track, nullptr, 8), 0u) << "a layer without notes needs voices";

    uint32_t members[] = {0, 2};
    NoteSet set{};
    set.indexes = members;
    set.count = 2;
    set.capacity = 2;
    set.track = static_cast<int16_t>(track);
    EXPECT_EQ(AssignLayerVoices(track, &set, 5), 1u) << "notes outside the set took voices";
}
