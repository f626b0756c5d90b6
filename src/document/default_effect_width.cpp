// The default effect width (see default_effect_width.h).
#include "document/default_effect_width.h"

float DefaultEffectWidth(int32_t a, int32_t b) { return a == 0 && b == 0 ? 2.0f : 0.0f; }
