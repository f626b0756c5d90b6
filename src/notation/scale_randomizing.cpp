// Random keys and scales at loop passes (see scale_randomizing.h).
#include "notation/scale_randomizing.h"

void RandomizeScales(int32_t track) { (void)track; }
