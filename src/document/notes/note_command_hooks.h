// The services of the editor that the note editing commands call: scrolling the view, the edit brackets around a
// selection edit, snapping a time to the view's grid and the effect edits of a note's body; and the beat grid
// entry the view's grids are made of. The document declares them here and calls them through NoteCommand*; the shell installs
// the real services at start-up (SetNoteCommandHooks); a call while none is installed stops the program. Main
// thread.
#pragma once

#include <cstdint>

struct DLNote;
struct NoteSet;

// One entry of the beat grid of a bar: a subdivision point inside the bar, or the bar's end.
struct BeatGridEntry {
    double fraction;  // of the bar's length, 0..1; the last entry is the bar's end, 1.0
    uint8_t kind;     // the view's kind of point (bar, beat, subdivision)
};
// Most subdivision points a bar's grid holds, its end not counted.
constexpr uint32_t kMaxBeatSubdivisions = 256;

// The installed services; the program's composition root installs every one.
struct NoteCommandHooks {
    // Scrolls the editing view so that start .. end is visible.
    void (*scrollToTime)(float start, float end);
    // Opens the edit brackets around a change of the set's notes (an undo step of its notes when
    // storeUndo is set, the edit lock); false when they refuse.
    bool (*beginApplyingEdits)(NoteSet* set, bool storeUndo);
    // Closes the brackets opened (re-render, refresh, the edit lock released).
    void (*endApplyingEdits)(NoteSet* set);
    // Snaps *time (seconds) in place to the current track's grid at the view's zoom; direction -2, -1,
    // 1, 2.
    void (*snapTimeToGrid)(float* time, int32_t direction);
    // Adds the effect of the key (its low 16 bits the effect type) with its first value over the note's
    // own span to the note's body, or sets that value in the body's entry of the key. False when the
    // note has no body, the effect does not act on a percussion body or the list cannot grow.
    bool (*noteEffectSet)(DLNote* note, uint64_t key, float value);
};

// Installs the services (every member set) and returns the ones they replace.
// Start-up, main thread.
NoteCommandHooks SetNoteCommandHooks(NoteCommandHooks hooks);

// Calls of the installed services, each stopping the program when none is installed.
void NoteCommandScrollToTime(float start, float end);
bool NoteCommandBeginApplyingEdits(NoteSet* set, bool storeUndo = true);
void NoteCommandEndApplyingEdits(NoteSet* set);
void NoteCommandSnapTimeToGrid(float* time, int32_t direction);
bool NoteCommandNoteEffectSet(DLNote* note, uint64_t key, float value);
