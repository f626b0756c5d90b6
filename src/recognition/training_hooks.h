// What teaching the timbre store needs of the subsystems above it, reached through hooks they install
// at start-up: the plain rendered copy of a note body (the renderer's), the name of the current
// document (the shell's), whether a note lies wholly in the editor's view (the editor's), the notes of
// the note clipboard (storage's), and what brackets a re-run of recognition (the progress overlay, the
// engine's voice setting, the renderer's layer state). The program's composition root installs every one;
// a call while one is missing stops the program. Set at start-up on the main thread; called on the main
// thread.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;

// Makes a plain rendered copy of the body (its own effects applied, no note record); the caller owns
// the copy. Null when none can be made.
using TrainingRenderCopyHook = DLNoteData* (*)(DLNoteData* body);
// The current document's name; never null.
using TrainingDocumentNameHook = const char16_t* (*)();

struct TrainingHooks {
    TrainingRenderCopyHook renderCopy = nullptr;
    TrainingDocumentNameHook documentName = nullptr;
};

// Installs the hooks and returns the previous set.
TrainingHooks SetTrainingHooks(TrainingHooks hooks);

// The calls through the hooks.
DLNoteData* TrainingRenderCopy(DLNoteData* body);
const char16_t* TrainingDocumentName();

// Whether the note (an index into the current track's notes) lies wholly inside the editor's visible
// time range with its margins.
using NoteInViewHook = bool (*)(uint32_t note);

// Installs the view test and returns the previous one.
NoteInViewHook SetNoteInViewHook(NoteInViewHook hook);
bool TrainingNoteInView(uint32_t note);

// The notes the note clipboard holds (count in *count; null with 0 when it holds none). The notes stay
// owned by the clipboard.
using ClipboardNotesHook = const DLNote* (*)(uint32_t* count);

// Installs the clipboard's notes and returns the previous hook.
ClipboardNotesHook SetClipboardNotesHook(ClipboardNotesHook hook);
const DLNote* TrainingClipboardNotes(uint32_t* count);

// Called with starting true just before a re-run of recognition over the current track (the overlay
// shown, the voice setting made) and with false just after it (the layer state reset, the overlay gone).
using RecognitionRerunHook = void (*)(bool starting);

// Installs the re-run bracket and returns the previous one.
RecognitionRerunHook SetRecognitionRerunHook(RecognitionRerunHook hook);
void TrainingRerunBracket(bool starting);
