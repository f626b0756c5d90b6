// Hooks of instrument recognition (see recognition_hooks.h).
#include "recognition/recognition_hooks.h"

namespace {

RecognitionHooks InstalledHooks;

}  // namespace

RecognitionHooks SetRecognitionHooks(RecognitionHooks hooks) {
    const RecognitionHooks previous = InstalledHooks;
    InstalledHooks = hooks;
    return previous;
}

uint32_t RecognitionAnalysisMode() {
    return InstalledHooks.analysisMode != nullptr ? InstalledHooks.analysisMode() : 0;
}

void RecognitionSetProgress(int32_t percent) {
    if (InstalledHooks.progress != nullptr) InstalledHooks.progress(percent);
}

void RecognitionRefreshNoteImages() {
    if (InstalledHooks.refreshNoteImages != nullptr) InstalledHooks.refreshNoteImages();
}

void RecognitionClearNoteImages() {
    if (InstalledHooks.clearNoteImages != nullptr) InstalledHooks.clearNoteImages();
}
