// Ending temporal-effect editing (see temporal_effect_edit.h).
#include "editor/temporal_effect_edit.h"

uint32_t TemporalEffectEditEndCount = 0;

void EndTemporalEffectEdit(bool forgetAnchor) {
    (void)forgetAnchor;
    ++TemporalEffectEditEndCount;
}
