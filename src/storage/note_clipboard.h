// The note clipboard: what the Copy command took (its kind) and the Paste command that puts it back,
// which also opens time in a track when asked for an insert length. Main thread; the paste takes the
// edit lock itself.
#pragma once

#include <cstdint>

// Kind of what the clipboard holds: 0 nothing, 1 a time range without selected notes, 2 selected notes
// or bar lines, 3 a selected temporal effect (pasted by the temporal-effect editor). Set by the Copy
// command; callers that paste time set it to 1 for one call and put it back.
extern uint32_t NoteClipboardKind;

// The Paste command at time start (seconds) on the current track. matchTempo stretches the material to
// the tempo there; quiet shows no busy cursor or status text; length: the span to replace (0.0);
// insertLength: with kind 1 and above 0, that much time (whole frames) is opened at start. Returns
// non-zero when pasted, 0 when refused.
// Interim: the clipboard's copies are not built yet, so every paste is refused with 0 and nothing
// changes.
uint32_t PasteNotesCommand(uint32_t matchTempo, uint32_t quiet, float start, float length, float insertLength);
