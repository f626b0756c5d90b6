// Ending temporal-effect editing (see temporal_effect_edit.h).
#include "editor/temporal_effect_edit.h"

void EndTemporalEffectEdit(bool forgetAnchor) { (void)forgetAnchor; }
