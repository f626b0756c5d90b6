// The remembered previous document. See document/feps/previous_fep.h. Main thread.
#include "document/feps/previous_fep.h"

#include "document/feps/fep_list_table.h"

int32_t PreviousFep = -1;
int32_t PreviousFepCut = -1;

bool HasPreviousFep() {
    return PreviousFep >= 0 && static_cast<uint32_t>(PreviousFep) < FepListCount;
}
