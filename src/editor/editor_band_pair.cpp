// The editing view's current band pair (see editor_band_pair.h).
#include "editor/editor_band_pair.h"

// Interim: the editing view does not move the band yet, so the pair keeps its starting values.
float EditorBandPair[2] = {17.72f, 24.92f};
