// What each render mode does to a render body: which modes re-pitch and correct the inharmonicity, the
// percussion rule, the Nyquist guard, the clipboard's frozen effects, the voices of added-sound
// effects, and the calls that render nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "note_render_fixture.h"
#include "effect_list_fixture.h"
#include "document/effects/effect_envelope.h"
#include "render/note_rendering.h"

// Each test builds a source body with MakeBody, usually wraps it in a DLNote with PlacedNote, and
// passes both to FepRenderNote with a render mode and a slot for the result. The slot starts out
// null in nearly every test, so the call has to make the render body, which is then compared with
// the untouched source. MovePitch gives the frames different data and target pitches beforehand,
// so that re-pitching shows. Effect voices go in as a separate entry, and the output rate, layers
// and bar lines are shared state that must be set before the call.
class NoteRenderModes : public RenderTrackFixture {};

// The slot is a plain pointer to a body that `other` still owns. A RenderSlot here would destroy
// that body a second time when the test ends.
TEST_F(NoteRenderModes, NullSourceFailsAndLeavesTheSlot) {
    BodyPtr other = MakeBody(3, {1});
    DLNoteData* slot = other.get();
    EXPECT_EQ(FepRenderNote(nullptr, &slot, nullptr, -1, kRenderModeWindow, 0.0f, nullptr, 0, 0.0f, -1.0f), 0)
        << "rendering a missing body must fail";
    EXPECT_EQ(slot, other.get()) << "a failed render touched the caller's slot";
}

// With 0 frames PlacedNote gives the note equal start and end times, yet the call must return 1
// and still put a body in the slot. Success therefore doesn't imply that any frame was rendered;
// renderedFrames tells that.
TEST_F(NoteRenderModes, NoteWithoutFramesRendersNothingButSucceeds) {
    const int32_t kModes[] = {kRenderModeWindow, kRenderModeFull, kRenderModePreview, kRenderModeJoin};
    for (const int32_t mode : kModes) {
        SCOPED_TRACE(mode);
        BodyPtr source = MakeBody(0, {1});
        const DLNote note = PlacedNote(source.get(), 0.5f);
        // Declared inside the loop, so every mode starts from a null slot and the body made for
        // one mode is destroyed before the next.
        RenderSlot slot;
        EXPECT_EQ(FepRenderNote(source.get(), &slot.body, &note, -1, mode, 0.0f, nullptr, 0, 0.5f, 0.6f), 1)
            << "a note of 0 frames must render successfully";
        ASSERT_NE(slot.body, nullptr) << "the note of 0 frames got no render body";
        EXPECT_EQ(slot.body->renderedFrames, 0) << "frames were counted as rendered for an empty note";
    }
}

TEST_F(NoteRenderModes, ModesThatRepitchAndCorrectTheInharmonicity) {
    // A stiff-string note analysed at 440 Hz that is to sound an octave lower: the modes that re-pitch
    // set each frame's data pitch to its target; all but note joining also scale the inharmonicity by
    // the squared pitch ratio over the note's first half second.
    const float b = 2e-4f;
    struct Row {
        const char* name;
        int32_t mode;
        bool withNote;
        bool repitched;
        float inharmonicity;
    };
    // The target is half the data pitch, so where the correction applies the factor is (220 /
    // 440)^2 = 0.25 and 2e-4 becomes 5e-5. The two joining rows expect re-pitched frames with the
    // inharmonicity left at 2e-4, which shows that the two steps are independent.
    const Row kRows[] = {
        {"window render", kRenderModeWindow, true, true, b * 0.25f},
        {"full render", kRenderModeFull, true, true, b * 0.25f},
        {"note joining keeps the inharmonicity", kRenderModeJoin, true, true, b},
        {"note joining without a note", kRenderModeJoin, false, true, b},
        {"preview does not re-pitch", kRenderModePreview, true, false, b},
        {"waveform editor does not re-pitch", kRenderModeWaveformEditor, true, false, b},
        {"plain copy", kRenderModePlainCopy, false, false, b},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // 20 frames of 0.01 s last 0.2 s, so the whole note lies inside the half second over which
        // the pitch ratio is taken.
        BodyPtr source = MakeBody(20, {1, 1, 1}, false, 0.01f, 440.0f);
        FillTestSamples(source.get());
        source->inharmonicity = b;
        MovePitch(source.get(), 440.0f, 220.0f);
        const DLNote note = PlacedNote(source.get(), 0.0f);
        RenderSlot slot;
        // A window end of -1 asks for the rest of the note: the re-pitching rows below expect all
        // 20 frames to be done.
        ASSERT_EQ(FepRenderNote(source.get(), &slot.body, row.withNote ? &note : nullptr, -1, row.mode, 0.0f, nullptr,
                                0, 0.0f, -1.0f),
                  1)
            << "the render failed";
        // MovePitch left 440 and 220 Hz in each frame, so a flag can be true only if the render
        // made the two equal. Comparing the whole vector also catches a render that stops partway.
        EXPECT_EQ(RepitchedFrames(slot.body), std::vector<bool>(20, row.repitched))
            << "the frames were re-pitched in the wrong modes";
        EXPECT_NEAR(slot.body->inharmonicity, row.inharmonicity, b * 1e-4f) << "wrong inharmonicity after the render";
        // The same source can be rendered again for another mode or window, so its data pitch must
        // still be the analysed 440 Hz; only the render body may take the target.
        EXPECT_EQ(source->formant[0], 440.0f) << "rendering changed the note's own body";
    }
}

