// Trimming the bar lines that scripts created beyond a track's notes at the end of a script call: one
// bar line beyond the notes' end stays, and the count never drops below the count recorded when the
// script first made a bar object, less one. Relies on document/tracks/track_table.h, the FepList
// (storage/fep_list.h, document/feps/fep_cuts.h) and document/script_index_notices.h.
// Main thread, at the end of a script call or while a Fep is unloaded.
#pragma once

#include <cstdint>

// With m = the latest placement end of the track's notes + 0.001 s (0.001 without notes): from bar
// line max(0, count - 2) down, but not below max(0, recorded - 2), finds the first line i not beyond
// m (i is one below that lower index when every line scanned lies beyond m); the bar count becomes
// min(count, i + 2) and the script bar objects of the track's Fep are told of the change. Nothing for
// an invalid track (-1 = current) or one without bar lines.
void DLTrimBarsToNotes(int32_t track, int32_t recorded);

// For the Fep id 0xFFFFFFFF: DLTrimBarsToNotes on the loaded track of every FepList entry and every
// FepCut whose recorded bar count is >= 0. For one id: only the document carrying that id, the Fep
// itself or one FepCut (a Fep's id does not reach its FepCuts: each keeps its own recorded count).
void DLTrimScriptBars(uint32_t fepId);
