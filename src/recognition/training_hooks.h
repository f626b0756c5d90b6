// What teaching the timbre store needs of the subsystems above it, reached through hooks they install
// at start-up: the plain rendered copy of a note body (the renderer's), the name of the current
// document (the shell's), whether a note lies wholly in the editor's view (the editor's), and what
// brackets a re-run of recognition (the progress overlay, the engine's voice setting, the renderer's
// layer state). Without hooks the copy is a plain copy of the body as analysed, the name is empty,
// every note is in view and a re-run shows nothing. Set at start-up on the main thread; called on the main thread.
#pragma once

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

// Installs the hooks (null members keep the defaults) and returns the previous set.
TrainingHooks SetTrainingHooks(TrainingHooks hooks);

// The calls through the hooks.
DLNoteData* TrainingRenderCopy(DLNoteData* body);
const char16_t* TrainingDocumentName();

// Whether the note lies wholly inside the editor's visible time range, with one pixel to spare.
using NoteInViewHook = bool (*)(const DLNote* note);

// Installs the view test (null: every note is in view) and returns the previous one.
NoteInViewHook SetNoteInViewHook(NoteInViewHook hook);
bool TrainingNoteInView(const DLNote* note);

// Called with starting true just before a re-run of recognition over the current track (the overlay
// shown, the voice setting made) and with false just after it (the layer state reset, the overlay gone).
using RecognitionRerunHook = void (*)(bool starting);

// Installs the re-run bracket (null: none) and returns the previous one.
RecognitionRerunHook SetRecognitionRerunHook(RecognitionRerunHook hook);
void TrainingRerunBracket(bool starting);
