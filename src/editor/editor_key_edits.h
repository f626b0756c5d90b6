// The note editing commands of the editor's keys: Delete (and the delete half of Cut), the nudges of the
// Left and Right keys and the transposes of the Up and Down keys. Each does nothing while a whole-bar
// selection is active and otherwise reports the key as handled. A nudge or transpose of notes while
// nothing (or only a preview) plays sets PlayOnKeyRelease (editor/drag/press_state.h). Relies on the edit brackets
// (editor/edit_brackets.h), the document's delete, nudge and selection operations, the grid snap and
// TransposeNote. Main thread, inside a command; the edit lock is taken here or by the brackets.
#pragma once

#include <cstdint>

// The edge of the time selection that stays put while Shift + Left/Right moves the other edge.
extern float NudgeAnchor;

// Delete (8, 127, 2207 and Cut's second half): the selected notes, cut at the time selection's edges,
// or with only a time selection and no layer selected in the layers panel the time itself, with the gap
// closed; the time selection then collapses to its start.
void DeleteKeyCommand(uint32_t code);

// Left and Right: 396, 397 (to the previous or next snap point), 428, 429 (two grid steps), 2444, 2445,
// 2476, 2477 (one analysis frame); with Shift (412, 413, 444, 445) and no note selected one edge of the
// time selection moves.
void NudgeKeyCommand(uint32_t code);

// Up and Down: 398, 399 (a semitone), 430, 431 (an octave) on the pitched notes of the selection or, with
// no note selected, of the time selection; 414 and 415 do nothing.
void TransposeKeyCommand(uint32_t code);
