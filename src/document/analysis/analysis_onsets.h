// What the analysis hands the document model besides slices: the onset times it detected. Written by
// the analysis, read by the new-note passes; guarded by the edit lock while the passes run.
#pragma once

#include <vector>

// Onset times in seconds, ascending, left by a file fep's onset detection (engine/fepping/
// source_onsets.h) for the new-note passes; empty otherwise (a capture, or no onset heard).
extern std::vector<float> AnalysisOnsetList;
