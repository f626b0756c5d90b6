// The remembered previous document. See document/feps/previous_fep.h. Main thread.
#include "document/feps/previous_fep.h"

int32_t PreviousFep = -1;
int32_t PreviousFepCut = -1;
