// The built-in Sound Palette: the 34 effects appended at start-up in panel order, and the two fade
// presets and five combos added when no stored palette exists. Relies on document/effects/palette_table.h,
// document/effects/palette_steps.h and sounds/palette_slider_values.h. Main thread.
#pragma once

// Appends the built-in effects in panel order (derived categories, no steps). Stops at the first entry
// that cannot be added and returns false; the ones added before stay.
bool DLAddDefaultEffects();

// Appends the built-in presets and combos with their steps, step values and fade envelopes, each under
// a fresh combo id. Any failure stops the whole operation with false; what was added so far stays.
// The steps' values are set through the built-in effect entries, so those must be in the table.
bool DLAddDefaultPresets();
