// The Sound Palette's combo commands: re-applying a combo after it changed so that the notes and ranges
// using it sound the new way, asking for a combo's name, and the context menus' rename and delete of
// combos and their steps (the status file is saved after each so that the palette block keeps the
// change). Relies on document/effects/palette_table.h and document/effects/palette_steps.h, the effect engine
// (render/effects/), the text prompt (gui/progress_overlay.h) and storage/session_status.h. Main
// thread; the edit lock is taken around changes of notes and effect lists.
#pragma once

#include <cstdint>
#include <string>

#include "document/effects/palette_entry.h"

// The limit the callers pass to PalettePromptName: names of 1 to 127 characters.
constexpr uint32_t kComboNameLimit = kPaletteNameCapacity;

// Re-applies a combo (type 240 only) after it changed: the current track's time effects over the edit
// range are re-applied under the edit lock, the note images dropped and the notes whose effects name it
// (or a combo holding it) re-rendered. False for another type or when storage cannot be had.
bool DLApplyPaletteCombo(EffectKey key);

// Asks "Name Combo:" with current as default until the answer has 1 to limit - 1 characters; any other
// answer shows "Please enter a name between 1 and %d characters long" (with limit - 1) and asks again.
// Returns the name, or false on cancel.
bool PalettePromptName(const char16_t* current, uint32_t limit, std::u16string* name);

// The context menus' commands. Rename asks for the new name of a combo (whose name is not empty) or a
// step; delete removes a combo from the current track's effects and the table, or a step from its
// combo. An index beyond the step count does nothing. False when nothing changed.
bool PaletteRenameCombo(EffectKey key);
bool PaletteRenameStep(EffectKey comboKey, uint32_t stepIndex);
bool PaletteDeleteCombo(EffectKey key);
bool PaletteDeleteStep(EffectKey comboKey, uint32_t stepIndex);

// The name of an entry or of a combo's step, for the menus; empty when missing.
std::u16string PaletteEntryName(EffectKey key);
std::u16string PaletteStepName(EffectKey comboKey, uint32_t stepIndex);
