// Sound notes on the sound fixture document: the pitch and length a sound gives its note, sorted
// insertion, refilling, an entry in both lists, the body a resize gives, and the effect-list tests the
// sounds rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/notes/note_data.h"
#include "sounds/effect_list_types.h"
#include "document/effects/palette_steps.h"
#include "sounds/sound_note_frames.h"
#include "sounds/sound_notes.h"
#include "sound_track_fixture.h"

using SoundNotes = SoundTrackFixture;

// Appends one note per case and compares pitch, length and flags with what the sound should
// impose. The single pitched note overrides the 70 asked for with its own 62 and the default 0.5 s
// with its 0.8 s. The chord leaves the pitch at 70 and is cut to the 1 s allowed. Without a sound,
// 20 and 120 are held to 25 and 96.
TEST_F(SoundNotes, TheSoundGivesItsPitchAndLength) {
    const struct {
        const char* what;
        const EffectEntry* sound;
        float pitch, maxDuration;
        float wantPitch, wantLength;
        uint8_t taken;
        int16_t flags;
    } cases[] = {
        {"no sound: the pitch held to 25..96", nullptr, 20.0f, 0.0f, 25.0f, 0.5f, 0, kSoundNoteFlag},
        {"no sound, high", nullptr, 120.0f, 0.0f, 96.0f, 0.5f, 0, kSoundNoteFlag},
        {"one pitched note: its pitch, its length", &pitched, 70.0f, 0.0f, 62.0f, 0.8f, 1, kSoundNotePitchTaken},
        {"a chord keeps the pitch asked for; cut to the longest allowed", &chord, 70.0f, 1.0f, 70.0f, 1.0f, 0,
         kSoundNoteFlag},
        {"an unpitched sound without a measured frequency keeps the pitch", &drum, 50.0f, 0.0f, 50.0f, 0.5f, 1,
         kSoundNotePitchTaken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const float defaultDuration = 0.5f;
        // Neither 0 nor 1, so a flag the call did not write fails the comparison.
        uint8_t taken = 9;
        // The count before the call is the index an appended note must get.
        const uint32_t before = Count();
        const int32_t index = DLMakeSoundNote(track, &defaultDuration, &taken, 7, c.sound, c.sound != nullptr ? 1 : 0,
                                              nullptr, 0, kSoundNoteNoLayerList, false, nullptr, false, 2.0f,
                                              c.maxDuration, c.pitch);
        ASSERT_EQ(index, static_cast<int32_t>(before)) << "the note was not appended";
        const DLNote& note = At(static_cast<uint32_t>(index));
        EXPECT_FLOAT_EQ(note.part.pitch, c.wantPitch);
        // The frequency has to agree with the pitch finally chosen, not the one asked for: 62
        // gives about 293.66 Hz.
        EXPECT_NEAR(note.part.frequency, 440.0f * std::pow(2.0f, (c.wantPitch - 69.0f) / 12.0f), 1e-2f);
        EXPECT_NEAR(note.end - note.start, c.wantLength, 1e-4f) << "the note lasts another time than the sound";
        // For the drum the flag is 1 although the pitch stays at 50, so it cannot be read as "the
        // pitch has changed".
        EXPECT_EQ(taken, c.taken) << "whether the sound gave the pitch is reported wrong";
        ASSERT_NE(note.part.body, nullptr);
        const DLNoteData* body = note.part.body;
        EXPECT_EQ(body->flags, c.flags);
        EXPECT_EQ(body->layerBlock[0].layerId, 7) << "the note is not on the layer asked for";
        EXPECT_EQ(body->harmonicCount, 1);
        EXPECT_EQ(body->harmonics[0]->amplitude[0], kSoundNoteFullLevel) << "the sound does not play at full level";
        EXPECT_NEAR(body->pitch[0], note.part.frequency, 1e-2f) << "the body's frames do not carry the note's pitch";
        EXPECT_EQ(DLEffectListHasKey(body->effects, body->effectCount, pitched.key), c.sound == &pitched);
    }
}

TEST_F(SoundNotes, SortedInsertionRefillAndAnEntryOfBothLists) {
    const float duration = 0.25f;
    // Two notes without a sound are placed with a gap at 2 s for the sorted insert.
    for (float time : {1.0f, 3.0f}) {
        ASSERT_GE(DLMakeSoundNote(track, &duration, nullptr, 7, nullptr, 0, nullptr, 0, 2, false, nullptr, false, time,
                                  0.0f, 60.0f),
                  0);
    }
    const int32_t index =
        DLMakeSoundNote(track, &duration, nullptr, 7, &chord, 1, nullptr, 0, 2, true, nullptr, false, 2.0f, 0.0f, 60.0f);
    // The note at 2 s goes before the one at 3 s, which moves from index 1 to 2.
    EXPECT_EQ(index, 1) << "a sorted insert did not go before the first later note";
    ASSERT_EQ(Count(), 3u);
    EXPECT_FLOAT_EQ(At(0).start, 1.0f);
    EXPECT_FLOAT_EQ(At(1).start, 2.0f);
    EXPECT_FLOAT_EQ(At(2).start, 3.0f) << "the later note did not move up";

    // The metronome's refill: the same record, index 0, no note added.
    DLNote& existing = DLTracks[track].noteLists[0].notes[2];
    // The chord stands in both lists and the pitched sound in the first one only, so the merged
    // list must hold the chord once and still keep the other sound.
    const EffectEntry both[] = {pitched, chord};
    const EffectEntry onlyB[] = {chord};
    // With an existing record given, the result is 0 and not the note's index, which is 2 here.
    EXPECT_EQ(DLMakeSoundNote(track, &duration, nullptr, 7, both, 2, onlyB, 1, 2, false, &existing, false, 3.0f, 0.0f,
                              60.0f),
              0);
    EXPECT_EQ(Count(), 3u) << "a refill added a note";
    const DLNoteData* body = existing.part.body;
    ASSERT_NE(body, nullptr);
    uint32_t chordEntries = 0;
    for (uint16_t i = 0; i < body->effectCount; ++i) chordEntries += body->effects[i].key == chord.key ? 1 : 0;
    EXPECT_EQ(chordEntries, 1u) << "an entry of both lists was not added once";
    EXPECT_TRUE(DLEffectListHasKey(body->effects, body->effectCount, pitched.key));
    // The call asked for pitch 60, so 62 shows that the sound's pitch also wins on a refill.
    EXPECT_FLOAT_EQ(existing.part.pitch, 62.0f) << "the pitched sound of list A did not give its pitch";
}

TEST_F(SoundNotes, AResizeFillsNewFramesAtFullLevelAndKeepsOneFrame) {
    const float duration = 0.5f;
    const int32_t index =
        DLMakeSoundNote(track, &duration, nullptr, 7, nullptr, 0, nullptr, 0, 2, false, nullptr, false, 0.0f, 0.0f, 60.0f);
    ASSERT_GE(index, 0);
    DLNote& note = DLTracks[track].noteLists[0].notes[index];
    // The body is fetched once and read after every resize, so this also relies on the resize
    // changing the body in place.
    DLNoteData* body = note.part.body;
    // A length of 0.5 s in frames of 0.01 s.
    ASSERT_EQ(NoteDataFrameCount(body), 50);
    const struct {
        const char* what;
        // The note starts at 0, so the end is also the length. An end of 0.004 s is less than one
        // frame: one frame is kept and the end moves out to 0.01 s. The last row then grows from
        // that single frame to 30.
        float end;
        int32_t frames;
    } cases[] = {{"longer", 0.8f, 80}, {"shorter than a frame", 0.004f, 1}, {"longer again", 0.3f, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        note.end = c.end;
        ASSERT_EQ(DLResizeSoundNote(&note, track, 0.01f), 1);
        ASSERT_EQ(NoteDataFrameCount(body), c.frames);
        EXPECT_NEAR(note.end, c.frames * 0.01f, 1e-5f) << "the end does not follow the frames";
        // After growing, the last frame is a new one, so this shows that added frames are filled
        // and not left silent.
        EXPECT_EQ(body->harmonics[0]->amplitude[c.frames - 1], kSoundNoteFullLevel)
            << "the last frame does not sound at full level";
        EXPECT_NEAR(body->pitch[c.frames - 1], body->pitch[0], 1e-3f) << "a new frame does not repeat the pitch";
    }
}

TEST_F(SoundNotes, ListsHoldTypesThroughCombosAndWholeKeys) {
    const EffectKey combo = MakePaletteKey(240, 0, 777);
    PaletteEntry* entry =
        DLAddPaletteEntry(u"Combo", 1, 0, combo, 0, 2, 0, kPaletteKeyAfterLast, kPaletteInsertAfter);
    ASSERT_NE(entry, nullptr);
    // The combo's content lies in its palette entry and not in its key, so the entry and its step
    // must exist before the list is searched.
    ASSERT_NE(PaletteEntryAddStep(entry, u"Sound", 1, 0, pitched.key, 0, -1), nullptr);
    EffectEntry list[2] = {};
    list[0].key = MakePaletteKey(3, 0, 0);
    list[1].key = combo;
    // The type search looks into combos: type 224, the sound, is found through the step of entry
    // 1. With a count of 1 the combo is out of reach, and the search fails.
    EXPECT_TRUE(DLEffectListHasType(list, 2, 3));
    EXPECT_TRUE(DLEffectListHasType(list, 2, 224)) << "a sound inside a combo was not found";
    EXPECT_FALSE(DLEffectListHasType(list, 1, 224));
    EXPECT_FALSE(DLEffectListHasType(list, 0, 3)) << "an empty list holds a type";
    EXPECT_TRUE(DLEffectListHasKey(list, 2, combo));
    // The changed bit lies in the sub-key, so the key search compares whole keys where the type
    // search looks at the type.
    EXPECT_FALSE(DLEffectListHasKey(list, 2, combo | (EffectKey{1} << 16))) << "keys differing in the sub-key matched";
}
