// Change-marking suppression (see change_marking.h). Main thread.
#include "document/change_marking.h"

#include <atomic>

#include "document/analysis/input_activity.h"

// Suppresses change marking while either capture flag is nonzero; each is loaded atomically, the
// second only if the first is 0.
bool ChangeMarkingSuppressed() {
    return std::atomic_ref<uint8_t>(CaptureRecordingFlags[kCapturingFlag]).load() != 0 ||
           std::atomic_ref<uint8_t>(CaptureRecordingFlags[kRecordInProgressFlag]).load() != 0;
}
