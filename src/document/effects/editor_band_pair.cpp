// The editing view's current band pair (see editor_band_pair.h).
#include "document/effects/editor_band_pair.h"

float EditorBandPair[2] = {17.72f, 24.92f};
