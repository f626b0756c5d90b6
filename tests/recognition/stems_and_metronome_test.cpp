// Stems and the metronome layer: every layer is sorted into one of the four stems by its type or, for
// named layers, by words in its name; a track's stems get their default names and colours; a new
// metronome layer is white and named "Metronome" whatever its template, and carries the playback
// metronome's sound.
#include <gtest/gtest.h>

#include <string>

#include "layer_fixture.h"
#include "platform/wide_string.h"
#include "recognition/fep_recognition_hooks.h"
#include "document/tracks/layer_operations.h"
#include "document/metronome_layer.h"
#include "recognition/track_stems.h"
#include "document/effects/effect_entry.h"
#include "document/effects/effect_list.h"

namespace {

// Guards the playback metronome layer, which is shared by the whole process and which the last
// test fills with an effect entry. Each test must leave it blank for the next one.
class StemsAndMetronome : public LayerFixture {
protected:
    void TearDown() override {
        // The effects are freed before the blank layer is assigned, because the assignment
        // overwrites the pointers to them.
        DLLayerFreeEffects(&PlaybackMetronomeLayer);
        PlaybackMetronomeLayer = DLLayer{};
        LayerFixture::TearDown();
    }
};

TEST_F(StemsAndMetronome, LayersGoToStemsByIdOrByNameWords) {
    // Ids up to 45 are sorted by id even where the name suggests otherwise: 39 is "Backing Vocal"
    // yet goes to the other stem. Ids from 200 go by the words in the name; in "Bass Vocal" the
    // vocal word wins over the bass word, and "Lead Synth" has no matching word and falls to the
    // other stem.
    const struct {
        uint16_t id;
        const char16_t* name;
        uint16_t stem;
    } rows[] = {
        {1, u"Voice", kStemVocals},          {2, u"F. Voice", kStemVocals},     {7, u"Bass", kStemBass},
        {26, u"Tuba", kStemBass},            {31, u"Kick", kStemDrums},         {33, u"Percussion", kStemDrums},
        {36, u"Snare", kStemOther},          {39, u"Backing Vocal", kStemOther}, {45, u"Strings", kStemOther},
        {0, u"Other", kStemOther},           {3, u"Piano", kStemOther},
        {200, u"Bass Vocal", kStemVocals},   {201, u"Steel Drums", kStemDrums}, {202, u"Tuba Section", kStemBass},
        {203, u"Hi-Hat 2", kStemDrums},      {204, u"Lead Synth", kStemOther},
    };
    for (const auto& row : rows) {
        DLLayer layer{};
        layer.id = row.id;
        // Preset to 99 so that a row fails if LayerAssignStem leaves the field unwritten.
        layer.stem = 99;
        WideCopy(layer.name, kLayerNameUnits, row.name);
        LayerAssignStem(&layer);
        EXPECT_EQ(layer.stem, row.stem) << "layer " << row.id << " named " << std::u16string(row.name).size()
                                        << "-unit name went to the wrong stem";
    }
}

TEST_F(StemsAndMetronome, AssigningStemsResetsTheTrackStemsAndSortsEveryLayer) {
    const int32_t track = AddLayeredTrack({FixtureLayer{1}, FixtureLayer{7}, FixtureLayer{32}, FixtureLayer{45}});
    DLTrackTables* tables = DLTrackTablesOf(&DLTracks[track]);
    // Renamed beforehand, so the check for "Vocals" shows that assigning puts the default name
    // back.
    WideCopy(tables->stems[0].name, kTrackNameUnits, u"Renamed");
    DLAssignStemsToLayers(track);
    const char16_t* names[] = {u"Vocals", u"Bass", u"Other", u"Drums"};
    // Runs parallel to the names by stem index: stem 2, "Other", takes the colour of type 4 and
    // stem 3, "Drums", that of type 32.
    const uint16_t colourTypes[] = {1, 7, 4, 32};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(std::u16string(tables->stems[i].name), names[i]) << "stem " << i;
        EXPECT_TRUE(ColoursEqual(tables->stems[i].colour, InstrumentTypeColour(colourTypes[i]))) << "stem " << i;
    }
    // Indexed by layer and not by stem: the third layer has type 32 and goes to the drums, the
    // fourth has type 45 and goes to the other stem.
    const uint16_t expected[] = {kStemVocals, kStemBass, kStemDrums, kStemOther};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(LayerAt(track, i).stem, expected[i]) << "layer index " << i;
    EXPECT_EQ(std::u16string(StemName(4)), u"") << "no fifth stem";
}

TEST_F(StemsAndMetronome, NewMetronomeLayerIsWhiteAndCarriesThePlaybackSound) {
    // The template's colour and name differ from what a metronome layer must have, so both have to
    // be replaced, while its level of 256 must come through.
    DLLayer red{};
    red.colour = MakeRGBColor(255, 0, 0);
    WideCopy(red.name, kLayerNameUnits, u"Click");
    red.level = 256;
    LayerEffectList& sounds = PlaybackMetronomeLayer.effectLists[0];
    // Room is reserved before entries[0] is touched, since the list starts out empty. The count is
    // set by hand once the entry is filled in.
    ASSERT_TRUE(EffectListReserve(&sounds.entries, &sounds.companions, 0, &sounds.capacity, 1));
    EffectEntry& sound = sounds.entries[0];
    sound.key = 0x00000000000000E0ULL;  // a sound
    ASSERT_TRUE(EffectEntryAllocSlots(&sound, 2, 0));
    sound.start = sound.end = -1.0f;
    sounds.count = 1;

    DLLayer layer{};
    DLInitMetronomeLayer(&layer, &red);
    EXPECT_TRUE(ColoursEqual(layer.colour, MakeRGBColor(255, 255, 255))) << "the metronome layer must be white";
    EXPECT_EQ(std::u16string(layer.name), u"Metronome");
    EXPECT_EQ(layer.id, kMetronomeLayerId);
    EXPECT_EQ(layer.level, 256) << "the rest of the template is kept";
    EXPECT_EQ(layer.effectLists[0].count, 1) << "the playback metronome's sound is copied in";
    // Both layers are freed separately, the new one below and the playback layer in TearDown, so
    // shared entries would be freed twice.
    EXPECT_NE(layer.effectLists[0].entries, sounds.entries) << "the copy has entries of its own";
    EXPECT_EQ(layer.effectLists[1].count, 0);
    DLLayerFreeEffects(&layer);
}

}  // namespace
