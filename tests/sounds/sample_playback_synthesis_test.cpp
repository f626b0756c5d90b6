// Sample playback of sounds on bodies built here: how a sound's level shares the note between its own
// harmonics and the sound's, which sounds a combo gives, how the sound's frequencies follow the note's
// pitch, how layers are budgeted, how the note's onset takes over from the sound's attack, and how the
// sound's phases reach the rendered copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "document/effect_type_constants.h"
#include "document/harmonics/harmonic_layout.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "platform/wide_string.h"
#include "document/effects/effect_entry.h"
#include "render/effects/effect_key.h"
#include "sound_track_fixture.h"
#include "document/effects/palette_steps.h"
#include "sounds/sound_sources.h"
#include "sounds/sound_synthesis.h"

namespace {

// Plays sounds into note bodies built frame by frame and checks the amplitudes, frequencies and
// phases that come out. FillSound overwrites the notes of a fixture sound, Target makes the note,
// and Play collects the sources and hands over to Synthesise, which allocates layers, rebuilds the
// body and runs the synthesis. The rebuild has to come before the synthesis, because the sound's
// layers are written into the note's own body. Sounds are reached through the global track and Fep
// tables, so a test sets the sound's content before it collects sources. LevelEntry and Sources
// release what the calls allocated when they leave scope.
constexpr float kPi = 3.14159265f;

// A sound entry at a constant level.
struct LevelEntry {
    EffectEntry entry{};
    // The level goes into slot 0 of both the current and the base slots, so the two agree. The
    // number of slots follows from the key's type, which lets the same helper serve sounds and
    // combos.
    LevelEntry(EffectKey key, float level) {
        entry.key = key;
        entry.start = entry.end = -1.0f;
        // A constructor cannot use the fatal ASSERT macros, which return from the function, so a
        // failed allocation is recorded with EXPECT.
        EXPECT_TRUE(EffectEntryAllocSlots(&entry, DLEffectValueCount(EffectKeyType(key)), 0));
        entry.currentSlots[0].value = level;
        entry.baseSlots[0].value = level;
    }
    ~LevelEntry() { DLEffectEntryFree(&entry); }
    // The destructor frees the slots, so a copy would free the same slots a second time.
    LevelEntry(const LevelEntry&) = delete;
    LevelEntry& operator=(const LevelEntry&) = delete;
};

// Sources collected for one target, released at the end.
struct Sources {
    SoundSource records[kSoundSourceLimit]{};
    uint16_t count = 0;
    // The tests declare their Sources after the LevelEntry, so the records are released first,
    // while the entry they were collected from still exists.
    ~Sources() { DLFreeSoundSources(records, &count); }
};

}  // namespace

