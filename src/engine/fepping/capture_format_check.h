// Whether the analysis can take the capture format the recording chose. No state. Main thread.
#pragma once

// Interim: the per-channel buffer-count check of the analysis is not made; every format counts as
// usable.
bool DLCaptureFormatUsable();
