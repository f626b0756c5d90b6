// The onsets the analysis hands the document model (see analysis_onsets.h).
#include "document/analysis/analysis_onsets.h"

std::vector<float> AnalysisOnsetList;