class SamplePlayback : public SoundTrackFixture {
protected:
    // Fills every layer of every note of a sound's track: amplitude by frame, frequency (k + 1) x the
    // note's fundamental (or given per harmonic), phase pair (1.0, 1.0).
    void FillSound(const EffectEntry& sound, uint16_t (*amplitude)(int32_t frame),
                   const std::vector<float>& freqs = {}) {
        // The sound must have a FepCut in the fixture's category: SoundTrack gives -1 for others,
        // and the result is used as an index straight away.
        const int32_t t = SoundTrack(sound);
        DLNoteList& list = DLTracks[t].noteLists[0];
        for (uint32_t n = 0; n < list.count; ++n) {
            DLNoteData* body = list.notes[n].part.body;
            list.notes[n].part.volume = 1000;
            const int32_t frames = NoteDataFrameCount(body);
            // Amplitude and phase hold one value per frame and frequency one per pitch frame. The
            // two counts are asked for separately, since each is the stride from one layer to the
            // next in its own arrays: with 60 frames, frame 5 of layer 1 is element 65.
            const int32_t pitchFrames = NoteDataPitchFrameCount(body);
            for (uint32_t k = 0; k < body->harmonicCount; ++k) {
                for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
                    for (int32_t f = 0; f < frames; ++f) {
                        body->harmonics[k]->amplitude[l * frames + f] = amplitude(f);
                        DLPackPhasePair(&body->harmonics[k]->phase[l * frames + f], 1.0, 1.0);
                    }
                    // A list shorter than the harmonic count covers the first harmonics and leaves
                    // the rest at multiples of the note's fundamental: with three values given, a
                    // fourth harmonic would get 4 x the fundamental.
                    const float fr = k < freqs.size() ? freqs[k] : (k + 1) * list.notes[n].part.frequency;
                    for (int32_t f = 0; f < pitchFrames; ++f) body->harmonics[k]->frequency[l * pitchFrames + f] = fr;
                }
            }
        }
    }

    // Looks the key's fingerprint up among the FepCuts of the fixture's category and gives the
    // track of the first match, or -1 when none has it.
    int32_t SoundTrack(const EffectEntry& sound) const {
        const auto fingerprint = static_cast<int64_t>(SoundFingerprintFromKey(sound.key));
        const FepListEntry& fep = FepListEntries[category];
        for (uint32_t c = 0; c < fep.cutCount; ++c) {
            if (fep.cuts[c].fingerprint == fingerprint) return fep.cuts[c].track;
        }
        return -1;
    }

    // A pitched target of `frames` frames at `fundamental`: three harmonics of one layer at `level`.
    static BodyPtr Target(int32_t frames, float fundamental, uint16_t level, int16_t flags = 0) {
        // With one layer per harmonic the arrays below can be indexed by frame alone, without a
        // layer offset. Frames last 0.01 s, so 60 of them make a note of 0.6 s.
        BodyPtr body = MakeBody(frames, {1, 1, 1}, false, 0.01f, fundamental);
        body->flags = static_cast<int16_t>(body->flags | flags);
        for (uint32_t k = 0; k < 3; ++k) {
            for (int32_t f = 0; f < frames; ++f) {
                body->harmonics[k]->amplitude[f] = level;
                body->harmonics[k]->frequency[f] = (k + 1) * fundamental;
            }
        }
        return body;
    }

    // Collects the entry's sources for the target, grows the target as the renderer does and synthesises
    // every frame. Returns whether the target kept its own harmonics.
    static bool Play(DLNoteData* body, const EffectEntry& entry, Sources* sources, int32_t mode = 0,
                     DLNoteData* copy = nullptr, float pitch = 60.0f) {
        // The note's percussion state is read from the body, while the pitch is passed separately
        // and stays 60 unless a caller gives another, whatever the body's fundamental is.
        DLCollectSoundSources(&entry, NoteDataIsPercussion(body), sources->records, &sources->count, false, false,
                              nullptr, mode, pitch, 0.0f);
        // ASSERT cannot be used in a function that returns a value, so a missing source is
        // reported here and the synthesis still runs.
        EXPECT_GT(sources->count, 0) << "the sound gave no source";
        return Synthesise(body, sources, mode, copy);
    }

    static bool Synthesise(DLNoteData* body, Sources* sources, int32_t mode, DLNoteData* copy = nullptr) {
        uint8_t counts[kMaxHarmonics] = {};
        uint8_t own[kMaxHarmonics] = {};
        // The allocation gives the number of harmonics needed, the layers wanted in each harmonic,
        // and the own array, which goes on to the synthesis unchanged. It also receives the source
        // count by pointer, so the count passed on later is the one it leaves behind.
        const uint8_t harmonics = DLAllocateSoundLayers(body, sources->records, &sources->count, counts, own, mode);
        uint8_t layers[kMaxHarmonics];
        // The larger of the two counts is taken so that the rebuild never drops a layer the note
        // already has. A note with one layer that has to share with a sound wanting a second is
        // rebuilt with two.
        for (uint32_t h = 0; h < kMaxHarmonics; ++h) layers[h] = std::max(counts[h], body->layerCounts[h]);
        EXPECT_EQ(NoteDataRebuildHarmonics(body, kFramesOfBody, std::max<uint32_t>(harmonics, body->harmonicCount),
                                           layers, kKeepPercussion, 0.0),
                  1);
        return DLSynthesiseSoundNote(body, sources->records, sources->count, own, nullptr, 0, copy, mode, -1, -1, 1,
                                     0.0f);
    }
};

