// The pitch axis's per-column cache: pitch strips drawn once per screen column and kept until the
// vertical range changes. Main thread (the view draws from it; range changes flush it).
#pragma once

// Frees the cached per-column pitch strips and marks the pitch axis table for rebuilding. Called
// whenever the current track's frequency range is set. Main thread.
// Interim: the pitch axis and its strips are not built yet, so there is nothing to free.
void FlushPitchColumnCache();
