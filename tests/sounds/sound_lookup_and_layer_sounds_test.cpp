// Finding a sound's track, resolving sounds and their durations on the sound fixture document, and the
// default sound a layer gets: by its instrument's default sound name or its own name, the best match of
// the palette's sound names.
#include <gtest/gtest.h>

#include <string>

#include "document/tracks/layer_record.h"
#include "document/effects/effect_entry.h"
#include "sounds/effect_list_types.h"
#include "sounds/layer_sounds.h"
#include "document/effects/palette_steps.h"
#include "sounds/sound_lookup.h"
#include "sound_track_fixture.h"

using SoundLookup = SoundTrackFixture;

// Looks up the chord by its key alone and expects three results: the track of its FepCut, the
// index of the category Fep and a renewed load time.
TEST_F(SoundLookup, ASoundsTrackIsFoundByItsFingerprint) {
    // A value that is neither an index nor the -1 of a failed search, so an output left unwritten
    // would be noticed.
    int32_t fep = -7;
    // Cleared first so that a non-zero value afterwards can only come from the lookup.
    FepListEntries[category].loadTime = 0;
    const int32_t found = DLSoundSourceTrack(&chord.key, false, 0, &fep);
    EXPECT_EQ(found, FepListEntries[category].cuts[1].track) << "the chord's FepCut was not found";
    EXPECT_EQ(fep, category) << "the category Fep's index was not reported";
    EXPECT_NE(FepListEntries[category].loadTime, 0u) << "the category Fep's last use was not recorded";

    const struct {
        const char* what;
        // The search can fail at two points: fingerprint 99 has no palette entry at all, while the
        // second key gets one below that no FepCut stands behind.
        EffectKey key;
    } missing[] = {
        {"no palette entry", SoundKeyFromFingerprint(99)},
        {"a palette entry without FepCut", SoundKeyFromFingerprint(0x500000007ull)},
    };
    DLAddPaletteEntry(u"Stray", 1, 0, SoundKeyFromFingerprint(0x500000007ull), 0, 0, 0, kPaletteKeyAfterLast,
                      kPaletteInsertAfter);
    for (const auto& c : missing) {
        SCOPED_TRACE(c.what);
        fep = -7;
        // Even when the call is told to load and wait, a missing sound gives -1, and the Fep index
        // is overwritten with -1 as well.
        EXPECT_EQ(DLSoundSourceTrack(&c.key, true, kSoundLoadWait, &fep), -1);
        EXPECT_EQ(fep, -1);
        EffectEntry entry{};
        entry.key = c.key;
        EXPECT_FALSE(DLResolveSoundSource(&entry));
        EXPECT_EQ(DLSoundDuration(c.key, nullptr), 0.0);
    }
}

TEST_F(SoundLookup, LoadedSoundsResolveButASilentOneIsNeverLookedFor) {
    EXPECT_TRUE(DLResolveSoundSource(&pitched)) << "a loaded sound did not resolve";
    EffectEntry silent{};
    silent.key = pitched.key;
    ASSERT_TRUE(EffectEntryAllocSlots(&silent, 1, 0));
    // The key is the one that resolved just above, so the level of 0 is the sole reason for the
    // refusal.
    silent.currentSlots[0].value = 0.0f;
    EXPECT_FALSE(DLResolveSoundSource(&silent)) << "a sound at level 0 was resolved";
    DLEffectEntryFree(&silent);

    FepListEntries[category].cuts[0].duration = 0.8f;
    FepListEntries[category].track = track;  // the category Fep's document is open
    uint8_t loaded = 0;
    // Both sides are the float 0.8 widened to double, so the exact comparison holds; a double
    // literal 0.8 would differ.
    EXPECT_DOUBLE_EQ(DLSoundDuration(pitched.key, &loaded), 0.8f);
    EXPECT_EQ(loaded, 1) << "a loaded sound's FepCut was reported not loaded";
}

TEST(LayerSounds, TheBestNamedSoundForTheInstrumentOrTheLayer) {
    // Starts from an empty palette, since an entry left by another test could be a better match.
    DLFreeSoundPalette();
    const char16_t* names[] = {u"Grand Piano Soft", u"Kick", u"Bass", u"Hi-Hat - Closed", u"Hi-Hat - Open"};
    for (uint32_t i = 0; i < 5; ++i) {
        // The index is part of the key, so the entry a layer receives tells which name won.
        ASSERT_NE(DLAddPaletteEntry(names[i], 1, 0, MakePaletteKey(224, 0, 100 + i), 0, 0, 0, kPaletteKeyAfterLast,
                                    kPaletteInsertAfter),
                  nullptr);
    }
    // The last row falls back on length: "Kick" and "Bass" both have four letters, and "Kick" was
    // added first. The first row carries the layer name "Hi-Hat" and still gets the piano, so the
    // instrument's id goes before the name.
    const struct {
        const char* what;
        uint16_t id;
        const char16_t* layerName;
        uint32_t expected;  // index into names
    } cases[] = {
        {"instrument 3 looks for Piano whatever the layer's name", 3, u"Hi-Hat", 0},
        {"the metronome looks for the closed hi-hat", kMetronomeLayerId, u"Metronome", 3},
        {"a user layer by its own name, ignoring case", 200, u"BASS", 2},
        {"no shared position: the shortest name, first among equals", 201, u"zzzz", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DLLayer layer{};
        layer.id = c.id;
        // The copy member function writes no terminator. The layer starts out zeroed and one unit
        // is held back, so the name still ends in a zero.
        std::u16string(c.layerName).copy(layer.name, kLayerNameUnits - 1);
        EXPECT_FALSE(DLFindSoundForInstrument(&layer, false, false)) << "a find without apply reported a change";
        EXPECT_EQ(layer.effectLists[0].count, 0) << "a find without apply changed the layer";
        ASSERT_TRUE(DLEnsureLayerSound(&layer, false)) << "the layer got no sound";
        ASSERT_EQ(layer.effectLists[0].count, 1);
        EXPECT_EQ(layer.effectLists[0].entries[0].key, MakePaletteKey(224, 0, 100 + c.expected))
            << "the layer got another sound than the best named one";
        // A second call reports success without adding anything, so it may be repeated on a layer
        // that already has its sound.
        EXPECT_TRUE(DLEnsureLayerSound(&layer, false));
        EXPECT_EQ(layer.effectLists[0].count, 1) << "a layer that has a sound got a second one";
        // The slots of the entries are freed before the array that holds the entries, because they
        // are reached through it.
        for (LayerEffectList& list : layer.effectLists) {
            for (uint16_t i = 0; i < list.count; ++i) DLEffectEntryFree(&list.entries[i]);
            std::free(list.entries);
        }
    }
    // Empties the palette for the last check and leaves nothing behind for later tests.
    DLFreeSoundPalette();
    DLLayer layer{};
    EXPECT_FALSE(DLEnsureLayerSound(&layer, false)) << "an empty palette gave a sound";
}
