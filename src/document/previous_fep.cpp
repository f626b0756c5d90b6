// The remembered previous document. See document/previous_fep.h. Main thread.
#include "document/previous_fep.h"

int32_t PreviousFep = -1;
int32_t PreviousFepCut = -1;
