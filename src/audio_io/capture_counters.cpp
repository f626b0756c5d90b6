// Capture counters and the input busy test (see capture_counters.h). Main thread.
#include "audio_io/capture_counters.h"

void DLResetCaptureCounters() {}

int32_t DLCaptureResetNotify() { return 0; }

bool DLCheckInputBusy(int32_t /*flag*/, int32_t /*track*/) { return false; }
