// Whether the analysis can take the capture format the recording chose. No state. Main thread.
#pragma once

// No check beyond the capture's own format choice is defined, so every chosen format counts as usable.
bool DLCaptureFormatUsable();
