// The stem steps (see fepper_stem_merge.h). Main thread.
#include "engine/fepper/fepper_stem_merge.h"

uint32_t FepperMergeRequest = 0x7FFFFFFF;

bool FepperCollectStems() { return false; }

bool FepperStemsOnlyWaiting() { return false; }

void FepperPlaceStemsOnly() {}

bool FepperMergeFinished() { return false; }
