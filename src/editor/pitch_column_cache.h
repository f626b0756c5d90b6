// The pitch axis's per-column cache: pitch strips drawn once per screen column and kept until the
// vertical range changes. The tables share NoteImageCacheMutex with the note images. Main thread (the
// view draws from it; range changes flush it), and the analysis when it sets a track's range.
#pragma once

// Frees the cached per-column pitch strips under NoteImageCacheMutex and asks the pitch axis to build
// its table again (PitchAxisTableStale). Called whenever the current track's frequency range is set,
// a Fep's stored view values are set and the view's layout is built again.
// Interim: the pitch column tables are not built yet, so only the axis's rebuild is asked for.
void FlushPitchColumnCache();
