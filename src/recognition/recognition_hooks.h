// What instrument recognition needs of the subsystems above and beside it, reached through hooks they
// install at start-up: the mode of the analysis that made the notes (the engine's) and the progress
// overlay. Every program installs both (InstallShellHooks); a call without its hook stops the program.
// The note images the views keep are made stale by a NoteImagesStale record (document/document_changes.h).
// Set at start-up on the main thread; called on the thread that runs recognition.
#pragma once

#include <cstdint>

// The mode code of the last analysis: one of the fep options' codes 65280 .. 65286, or 0 for the
// general mode (plain voice counts).
using AnalysisModeQueryHook = uint32_t (*)();
// Sets the progress overlay's percent.
using RecognitionProgressHook = void (*)(int32_t percent);

struct RecognitionHooks {
    AnalysisModeQueryHook analysisMode = nullptr;
    RecognitionProgressHook progress = nullptr;
};

// Installs the hooks and returns the previous set.
RecognitionHooks SetRecognitionHooks(RecognitionHooks hooks);

// The calls through the hooks.
uint32_t RecognitionAnalysisMode();
void RecognitionSetProgress(int32_t percent);
