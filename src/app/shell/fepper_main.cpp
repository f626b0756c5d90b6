// The Fepper program's entry point: a helper process that Korvo starts to fep queued files outside its
// own process (see engine/fepper/fepper_job.h). It sets up what its fep needs of recognition as Korvo's
// start-up does: the mode of the analysis (so a single-instrument fep puts every note on that
// instrument's layer) and the instrument types with the shipped timbre training data (so recognition
// can score pitched notes and they land on a named instrument layer rather than on none).
#include "engine/engine_locks.h"
#include "engine/fepper/fepper_job.h"
#include "engine/fepping/analysis_modes.h"
#include "recognition/instrument_types.h"
#include "recognition/recognition_hooks.h"

int main() {
    CreateEngineLocks();
    RecognitionHooks hooks;
    hooks.analysisMode = LastAnalysisModeCode;
    SetRecognitionHooks(hooks);
    DefaultInstrumentList(nullptr);
    return FepperProcessMain();
}
