// The scale change's services (see scale_change_services.h). Relies on notation/key_detection.h and
// editor/edit_brackets.h. Main thread.
#include "app/scale_change_services.h"

#include "document/timing/scale_change.h"
#include "editor/edit_brackets.h"
#include "notation/key_detection.h"

namespace {

bool BeginWholeTrackEdit(const char* progressKey) {
    return BeginApplyingEdits(progressKey, true, false, true, nullptr) != 0;
}

void EndWholeTrackEdit() { EndApplyingEdits(true, nullptr, false); }

}  // namespace

void InstallScaleChangeServices() {
    ScaleChangeHooks hooks = {};
    hooks.detectKey = DetectKeyAndScale;
    hooks.beginTrackEdit = BeginWholeTrackEdit;
    hooks.endTrackEdit = EndWholeTrackEdit;
    SetScaleChangeHooks(hooks);
}
