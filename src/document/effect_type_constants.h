// Per-effect-type constants of the Sound Palette: how many values an effect of each type carries, how
// many of them are sliders, the full-scale value and neutral slider position of each parameter, which
// types add voices of their own, the sliders a palette entry of the type shows (click and step amounts)
// and the help id of its slider rows. Fixed tables; no state; any thread.
#pragma once

#include <cstdint>

// Value slots an effect entry of the given type carries: 2 for types 0, 1, 8, 12, 14, 15, 17, 19, 20,
// 24 and 27 to 31, 1 for every other type (types above 31 included).
uint32_t DLEffectValueCount(uint32_t type);

// Values of the type that the user moves as sliders (the rest are settings): 2 for Shift Pitch (15),
// 1 for every other type. Only these take part in the neutral and active tests.
uint32_t DLEffectSliderCount(uint32_t type);

// The full-scale value of parameter slot of an effect type (slot 0, 1; any other slot gives 1). A
// value beyond it is clamped to it (and to minus it for a centred parameter).
float DLEffectParamMaximum(uint32_t type, uint32_t slot);

// The slider position (0..1) at which the parameter is neutral: 0.5 marks a centred parameter that
// takes negative and positive values, 0 one that starts at 0 and has no negative side; Harmony's first
// slot sits at 2 / 5 = 0.4.
float DLEffectDefaultPosition(uint32_t type, uint32_t slot);

// True for the types that add voices to a note: Harmony (0), Reverb (8), Delay (12) and Chord (19).
bool DLEffectAddsSound(uint32_t type);

// The sliders a palette entry of a type shows: 0, 1 or 2, each with the value a plain click applies and
// the value one click on the knob adds.
struct PaletteSliderDefinitions {
    uint8_t count;
    float clickAmount[2];
    float stepAmount[2];
};

// The slider definitions of the type; count 0 for a type without sliders (35 to 47, 55 to 223, 225 to
// 239 and above 240 except 61440).
PaletteSliderDefinitions PaletteEntryBuildSliders(uint32_t type);

// The help id of a slider row of the type ("PANEL_PITCH_HARMONY", ...; "PANEL_EFFECTS_GENERIC" for a
// type without a name of its own). A static text.
const char16_t* DLEffectHelpId(uint32_t type);
