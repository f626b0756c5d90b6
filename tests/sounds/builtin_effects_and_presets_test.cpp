// The catalogue of effect types and the built-in palette: per-type constants, the panels' lists of
// built-in effects, and the presets and combos with their steps, positions and fade envelopes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/effect_type_constants.h"
#include "sounds/builtin_palette.h"
#include "sounds/palette_fixture.h"

using BuiltInPalette = PaletteFixture;

// These lookups need only a type number and a slider index, so nothing is added to the palette
// first.
TEST_F(BuiltInPalette, TypeConstantsHoldTheirValues) {
    struct Row { const char* name; float got; float expected; };
    const Row rows[] = {
        {"Reverb full scale is the float 0.28", DLEffectParamMaximum(8, 0), 0.28f},
        {"Reverb second full scale", DLEffectParamMaximum(8, 1), 15.0f},
        {"type 14 second full scale", DLEffectParamMaximum(14, 1), 1.0f},
        {"Gate second full scale", DLEffectParamMaximum(27, 1), 1.0f},
        {"type 40 second full scale", DLEffectParamMaximum(40, 1), 1.0f},
        {"a third value", DLEffectParamMaximum(6, 2), 1.0f},
        {"Shift Phase full scale is the float 2 pi", DLEffectParamMaximum(34, 0), 6.2831855f},
        {"Chord first neutral", DLEffectDefaultPosition(19, 0), 0.5f},
        {"Chord second neutral", DLEffectDefaultPosition(19, 1), 0.0f},
        {"Harmony first neutral", DLEffectDefaultPosition(0, 0), 0.4f},
        {"Harmony second neutral", DLEffectDefaultPosition(0, 1), 0.5f},
        {"sound neutral", DLEffectDefaultPosition(224, 0), 0.0f},
        {"combo neutral", DLEffectDefaultPosition(240, 0), 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // EXPECT_EQ compares floats exactly, so a constant that is off by one rounding step fails.
        // The trace names the row, because every failure in this loop reports the same source
        // line.
        EXPECT_EQ(row.got, row.expected) << "a per-type constant is wrong";
    }
    // Three numbers are kept apart here: the values a type holds, the sliders built for it and the
    // sliders that count. Type 14 has 2 values but builds 1 slider; type 0 builds 2 sliders but
    // counts 1. Code that loops by one of them cannot swap in another.
    EXPECT_EQ(DLEffectValueCount(14), 2u);
    EXPECT_EQ(PaletteEntryBuildSliders(14).count, 1) << "type 14 has two values but one slider";
    EXPECT_EQ(PaletteEntryBuildSliders(15).count, 2);
    EXPECT_EQ(DLEffectSliderCount(15), 2u);
    EXPECT_EQ(PaletteEntryBuildSliders(0).count, 2);
    EXPECT_EQ(DLEffectSliderCount(0), 1u) << "Harmony has two sliders but one counts";
    EXPECT_EQ(PaletteEntryBuildSliders(40).count, 0) << "a type without a row has no slider";
    EXPECT_EQ(std::u16string(DLEffectHelpId(0)), u"PANEL_PITCH_HARMONY");
    // A type without a row still gets answers from the lookups: a full scale of 1.0 in the table
    // above and the generic help id here.
    EXPECT_EQ(std::u16string(DLEffectHelpId(40)), u"PANEL_EFFECTS_GENERIC");
}

TEST_F(BuiltInPalette, PanelsListTheBuiltInEffectsInOrder) {
    ASSERT_TRUE(DLAddDefaultEffects()) << "the built-in effects could not be added";
    EXPECT_EQ(PaletteCount, 34u);
    // Collects names in table order, so the comparisons below check the order of the entries as
    // well as their panel. The four lists hold 9, 11, 8 and 6 names, which add up to the 34
    // entries.
    auto panel = [](uint32_t category) {
        std::vector<std::u16string> names;
        for (uint32_t i = 0; i < PaletteCount; ++i) {
            if (PaletteTable[i].category == category) names.emplace_back(PaletteTable[i].name);
        }
        return names;
    };
    using Names = std::vector<std::u16string>;
    EXPECT_EQ(panel(2), (Names{u"Level", u"Stereo Panning", u"Stereo Pass", u"Low Pass", u"High Pass",
                               u"Filter Notes", u"Gate", u"Compression", u"Shift Phase"}));
    EXPECT_EQ(panel(3), (Names{u"Pitch To Scale", u"Quantize Pitch", u"Flatten Pitch", u"Vibrato", u"Expand Pitch",
                               u"Invert Pitch", u"Slide Pitch", u"Shift Pitch", u"Shift Formant", u"Harmony",
                               u"Chord"}));
    EXPECT_EQ(panel(4), (Names{u"Reverb", u"Delay", u"Reverse", u"Warp Time", u"Quantize Time", u"Fit To Bars",
                               u"Clip Start", u"Shift Time"}));
    EXPECT_EQ(panel(5), (Names{u"Filter Background", u"Limit Foreground", u"Tones & Hum", u"Purify",
                               u"Overtone Level", u"Fundamental Level"}));
    EXPECT_TRUE(panel(6).empty()) << "a built-in effect landed in the Nuances panel";
    const PaletteEntry* chord = PaletteFindByName(u"Chord");
    ASSERT_NE(chord, nullptr);
    EXPECT_EQ(chord->iconIndex, 0u);
    EXPECT_EQ(chord->iconGlyph, 63601) << "Chord shows its glyph";
    EXPECT_EQ(chord->auxFlag, 1);
    ASSERT_EQ(chord->sliderCount, 2);
    EXPECT_FLOAT_EQ(chord->sliders[1].stepAmount, 0.1f);
    EXPECT_FLOAT_EQ(chord->sliders[1].fullScale, 6.0f);
}

TEST_F(BuiltInPalette, PresetsAndCombosCarryTheirSteps) {
    // The effects go in first because the presets take their steps from them. The seven presets
    // and combos then bring the 34 entries to 41.
    ASSERT_TRUE(DLAddDefaultEffects());
    ASSERT_TRUE(DLAddDefaultPresets()) << "the built-in presets could not be added";
    ASSERT_EQ(PaletteCount, 41u);

    const PaletteEntry* harmonyPlus = PaletteFindByName(u"Harmony Plus Combo");
    ASSERT_NE(harmonyPlus, nullptr);
    EXPECT_EQ(harmonyPlus->category, 10u);
    EXPECT_EQ(EffectKeyType(harmonyPlus->key), 240u);
    ASSERT_EQ(harmonyPlus->stepCount, 4u) << "a step capacity of 2 limited the combo";
    EXPECT_FLOAT_EQ(harmonyPlus->steps[0].sliders[0].position, 0.2f);
    EXPECT_FLOAT_EQ(harmonyPlus->steps[0].sliders[1].position, 0.55f);
    EXPECT_FLOAT_EQ(harmonyPlus->steps[1].sliders[0].position, 0.75f);
    EXPECT_FLOAT_EQ(harmonyPlus->steps[2].sliders[0].position, 0.8f);
    // Checked exactly, unlike the positions above. This position lies about 0.0000038 above 0.625,
    // far more than the four rounding steps EXPECT_FLOAT_EQ would allow, so a plain 0.625 is a
    // wrong result under either check.
    EXPECT_EQ(harmonyPlus->steps[3].sliders[0].position, 0.6250038f) << "the panning step's position";

    const PaletteEntry* vibrato = PaletteFindByName(u"Reverb Vibrato Combo");
    ASSERT_NE(vibrato, nullptr);
    EXPECT_FLOAT_EQ(vibrato->steps[1].sliders[0].position, 1.0f) << "a value beyond full scale is not clamped";
    EXPECT_FLOAT_EQ(vibrato->steps[1].sliders[1].position, 0.625f);

    const PaletteEntry* swap = PaletteFindByName(u"Delay Stereo Swap Combo");
    ASSERT_NE(swap, nullptr);
    ASSERT_EQ(swap->stepCount, 3u);
    // Both steps have the same effect type, so the type alone cannot tell them apart; the sub-key
    // numbers them 1 and 2. Their positions, 0.25 and 0.75, lie equally far on either side of 0.5.
    EXPECT_EQ(PaletteKeySubKey(swap->steps[1].key), 1u) << "the first Stereo Panning step's sub-key";
    EXPECT_EQ(PaletteKeySubKey(swap->steps[2].key), 2u) << "the second Stereo Panning step's sub-key";
    EXPECT_FLOAT_EQ(swap->steps[1].sliders[0].position, 0.25f);
    EXPECT_FLOAT_EQ(swap->steps[2].sliders[0].position, 0.75f);

    const PaletteEntry* dryWet = PaletteFindByName(u"Reverb Dry/Wet Combo");
    ASSERT_NE(dryWet, nullptr);
    EXPECT_FLOAT_EQ(dryWet->steps[0].sliders[0].position, 0.0f);
    EXPECT_NEAR(dryWet->steps[1].sliders[1].position, 0.267f, 0.001f);
    EXPECT_FLOAT_EQ(dryWet->steps[2].sliders[0].position, 1.0f);

    struct Fade { const char16_t* name; float time; };
    const Fade fades[] = {{u"Fade In Preset", 0.0f}, {u"Fade Out Preset", 1.0f}};
    for (const Fade& fade : fades) {
        const PaletteEntry* preset = PaletteFindByName(fade.name);
        ASSERT_NE(preset, nullptr);
        ASSERT_EQ(preset->stepCount, 1u);
        const PaletteSlider& slider = preset->steps[0].sliders[0];
        EXPECT_FLOAT_EQ(slider.position, 0.5f) << "a fade step's level is not neutral";
        // With a span of 1.0 a point's time is a fraction of the whole: 0.0 puts the -50 point at
        // the start for the fade in, 1.0 at the end for the fade out.
        EXPECT_FLOAT_EQ(slider.envelopeSpan, 1.0f) << "fade times are not relative to the span";
        ASSERT_NE(slider.envelope, nullptr) << "a fade step has no envelope";
        ASSERT_EQ(slider.envelope->count, 1u);
        EXPECT_FLOAT_EQ(slider.envelope->points[0].time, fade.time);
        EXPECT_FLOAT_EQ(slider.envelope->points[0].value, -50.0f);
    }
    // Fresh ids from 1 in table order; a second run of the presets does not reuse them.
    uint32_t previous = 0;
    // Index 34 is the first entry after the 34 built-in effects and must move when their number
    // changes. As previous starts at 0 and each id must exceed the one before, the ids are at
    // least 1 and cannot repeat.
    for (uint32_t i = 34; i < PaletteCount; ++i) {
        EXPECT_GT(PaletteKeyId(PaletteTable[i].key), previous) << "combo ids are not fresh";
        previous = PaletteKeyId(PaletteTable[i].key);
    }
}

TEST_F(BuiltInPalette, PresetsStopWithoutTheirEffects) {
    // The palette is still empty here. The first preset's entry is added before its step is looked
    // up, and the failure does not take it back, so a caller that gets false is left with a partly
    // filled palette.
    EXPECT_FALSE(DLAddDefaultPresets()) << "presets were set from effects that are not in the palette";
    EXPECT_EQ(PaletteCount, 1u) << "the first preset should stay and nothing after it";
}
