// The services of the editor that the note editing commands call: whether an effect envelope node is
// being edited, the selected bar lines of the ruler, clearing the note images, scrolling the view, the
// edit brackets around a selection edit, snapping a time to the view's grid and seeking the video
// window. The document declares them here and calls them through NoteCommand*; the shell installs the
// real services at start-up (SetNoteCommandHooks); a missing one has the harmless default its member
// names. Main thread.
#pragma once

#include <cstdint>

struct NoteSet;

// The installed services; a null member falls back to the default written beside it.
struct NoteCommandHooks {
    // Whether an effect envelope node is being edited. Default: false.
    bool (*editedEffectNode)();
    // The selected bar-line indexes of the ruler: *bars receives the array; returns their count.
    // Default: none (0).
    uint32_t (*selectedBars)(const uint32_t** bars);
    // Removes every note image from the note image cache. Default: nothing.
    void (*clearNoteImages)();
    // Scrolls the editing view so that start .. end is visible. Default: nothing.
    void (*scrollToTime)(float start, float end);
    // Opens the edit brackets around a change of the set's notes (an undo step, the edit lock); false
    // when they refuse. Default: the edit lock is taken, true.
    bool (*beginApplyingEdits)(NoteSet* set);
    // Closes the brackets opened (re-render, refresh, the edit lock released). Default: the edit lock is
    // released.
    void (*endApplyingEdits)(NoteSet* set);
    // Snaps *time (seconds) in place to the current track's grid at the view's zoom; direction -2, -1,
    // 1, 2. Default: the time stays as given.
    void (*snapTimeToGrid)(float* time, int32_t direction);
    // Seeks the video window to the time when the current Fep's source file exists. Default: nothing.
    void (*seekVideo)(float seconds);
};

// Installs the services (null members take their defaults) and returns the ones they replace.
// Start-up, main thread.
NoteCommandHooks SetNoteCommandHooks(NoteCommandHooks hooks);

// Calls of the installed services, each with its default when none is installed.
bool NoteCommandEditedEffectNode();
uint32_t NoteCommandSelectedBars(const uint32_t** bars);
void NoteCommandClearNoteImages();
void NoteCommandScrollToTime(float start, float end);
bool NoteCommandBeginApplyingEdits(NoteSet* set);
void NoteCommandEndApplyingEdits(NoteSet* set);
void NoteCommandSnapTimeToGrid(float* time, int32_t direction);
void NoteCommandSeekVideo(float seconds);
