// The progress overlay's state. Only ProgressPercent is kept so far (see progress_overlay.h); the
// band, its text, the fade and the redraw requests come with the GUI toolkit. The percentage is one
// 32-bit value written without a lock, as the frame reads whole values.
#include "gui/progress_overlay.h"

#include <algorithm>

int32_t ProgressPercent = -1;

void BeginProgress(const char16_t* message, int32_t reserved1, int32_t reserved2, int32_t reserved3,
                   bool force, int32_t fepListIndex) {
    // Interim: no band is drawn; the state tells callers that an overlay is up.
    (void)message;
    (void)reserved1;
    (void)reserved2;
    (void)reserved3;
    (void)force;
    (void)fepListIndex;
    ProgressPercent = 0;
}

void SetProgress(int32_t percent, const char16_t* message, bool force) {
    // Interim: only the percentage is kept.
    (void)message;
    (void)force;
    if (ProgressPercent < 0 || percent < 0) return;
    ProgressPercent = std::min(percent, 100);
}

void EndProgress() {
    // Interim: nothing to remove but the state.
    ProgressPercent = -1;
}
