// Evolving effects: per-layer variation tables re-drawn at every loop pass, and the per-note step that
// moves a note's evolving values before it is rendered for a playback block. Relies on the track's
// layers and the notes' effect lists. Playback thread under the render-cache lock, or main thread at
// playback start.
#pragma once

struct DLNote;
struct NoteSet;

// Re-draws the variation table and puts evolved values back to what the user set: for the set's notes,
// or the current track's when set is null. Called when playback starts and at each loop wrap.
// Interim: no variation table and no evolved values exist yet; nothing changes.
void DLLoopPassEffects(const NoteSet* set);

// Advances the evolving effects of one note by a playback block of blockSeconds before it is rendered.
// Interim: evolving effects are not built yet; nothing changes.
void DLEvolveNoteEffects(DLNote* note, float blockSeconds);
