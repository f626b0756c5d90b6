// Drum keys and percussion hits of the MIDI export: the key a drum layer's type, list entry or name gives
// (layers defined by instrument definitions over the fixture instrument list), the hi-hat key a hit's
// length chooses, and which note of a note group stands for the group's hit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "document/track_fixture.h"
#include "general_midi_fixture.h"
#include "notation/drum_keys.h"
#include "recognition/instrument_definitions.h"
#include "document/tracks/layer_flags_by_id.h"

namespace {

// Checks the drum keys through DrumKeyForLayerName, HiHatKeyForOpenness and
// IsExportedPercussionHit. The fixture points the name lookup at the shared list and writes
// definitions straight into the global InstrumentDefinitionTable, recording each id so that
// TearDown can clear it before the next test. Tests define layers first, then build a track and
// its group nodes, and only then ask for keys or hits.
class DrumKeys : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        UseFixtureList();
    }
    void TearDown() override {
        for (uint16_t id : defined_) InstrumentDefinitionClear(id);
        unsetenv("KORVO_RESOURCES");
        TrackTableFixture::TearDown();
    }
    // Gives the id a definition with the name and class flags (as a layer of that id would carry).
    void Define(uint16_t id, const std::u16string& name, uint32_t flags) {
        InstrumentDefinitionClear(id);
        InstrumentDefinition& definition = InstrumentDefinitionTable[id];
        // The extra zeroed unit is the terminator: memcpy copies only the name's own characters,
        // so an empty name still becomes a valid empty string.
        definition.name = static_cast<char16_t*>(std::calloc(name.size() + 1, sizeof(char16_t)));
        std::memcpy(definition.name, name.data(), name.size() * sizeof(char16_t));
        definition.flags = flags;
        defined_.push_back(id);
    }

private:
    std::vector<uint16_t> defined_;
};

}  // namespace

TEST(HiHatKeys, TheHitsLengthChoosesTheKey) {
    const struct {
        float openness;
        int32_t key;
    } cases[] = {{0.0f, 46}, {0.05f, 42}, {0.0999f, 42}, {0.1f, 46}, {0.2f, 46}, {0.3f, 49}, {0.5f, 49}};
    for (const auto& c : cases) {
        EXPECT_EQ(HiHatKeyForOpenness(c.openness), c.key) << "a hit of " << c.openness << " s took the wrong key";
    }
}

// Ids 31 to 33 are decided by the id; the others go through the name. Kick Kit shows the list
// entry winning: its pair 64=40 is stored as 39 and lowered once more to 38, although the name
// contains "Kick". Ids 200 and 205 share a name, so only the drum flag separates 45 from 0.
TEST_F(DrumKeys, TypeListEntryAndNameWordsGiveTheKey) {
    Define(31, u"Kick", kLayerClassDrum);
    Define(32, u"Drums", kLayerClassDrum);
    Define(33, u"Percussion", kLayerClassDrum | kLayerClassPercussion);
    Define(200, u"Floor Tom", kLayerClassDrum);
    Define(201, u"Open Hi-Hat", kLayerClassDrum);
    Define(202, u"Closed Hi-Hat", kLayerClassDrum);
    Define(203, u"Perc Loop", kLayerClassDrum);
    Define(204, u"Kick Kit", kLayerClassDrum);
    Define(205, u"Floor Tom", 0);
    Define(206, u"Bass Guitar", kLayerClassDrum);
    Define(207, u"", kLayerClassDrum);
    Define(208, u"Snare Toms", kLayerClassDrum);
    const struct {
        const char* what;
        uint16_t id;
        float openness;
        int32_t key;
    } cases[] = {
        {"the kick type", 31, 0.0f, 35},
        {"the snare type", 32, 0.0f, 38},
        {"the cymbal type by length", 33, 0.5f, 49},
        {"Floor Tom by its word", 200, 0.0f, 45},
        {"Open Hi-Hat: open hi before hat", 201, 0.0f, 46},
        {"Closed Hi-Hat", 202, 0.0f, 42},
        {"Perc Loop, a short hit", 203, 0.05f, 42},
        {"Perc Loop, a long hit", 203, 0.5f, 49},
        {"the entry's map (less one) decides before the words", 204, 0.0f, 38},
        {"no drum class", 205, 0.0f, 0},
        {"a program, no percussion entry", 206, 0.0f, 0},
        {"no name", 207, 0.0f, 0},
        {"snare comes before tom in the word order", 208, 0.0f, 38},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DrumKeyForLayerName(c.id, -1, c.openness), c.key) << c.what << ": wrong drum key";
    }
}

TEST_F(DrumKeys, TheEarliestMemberWithABodyIsTheGroupsHit) {
    FixtureTrack table;
    // Note 3 starts first but has no body, so it cannot be the hit. Notes 1 and 2 tie at 0.5 s,
    // and the lower index wins.
    table.notes = {{1.0f, 1.5f}, {0.5f, 0.7f}, {0.5f, 2.5f}, {0.2f, 3.0f, false}, {4.0f, 4.5f}};
    const int32_t track = AddTrack(table);
    ASSERT_GE(track, 0);
    AppendGroupNode(track, 7, 0, {0, 1, 2, 3});
    AppendGroupNode(track, 8, 0, {});
    // Membership is stored twice, in the group node's list and in each note's groupId, so both are
    // set here. Note 4 names group 8, whose list is empty.
    for (uint32_t i = 0; i < 4; ++i) NoteAt(track, i).groupId = 7;
    NoteAt(track, 4).groupId = 8;

    float end = 0.0f;
    EXPECT_TRUE(IsExportedPercussionHit(&NoteAt(track, 1), track, &end))
        << "the first of the two members at 0.5 s is not the group's hit";
    // The 3.0 comes from note 3: a member without a body still extends the group's end.
    EXPECT_FLOAT_EQ(end, 3.0f) << "the end is not raised to the group's last member end";
    const uint32_t others[] = {0, 2, 3};
    for (uint32_t i : others) {
        EXPECT_FALSE(IsExportedPercussionHit(&NoteAt(track, i), track, nullptr)) << "member " << i << " is a hit too";
    }
    EXPECT_FALSE(IsExportedPercussionHit(&NoteAt(track, 4), track, nullptr)) << "a group without members has a hit";
}

TEST_F(DrumKeys, AnUngroupedNoteIsAHitUnlessItsLayerIsPercussion) {
    Define(210, u"Ride Cymbal", kLayerClassDrum | kLayerClassPercussion);
    Define(211, u"Kick", kLayerClassDrum);
    FixtureTrack table;
    // Layer 33 gets no definition in this test, so its note is refused on the id alone, while 210
    // is refused through its definition.
    table.notes = {{0.0f, 0.5f, true, 211}, {1.0f, 1.5f, true, 210}, {2.0f, 2.5f, true, 33}};
    const int32_t track = AddTrack(table);
    ASSERT_GE(track, 0);
    EXPECT_TRUE(IsExportedPercussionHit(&NoteAt(track, 0), track, nullptr)) << "a kick note is no hit";
    EXPECT_FALSE(IsExportedPercussionHit(&NoteAt(track, 1), track, nullptr)) << "a cymbal-named layer's note is a hit";
    EXPECT_FALSE(IsExportedPercussionHit(&NoteAt(track, 2), track, nullptr)) << "a note of layer 33 is a hit";
}