// The sound is first matched to the note's loudness, then weighted by its level. Three harmonics
// of 8000 make 24000 against 12000 for the sound, a factor of 2: at level 100 the sound's 4000
// becomes 8000 and replaces the note, at level 50 it becomes 4000 beside an own layer halved to
// 4000.
TEST_F(SamplePlayback, TheSoundsLevelDecidesHowMuchOfTheNoteItReplaces) {
    FillSound(pitched, [](int32_t) -> uint16_t { return 4000; });
    // A sound at full level takes the note's place (its layers first); at half level it shares it.
    const struct {
        float level;
        bool keeps;
        uint8_t layers;       // per harmonic afterwards
        uint32_t soundLayer;  // where the sound's layer lands
        uint16_t own;         // the note's own layer afterwards (when kept)
        uint16_t sound;       // the sound's layer
    } cases[] = {
        {100.0f, false, 1, 0, 0, 8000},
        {50.0f, true, 2, 1, 4000, 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        BodyPtr body = Target(60, 220.0f, 8000);
        LevelEntry sound(pitched.key, c.level);
        Sources sources;
        EXPECT_EQ(Play(body.get(), sound.entry, &sources), c.keeps) << "whether the note kept its own harmonics";
        // The two frames lie on either side of the note's onset, which ends at 0.3 s. A sound of
        // constant amplitude must give the same values in both.
        for (int32_t frame : {5, 40}) {
            for (uint32_t k = 0; k < 3; ++k) {
                ASSERT_EQ(body->layerCounts[k], c.layers);
                if (c.keeps) {
                    EXPECT_EQ(AmplitudeOf(body.get(), k, 0, frame), c.own) << "own layer of harmonic " << k;
                }
                EXPECT_NEAR(AmplitudeOf(body.get(), k, c.soundLayer, frame), c.sound, 1) << "sound of harmonic " << k;
                // The fixture's sound is a D4 of about 293.66 Hz, so its harmonics are multiplied
                // by about 0.749 to reach 220, 440 and 660 Hz.
                EXPECT_NEAR(FrequencyOf(body.get(), k, c.soundLayer, frame), 220.0f * (k + 1), 0.01f)
                    << "the sound (D4) was not moved to the note's pitch (A3)";
            }
        }
    }
}

TEST_F(SamplePlayback, AComboGivesTheSoundsBeforeAnotherSoundAddingStep) {
    FillSound(pitched, [](int32_t) -> uint16_t { return 4000; });
    FillSound(drum, [](int32_t) -> uint16_t { return 4000; });
    const EffectKey comboKey = MakePaletteKey(kEffectTypeCombo, 0, 77);
    PaletteEntry* combo =
        DLAddPaletteEntry(u"Combo", 0, 0, comboKey, 0, 4, 0, kPaletteKeyAfterLast, kPaletteInsertAfter);
    ASSERT_NE(combo, nullptr);
    // The order of the steps is what is tested: the Reverb stands between the two sounds, so the
    // drum is reached only when the walk may pass it.
    for (const auto& [name, key] : {std::pair{u"Sound", pitched.key}, std::pair{u"Reverb", EffectKey{8}},
                                    std::pair{u"Drum", drum.key}}) {
        PaletteStep* step = PaletteEntryAddStep(nullptr, name, 0, 0, key, 0, -1);
        ASSERT_NE(step, nullptr);
        ASSERT_GT(step->sliderCount, 0);
        step->sliders[0].position = 1.0f;  // the sounds at full level
    }
    LevelEntry entry(comboKey, 100.0f);

    const uint16_t reverb = 8;
    const uint16_t delay = 12;
    const struct {
        // A null list and a list naming type 12 both end the walk at the Reverb step, whose type
        // is 8, leaving the pitched sound alone. With type 8 allowed the walk goes on and the drum
        // becomes the second source.
        const char* what;
        const uint16_t* allowed;
        uint16_t sources;
    } cases[] = {
        {"a Reverb step stops the walk", nullptr, 1},
        {"another allowed type stops it too", &delay, 1},
        {"the Reverb voice may pass its own type", &reverb, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sources sources;
        // The call returns false here although it has gathered one or two sources, so the result
        // must not be read as "nothing found"; the count tells that.
        EXPECT_FALSE(DLCollectSoundSources(&entry.entry, true, sources.records, &sources.count, false, false, c.allowed,
                                           0, 60.0f, 0.0f));
        ASSERT_EQ(sources.count, c.sources);
        EXPECT_EQ(sources.records[0].track, static_cast<uint32_t>(SoundTrack(pitched)))
            << "the sound before the Reverb step was lost";
        for (uint16_t i = 0; i < sources.count; ++i) EXPECT_EQ(sources.records[i].fromCombo, 1);
    }
}

TEST_F(SamplePlayback, FrequenciesFollowTheNotesPitchUnlessItIsWithinACent) {
    FillSound(pitched, [](int32_t) -> uint16_t { return 4000; });
    // D4 is seven semitones below the A4 of 440 Hz, about 293.66 Hz.
    const float d4 = 440.0f * std::pow(2.0f, -7.0f / 12.0f);
    const struct {
        const char* what;
        // Half a cent is about 0.085 Hz at D4, well above the 0.01 Hz tolerance used below, so a
        // sound that had been moved to the note would be noticed. The octave case shows that a
        // larger distance does multiply the harmonics.
        float target;
        float ratio;
    } cases[] = {
        {"half a cent above", d4 * std::pow(2.0f, 0.5f / 1200.0f), 1.0f},
        {"an octave above", 2.0f * d4, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BodyPtr body = Target(30, c.target, 8000);
        LevelEntry sound(pitched.key, 100.0f);
        Sources sources;
        Play(body.get(), sound.entry, &sources);
        for (uint32_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(FrequencyOf(body.get(), k, 0, 10), (k + 1) * d4 * c.ratio, 0.01f) << "harmonic " << k;
        }
    }
}

TEST_F(SamplePlayback, AnUnpitchedSoundUnderASoundNoteIsShiftedWithinFiveTo24000Hz) {
    // The drum's strongest layer is at 30 Hz, placed at pitch 25 (34.65 Hz); a high layer at 23990 Hz.
    const int32_t drumTrack = SoundTrack(drum);
    // The frequencies are picked for the two limits. With a note at 1000 Hz the shift is about
    // +965.35 Hz, so 30 becomes 995.35 and 23990 would pass 24000 and is held there. With a note
    // at 8 Hz the shift is about -26.65 Hz, so 30 would fall to 3.35 and is held at 5.
    FillSound(drum, [](int32_t) -> uint16_t { return 4000; }, {30.0f, 500.0f, 23990.0f});
    DLNoteData* hit = DLTracks[drumTrack].noteLists[0].notes[0].part.body;
    // The high layer is made weak so that it cannot be the strongest one, from which the sound's
    // reference pitch is taken.
    for (int32_t f = 0; f < NoteDataFrameCount(hit); ++f) hit->harmonics[2]->amplitude[f] = 100;
    // A frequency of 30 Hz would itself be about pitch 22.5, but the expected shift is measured
    // from pitch 25. The shift is a difference in Hz added to all harmonics, not a ratio as for
    // pitched sounds.
    const float reference = 440.0f * std::pow(2.0f, (25.0f - 69.0f) / 12.0f);
    const struct {
        float pitch;  // the sound note's pitch, Hz
        float low;    // harmonic 0 afterwards
        float high;   // harmonic 2 afterwards
    } cases[] = {
        {1000.0f, 30.0f + 1000.0f - reference, 24000.0f},
        {8.0f, 5.0f, 23990.0f + 8.0f - reference},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        BodyPtr body = MakeBody(20, {1}, false, 0.01f, c.pitch);
        // The expectations below treat the body with this flag as a sound note: its single
        // harmonic is a carrier that gives way to the sound, and the body grows to the drum's
        // harmonics in Synthesise.
        body->flags = static_cast<int16_t>(body->flags | 0x0800);
        for (int32_t f = 0; f < 20; ++f) body->harmonics[0]->amplitude[f] = 4000;
        LevelEntry sound(drum.key, 100.0f);
        Sources sources;
        EXPECT_FALSE(Play(body.get(), sound.entry, &sources)) << "a sound note kept its carrier";
        EXPECT_NEAR(FrequencyOf(body.get(), 0, 0, 3), c.low, 0.01f);
        EXPECT_NEAR(FrequencyOf(body.get(), 2, 0, 3), c.high, 0.01f);
        // The drum's 4000 comes through unchanged. Matching total loudness as for an ordinary note
        // would have cut it to less than half, since the drum's first three harmonics add up to
        // 8100 against the carrier's 4000.
        EXPECT_EQ(AmplitudeOf(body.get(), 0, 0, 3), 4000) << "the sound note's level did not carry the sound";
    }
}

TEST_F(SamplePlayback, ModeOneTakesOnlyTheFirstNoteOfASoundsGroup) {
    const int32_t chordTrack = SoundTrack(chord);
    // The group is set up on both sides: a node listing notes 0 and 1, and the same group id in
    // the two notes.
    AppendGroupNode(chordTrack, 1, 0, {0, 1});
    NoteAt(chordTrack, 0).groupId = 1;
    NoteAt(chordTrack, 1).groupId = 1;
    for (const auto& [mode, notes] : {std::pair{0, 2u}, std::pair{1, 1u}}) {
        SCOPED_TRACE(mode);
        Sources sources;
        ASSERT_TRUE(DLCollectSoundSources(&chord, false, sources.records, &sources.count, false, false, nullptr, mode,
                                          60.0f, 0.0f));
        // The pointer is checked with a fatal assertion because the next line reads through it.
        ASSERT_NE(sources.records[0].notes, nullptr);
        EXPECT_EQ(sources.records[0].notes->count, notes) << "the sound's group gave the wrong notes";
    }
}

TEST_F(SamplePlayback, ALoopSoundTakesFortyEightLayersAndTheOthersShareTheRest) {
    // A loop category Fep holding one sound of 60 layers in its first harmonic.
    FixtureTrack loopTable;
    loopTable.notes = {Pitched(0.0f, 0.5f, 60.0f)};
    const int32_t loopTrack = AddTrack(loopTable, false);
    ASSERT_GE(loopTrack, 0);
    DLNote& loopNote = NoteAt(loopTrack, 0);
    // Sixty layers in the first harmonic are more than a source is granted in either case below,
    // so the budgets and not the sounds' sizes are the limit.
    uint8_t wide[kMaxHarmonics] = {60};
    ASSERT_EQ(NoteDataRebuildHarmonics(loopNote.part.body, kFramesOfBody, 1, wide, kKeepPercussion, 0.0), 1);
    // The old count is the new entry's index. The count is raised before the table is resized, and
    // the entry is initialised once its slot exists.
    const int32_t loops = static_cast<int32_t>(FepListCount);
    ++FepListCount;
    ASSERT_TRUE(FepListResize());
    ASSERT_TRUE(FepListEntryInit(static_cast<uint32_t>(loops)));
    // The reference is taken after the resize, which may move the table and would leave an earlier
    // reference dangling.
    FepListEntry& fep = FepListEntries[loops];
    WideCopy(fep.name, kFepNameCapacity, u"]Test Loops[");
    fep.cuts = static_cast<FepCutEntry*>(std::calloc(1, sizeof(FepCutEntry)));
    fep.cutCount = 1;
    FepCutEntryInit(&fep.cuts[0], loops);
    fep.cuts[0].track = loopTrack;
    fep.cuts[0].fingerprint = 9;
    PaletteEntry* loopEntry = DLAddPaletteEntry(u"Loop", 1, 0, SoundKeyFromFingerprint(9), 0, 0, 0,
                                                kPaletteKeyAfterLast, kPaletteInsertAfter);
    ASSERT_NE(loopEntry, nullptr);
    // Ties the palette entry to the Fep just added, whose FepCut carries the same fingerprint 9 as
    // the entry's key.
    loopEntry->sourceFepId = fep.fepId;
    for (const EffectEntry* sound : {&pitched, &chord}) {
        const int32_t t = SoundTrack(*sound);
        // The other two sounds are widened to 60 layers as well, so they too would take more than
        // their share if they could.
        for (uint32_t n = 0; n < DLTracks[t].noteLists[0].count; ++n) {
            DLNoteData* body = NoteAt(t, n).part.body;
            ASSERT_EQ(NoteDataRebuildHarmonics(body, kFramesOfBody, 1, wide, kKeepPercussion, 0.0), 1);
        }
    }

    EffectEntry loop{};
    loop.key = SoundKeyFromFingerprint(9);
    loop.start = loop.end = -1.0f;
    BodyPtr body = MakeBody(20, {1}, false);
    const struct {
        const char* what;
        // The loop stands second in the list and still gets its 48, so the order of collection
        // does not decide. The remaining 24 are halved between the other two sounds, 12 each, and
        // two sounds without a loop also get 12 each.
        std::vector<const EffectEntry*> entries;
        std::vector<uint8_t> budgets;
    } cases[] = {
        {"a loop and two other sounds", {&pitched, &loop, &chord}, {12, 48, 12}},
        {"two sounds without a loop", {&pitched, &chord}, {12, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sources sources;
        for (const EffectEntry* e : c.entries) {
            // The same records and count are passed each time, so the sources of successive
            // entries are appended in order and budget i belongs to entry i.
            DLCollectSoundSources(e, false, sources.records, &sources.count, false, false, nullptr, 0, 60.0f, 0.0f);
        }
        ASSERT_EQ(sources.count, c.entries.size());
        uint8_t counts[kMaxHarmonics] = {};
        uint8_t own[kMaxHarmonics] = {};
        DLAllocateSoundLayers(body.get(), sources.records, &sources.count, counts, own, 0);
        for (uint16_t i = 0; i < sources.count; ++i) EXPECT_EQ(sources.records[i].layerBudget, c.budgets[i]) << i;
        // The caps are the sums of the budgets: 12 + 48 + 12 = 72 with the loop, 12 + 12 = 24
        // without it.
        EXPECT_LE(counts[0], c.budgets.size() == 3 ? 72 : 24) << "a harmonic passed the mode's layer cap";
    }
}

TEST_F(SamplePlayback, TheNotesOnsetTakesOverFromTheSoundsAttack) {
    // A loud attack for 0.1 s, then a quarter of it; the note's own three layers at 8000 each.
    FillSound(pitched, [](int32_t f) -> uint16_t { return f < 10 ? 16000 : 4000; });
    BodyPtr body = Target(60, 220.0f, 8000);
    LevelEntry sound(pitched.key, 50.0f);
    Sources sources;
    ASSERT_TRUE(Play(body.get(), sound.entry, &sources));
    // Loudness: own 24000, the sound's best 0.15 s window 36000, so the sound is scaled by 1/3.
    const struct {
        const char* what;
        int32_t frame;
        float own;
        float sound;
    } cases[] = {
        {"at 0.05 s the attack stands, the frame scaled toward the note", 5, 4000.0f * 26.0f / 28.0f,
         5333.0f * 26.0f / 28.0f},
        {"at 0.2 s half way", 20, 4000.0f, 1333.0f * 1.375f},
        {"from 0.3 s the total follows the note's own", 40, 4000.0f, 1333.0f * 1.5f},
    };
    // Per harmonic the frame's total is drawn toward 8000, by half at 0.05 s, three quarters at
    // 0.2 s and fully from 0.3 s. At first 4000 + 5333 = 9333 becomes 8667, a factor of 26/28 on
    // both layers. Later 4000 + 1333 = 5333 becomes 7333 and then 8000, factors of 1.375 and 1.5,
    // which raise the sound's layer while the own layer stays at 4000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint32_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(AmplitudeOf(body.get(), k, 0, c.frame), c.own, 1.0f) << "own layer of harmonic " << k;
            EXPECT_NEAR(AmplitudeOf(body.get(), k, 1, c.frame), c.sound, 1.0f) << "sound layer of harmonic " << k;
        }
    }
}

TEST_F(SamplePlayback, TheRenderedCopyCarriesTheSoundsPhasesWithTheirCorrection) {
    FillSound(pitched, [](int32_t) -> uint16_t { return 4000; }, {100.0f, 200.0f, 300.0f});
    const struct {
        const char* what;
        float copyStep;
        // A copy frame 0.0025 s longer than the sound's lets a 100 Hz harmonic run on by 2 pi x
        // 100 x 0.0025 = pi/2. The advance adds up from frame to frame, and frames of equal length
        // need none.
        std::vector<float> advance;  // phase added to the sound's in written frames 0, 1, 2, 3
    } cases[] = {
        {"frames as long as the sound's", 0.01f, {0.0f, 0.0f, 0.0f, 0.0f}},
        {"frames 0.0025 s longer", 0.0125f, {0.0f, kPi / 2, kPi, 3 * kPi / 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BodyPtr body = Target(10, 220.0f, 8000);
        BodyPtr copy = MakeBody(10, {1, 1, 1}, false, 0.01f, 220.0f);
        copy->stepArray = static_cast<float*>(std::malloc(10 * sizeof(float)));
        // The copy's step is set frame by frame, independently of the 0.01 s frames of the note
        // itself.
        for (int32_t f = 0; f < 10; ++f) copy->stepArray[f] = c.copyStep;
        LevelEntry sound(pitched.key, 100.0f);
        Sources sources;
        Play(body.get(), sound.entry, &sources, 0, copy.get());
        for (int32_t f = 0; f < 4; ++f) {
            double left = 0.0;
            double right = 0.0;
            DLUnpackPhasePair(PhaseOf(copy.get(), 0, 0, f), &left, &right);
            // The sum is wrapped before comparing, since 1 + 3 pi/2 in the last frame has gone far
            // enough round to be stored as another angle.
            EXPECT_NEAR(left, WrapPhase(1.0 + c.advance[f]), 0.001) << "frame " << f;
            EXPECT_NEAR(right, WrapPhase(1.0 + c.advance[f]), 0.001) << "frame " << f;
            // The copy keeps the sound's own 100 Hz, although the note at 220 Hz moves the sound's
            // frequencies in the body.
            EXPECT_FLOAT_EQ(FrequencyOf(copy.get(), 0, 0, f), 100.0f) << "the copy's frequency was mapped";
        }
        EXPECT_EQ(PhaseOf(body.get(), 0, 0, 2), 0u) << "a body without the shifting flag got phases";
    }
}

TEST_F(SamplePlayback, NothingHappensWithoutSourcesOrForASilentSound) {
    BodyPtr body = Target(10, 220.0f, 8000);
    // The own array claims three harmonics, which shows that the missing sources alone make the
    // synthesis return false and leave the amplitudes as they were.
    uint8_t own[kMaxHarmonics] = {1, 1, 1};
    EXPECT_FALSE(DLSynthesiseSoundNote(body.get(), nullptr, 0, own, nullptr, 0, nullptr, 0, -1, -1, 1, 0.0f));
    EXPECT_EQ(AmplitudeOf(body.get(), 0, 0, 3), 8000) << "a synthesis without sources changed the note";
    LevelEntry silent(pitched.key, 0.0f);
    Sources sources;
    // Level 0 is turned away during collection, so no record is filled and the release at the end
    // of the scope has nothing to free.
    EXPECT_FALSE(DLCollectSoundSources(&silent.entry, false, sources.records, &sources.count, false, false, nullptr, 0,
                                       60.0f, 0.0f));
    EXPECT_EQ(sources.count, 0) << "a sound at level 0 became a source";
}