// The pitch rises an octave here, a ratio of 2. Layer 3 expects 2^1.5147992, about 2.86 times the
// inharmonicity, and layer 8 expects 2^2 = 4 times. Ids 0 and 9 expect no change, which pins the
// rule to particular layers.
TEST_F(NoteRenderModes, InharmonicityFollowsRisingPitchOnlyOnStringLayers) {
    const float b = 1e-4f;
    struct Row {
        const char* name;
        uint16_t layerId;
        float inharmonicity;
    };
    const Row kRows[] = {
        {"other layer keeps it when the pitch rises", 0, b},
        {"piano follows with its own exponent", 3, b * static_cast<float>(std::pow(2.0, 1.5147992))},
        {"bass follows with the square", 8, b * 4.0f},
        {"past the string layers keeps it", 9, b},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        RenderLayerRow layer;
        layer.id = row.layerId;
        SetLayers({layer});
        BodyPtr source = MakeBody(20, {1, 1}, false, 0.01f, 220.0f);
        FillTestSamples(source.get());
        source->inharmonicity = b;
        // The body's layer block must name the same id that SetLayers was given, or the note would
        // not belong to the layer under test.
        source->layerBlock[0].layerId = row.layerId;
        MovePitch(source.get(), 220.0f, 440.0f);
        const DLNote note = PlacedNote(source.get(), 0.0f);
        RenderSlot slot;
        ASSERT_EQ(FepRenderNote(source.get(), &slot.body, &note, -1, kRenderModeWindow, 0.0f, nullptr, 0, 0.0f, -1.0f), 1)
            << "the render failed";
        // The tolerance is a fraction of the expected value, so the row with factor 4 is held to
        // the same relative accuracy as the rows that keep the value.
        EXPECT_NEAR(slot.body->inharmonicity, row.inharmonicity, row.inharmonicity * 1e-4f) << "wrong inharmonicity";
    }
}

// The modes used are the three that re-pitch a pitched note, and the target lies an octave below
// the data pitch, so a render that ignored the percussion rule would move formant[0] to 220 Hz.
TEST_F(NoteRenderModes, PercussionIsNeverRepitched) {
    BodyPtr source = MakeBody(8, {1, 1}, true, 0.01f, 440.0f);
    FillTestSamples(source.get());
    MovePitch(source.get(), 440.0f, 220.0f);
    const DLNote note = PlacedNote(source.get(), 0.0f);
    OwnedEffectList voices;
    ASSERT_GE(voices.Append(19, {0.0f, 0.0f}), 0) << "the Chord entry could not be made";
    const int32_t kModes[] = {kRenderModeWindow, kRenderModeFull, kRenderModeJoin};
    for (const int32_t mode : kModes) {
        // A null entry renders the main voice and a non-null one renders an added voice, so the
        // rule is checked on both paths in every mode.
        const EffectEntry* const kVoices[] = {nullptr, &voices.entries[0]};
        for (const EffectEntry* voice : kVoices) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (voice != nullptr ? ", chord voice" : ", main voice"));
            RenderSlot slot;
            ASSERT_EQ(FepRenderNote(source.get(), &slot.body, &note, -1, mode, 0.0f, voice, 0, 0.0f, -1.0f), 1)
                << "the render of a percussion note failed";
            EXPECT_EQ(slot.body->formant[0], 440.0f) << "a percussion note was re-pitched";
            for (int32_t t = 0; t < 8; ++t) {
                ASSERT_EQ(AmplitudeOf(slot.body, 1, 0, t), TestAmplitude(1, 0, t)) << "a percussion amplitude moved";
            }
        }
    }
}

