// The neutral value of an effect parameter (see effect_neutral_value.h).
#include "document/effect_neutral_value.h"

float EffectNeutralValue(uint32_t type, uint32_t slot) { return type == 0 && slot == 0 ? 2.0f : 0.0f; }
