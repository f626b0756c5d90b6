// Frame pacing (see frame_pacing.h). Main thread.
#include "gui/frame_pacing.h"

int32_t NextFrameInterval() { return 33; }