// The limit is half the output rate and is itself excluded: at 48000 Hz a harmonic at 24000 Hz is
// silenced while one at 23999 Hz stays. At 96000 Hz the limit rises to 48000 Hz, so 30000 Hz
// passes.
TEST_F(NoteRenderModes, HarmonicsAtOrAboveHalfTheRateAreSilencedInWindowRenders) {
    struct Row {
        const char* name;
        int32_t mode;
        uint32_t rate;
        float secondHarmonicHz;
        bool silenced;
    };
    const Row kRows[] = {
        {"above half of 48 kHz", kRenderModeWindow, 48000, 30000.0f, true},
        {"exactly half of 48 kHz", kRenderModeWindow, 48000, 24000.0f, true},
        {"just below half", kRenderModeWindow, 48000, 23999.0f, false},
        {"an unset rate counts as 48 kHz", kRenderModeWindow, 0, 24000.0f, true},
        {"full renders count as window renders", kRenderModeFull, 48000, 30000.0f, true},
        {"previews keep them", kRenderModePreview, 48000, 30000.0f, false},
        {"a 96 kHz output keeps 30 kHz", kRenderModeWindow, 96000, 30000.0f, false},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // Must be set before the render, which derives the limit from it. Setting it in every row
        // also overwrites the 48000 that the row with rate 0 leaves behind.
        OutputFormat.sampleRate = row.rate;
        BodyPtr source = MakeBody(5, {1, 2});
        FillTestSamples(source.get());
        for (int32_t t = 0; t < 5; ++t) source->harmonics[1]->frequency[t] = row.secondHarmonicHz;
        // Frequencies are stored layer after layer, so with 5 frames layer 1 starts at index 5.
        // Its 100 Hz is far below any limit, which makes the silenced rows show that one high
        // layer silences the whole harmonic.
        for (int32_t t = 0; t < 5; ++t) source->harmonics[1]->frequency[5 + t] = 100.0f;  // layer 1 is low
        const DLNote note = PlacedNote(source.get(), 0.0f);
        RenderSlot slot;
        ASSERT_EQ(FepRenderNote(source.get(), &slot.body, &note, -1, row.mode, 0.0f, nullptr, 0, 0.0f, -1.0f), 1)
            << "the render failed";
        // Stays true only if all ten amplitudes, 2 layers of 5 frames, are zero.
        bool silent = true;
        for (uint32_t l = 0; l < 2; ++l) {
            for (int32_t t = 0; t < 5; ++t) silent = silent && AmplitudeOf(slot.body, 1, l, t) == 0;
        }
        EXPECT_EQ(silent, row.silenced) << "the harmonic above the limit was handled wrongly";
        EXPECT_EQ(AmplitudeOf(slot.body, 0, 0, 2), TestAmplitude(0, 0, 2)) << "a harmonic below the limit was touched";
        // The render is expected to write the default back to the shared format, not merely to use
        // it for its own limit.
        if (row.rate == 0) {
            EXPECT_EQ(OutputFormat.sampleRate, 48000u) << "an unset output rate was not set to 48 kHz";
        }
    }
}

// The copy is made without a note. It must lose the type 14 entry and keep the type 6 entry, whose
// base value becomes the current one.
TEST_F(NoteRenderModes, ClipboardCopyDropsTheEvolvingEntryAndFreezesValues) {
    BodyPtr source = MakeBody(4, {1});
    float level[kEffectValueSlotLimit] = {-6.0f, EffectValueUnset};
    float evolving[kEffectValueSlotLimit] = {50.0f, 0.0f};
    ASSERT_GE(EffectListAppend(6, &source->effects, nullptr, &source->effectCount, &source->effectCapacity, level, true,
                               -1.0f, -1.0f, -1.0f),
              0);
    ASSERT_GE(EffectListAppend(14, &source->effects, nullptr, &source->effectCount, &source->effectCapacity, evolving,
                               true, -1.0f, -1.0f, -1.0f),
              0);
    // Only the base value changes, so the entry now holds -1 as its base and -6 as its current
    // value. The copy must end with -6 as its base; a copy that kept the old base would show -1.
    source->effects[0].baseSlots[0].value = -1.0f;  // evolved away from what the user set
    RenderSlot slot;
    ASSERT_EQ(FepRenderNote(source.get(), &slot.body, nullptr, -1, kRenderModeClipboard, 0.0f, nullptr, 0, 0.0f, -1.0f),
              1)
        << "the clipboard copy failed";
    // Fatal on failure, because the checks after it read entry 0 and need the list to hold one.
    ASSERT_EQ(slot.body->effectCount, 1) << "the evolving entry was not dropped from the clipboard copy";
    EXPECT_EQ(EffectKeyType(slot.body->effects[0].key), 6u) << "the wrong entry was dropped";
    EXPECT_EQ(slot.body->effects[0].baseSlots[0].value, -6.0f) << "the copy's base value was not frozen to its current one";
    EXPECT_EQ(source->effectCount, 2) << "the clipboard copy changed the note's own entries";
}

