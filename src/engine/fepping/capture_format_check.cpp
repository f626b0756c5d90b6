// Whether the analysis can take the capture format (see capture_format_check.h).
#include "engine/fepping/capture_format_check.h"

bool DLCaptureFormatUsable() { return true; }
