// Hooks of instrument recognition (see recognition_hooks.h).
#include "recognition/recognition_hooks.h"

#include "platform/required_hook.h"

namespace {

RecognitionHooks InstalledHooks;

}  // namespace

RecognitionHooks SetRecognitionHooks(RecognitionHooks hooks) {
    const RecognitionHooks previous = InstalledHooks;
    InstalledHooks = hooks;
    return previous;
}

uint32_t RecognitionAnalysisMode() {
    return RequiredHook(InstalledHooks.analysisMode, "RecognitionHooks.analysisMode")();
}

void RecognitionSetProgress(int32_t percent) {
    RequiredHook(InstalledHooks.progress, "RecognitionHooks.progress")(percent);
}

