// The stem steps (see fepper_stem_merge.h). Main thread.
#include "engine/fepper/fepper_stem_merge.h"

#include "engine/fepper/fepper_stem_collection.h"

uint32_t FepperMergeRequest = 0x7FFFFFFF;

bool FepperStemsOnlyWaiting() { return FepperStemsOnlyCount > 0; }

bool FepperMergeFinished() { return false; }
