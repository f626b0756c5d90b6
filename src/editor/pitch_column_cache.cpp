// The pitch axis's per-column cache (see pitch_column_cache.h).
#include "editor/pitch_column_cache.h"

void FlushPitchColumnCache() {}
