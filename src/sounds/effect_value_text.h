// Value texts of effect sliders: the short text in the effect's own unit (semitones, decibels, percent,
// hertz, seconds, beats, note values, note names, ratios) that a palette slider row or an effect handle
// of the editor shows for a slider position, the note-value text of the beat-based sliders, and the
// text of a palette slider row, which in MIDI-learn mode shows the range a learnt key covers. Relies on
// document/effect_type_constants.h, render/effects/dynamics_filter_appliers.h, document/notes/note_names.h and
// document/tracks/track_table.h (the current track's time signature). Main thread.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

// Units of a value text, the terminator included.
constexpr uint32_t kEffectValueTextCapacity = 64;

// Writes into text (kEffectValueTextCapacity units) the value of slider (0..2) of the key's effect type
// at position (0..1). Without always, the slider's neutral position gives an empty text and false.
// Types without a text (35 to 47, 55 to 223, 225 to 239, above 240 except 61440) give an empty text and
// false; a slider index the type's text does not cover gives an empty text and true. True otherwise.
bool DLEffectValueText(EffectKey key, uint32_t slider, char16_t* text, bool always, float position);

// Writes the note value "1/%d" of a beat slider: n = trunc(position x fullScale + 0.5); empty for n < 1;
// else 1 / (B x 2^(trunc(fullScale) - n)), B the beats per bar of the current track (track 0 without
// one). So with full scale 6 in 4/4 the top of the slider reads 1/4, one step lower 1/8.
void DLNoteValueText(char16_t* text, float position, float fullScale);

// One slider row of a palette item: the palette key of its item, its control id and position, and its
// text.
struct PaletteSliderControl {
    EffectKey key;
    uint32_t controlId;                        // 62, 63, 64 for sliders 0, 1, 2
    float position;                            // 0..1
    char16_t text[kEffectValueTextCapacity];
};

// The slider index of a slider row's control id: 62, 63, 64 give 0, 1, 2; any other id 255.
uint32_t PaletteSliderIndexOfControl(uint32_t controlId);

// Fills the row's text: the value at its position (always shown), or in MIDI-learn mode "%s to %s" of
// the values at positions 0 and 1.
void PaletteSliderUpdateText(PaletteSliderControl* control);
