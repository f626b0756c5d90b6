// The recognition steps that end a file fep (see fep_recognition_hooks.h).
#include "recognition/fep_recognition_hooks.h"

void DLAssignStemsToLayers(int32_t track) {
    // Interim: stem assignment is not built.
    (void)track;
}
