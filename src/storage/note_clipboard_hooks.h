// The services of higher subsystems that the note clipboard calls: the note renderer's clipboard copy of a note
// body, the playback re-render mark of a time range, the temporal-effect editor's own copy and paste, and the
// editor's group command over the selection. The clipboard declares them here and calls them
// through NoteClipboard*; the shell installs the real services at start-up (SetNoteClipboardHooks); a call while
// none is installed stops the program. Main thread.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;

// The installed services; the program's composition root installs every one.
struct NoteClipboardHooks {
    // A copy of the note's body for the clipboard, its effects frozen into its values, in *copy (made
    // there). Returns 1, or 0 when it cannot be made (*copy then null).
    int32_t (*renderCopy)(DLNoteData* body, DLNoteData** copy, const DLNote* note, int32_t track);
    // Marks [start, end] seconds of the track for re-rendering before it plays.
    void (*markPlaybackRenderDirty)(int32_t track, float start, float end);
    // The temporal-effect editor copies its selected effect.
    void (*temporalEffectCopy)();
    // Offers a paste at time to the temporal-effect editor; true when it took it.
    bool (*temporalEffectPaste)(float time);
    // Makes the selected notes of the current track into a new note group.
    void (*groupSelectedNotes)();
};

// Installs the services (every member set) and returns the ones they replace.
// Start-up, main thread.
NoteClipboardHooks SetNoteClipboardHooks(NoteClipboardHooks hooks);

// Calls of the installed services, each stopping the program when none is installed.
int32_t NoteClipboardRenderCopy(DLNoteData* body, DLNoteData** copy, const DLNote* note, int32_t track);
void NoteClipboardMarkPlaybackDirty(int32_t track, float start, float end);
void NoteClipboardTemporalEffectCopy();
bool NoteClipboardTemporalEffectPaste(float time);
void NoteClipboardGroupSelectedNotes();
