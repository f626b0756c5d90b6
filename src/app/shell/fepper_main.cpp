// The Fepper program's entry point: a helper process that Korvo starts to fep queued files outside its
// own process (see engine/fepper/fepper_job.h). It installs the one hook its fep needs of the engine
// beside recognition: the mode of the analysis, so a single-instrument fep puts every note on that
// instrument's layer as it does inside Korvo.
#include "engine/engine_locks.h"
#include "engine/fepper/fepper_job.h"
#include "engine/fepping/analysis_modes.h"
#include "recognition/recognition_hooks.h"

int main() {
    CreateEngineLocks();
    RecognitionHooks hooks;
    hooks.analysisMode = LastAnalysisModeCode;
    SetRecognitionHooks(hooks);
    return FepperProcessMain();
}