TEST_F(NoteRenderModes, AddedSoundVoicesGetTheirDelays) {
    // Bars of 2 s in 4/4: a Chord spread k = E2 delays voice v by (v + 1) x 2 / (4 x 2^(6 - k)).
    SetBars(0.0f, {2.0f, 4.0f, 6.0f});
    DLTracks[0].timeSigNumerator = 4;
    DLTracks[0].timeSigDenominator = 4;
    struct Row {
        const char* name;
        uint32_t type;
        float e2;
        uint8_t voice;
        float delay;
    };
    // For spread 2 and voice 1 the formula gives 2 x 2 / (4 x 16) = 0.0625 s, and for spread 6 and
    // voice 0 it gives 2 / 4 = 0.5 s. Spread 0 is a case of its own: the formula would give about
    // 0.016 s, but no delay is expected.
    const Row kRows[] = {
        {"chord voice without a spread", 19, 0.0f, 1, 0.0f},
        {"chord spread 2, voice 1", 19, 2.0f, 1, 2.0f * 2.0f / (4.0f * 16.0f)},
        {"chord spread 6, voice 0", 19, 6.0f, 0, 2.0f / 4.0f},
        {"reverb echo 0 waits the reverb time (0.5 s held to its full scale, 0.28 s)", 8, 3.0f, 0, 0.28f},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        BodyPtr source = MakeBody(20, {1});
        // A start of 1 s puts the note in the first bar, whose length of 2 s is the one used in
        // the expected delays.
        const DLNote note = PlacedNote(source.get(), 1.0f);
        OwnedEffectList voices;
        ASSERT_GE(voices.Append(row.type, {0.5f, row.e2}), 0) << "the voice's entry could not be made";
        RenderSlot slot;
        ASSERT_EQ(FepRenderNote(source.get(), &slot.body, &note, -1, kRenderModeWindow, 0.0f, &voices.entries[0],
                                row.voice, 0.0f, -1.0f),
                  1)
            << "the voice did not render";
        EXPECT_FLOAT_EQ(slot.body->renderTimeOffset, row.delay) << "the voice sounds at the wrong delay";
        EXPECT_EQ(slot.body->renderedFrames, 20) << "the voice's frames were not rendered";
        // The source has no entries, so the voice's entry may act during the render but must be
        // gone from the body afterwards.
        EXPECT_EQ(slot.body->effectCount, 0) << "voice entries were left on the render body";
    }
}

TEST(NoteEffectIndexOfType, FindsTheFirstEntryOfAType) {
    BodyPtr body = MakeBody(2, {1});
    EXPECT_EQ(DLNoteEffectIndexOfType(body.get(), 6), -1) << "an empty list has no entry";
    EXPECT_EQ(DLNoteEffectIndexOfType(nullptr, 6), -1) << "a missing body has no entry";
    // Type 7 comes first and type 6 twice after it, so the expected index 1 tells the first match
    // from both the head of the list and the last match, index 2.
    const uint32_t kTypes[] = {7, 6, 6};
    for (const uint32_t type : kTypes) {
        float values[kEffectValueSlotLimit] = {0.5f, EffectValueUnset};
        ASSERT_GE(EffectListAppend(type, &body->effects, nullptr, &body->effectCount, &body->effectCapacity, values,
                                   true, -1.0f, -1.0f, -1.0f),
                  0);
    }
    EXPECT_EQ(DLNoteEffectIndexOfType(body.get(), 6), 1) << "the first Level entry was not found";
    EXPECT_EQ(DLNoteEffectIndexOfType(body.get(), 9), -1) << "a type the list lacks was found";
}
