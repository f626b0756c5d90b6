// The fepping options as the note passes read them (see fepping_options.h).
#include "engine/fepping_options.h"

bool FeppingPitchSplitOverride = true;

bool FeppingSplitsAtPitchChanges() { return FeppingPitchSplitOverride; }

uint32_t AnalysisRunModeWord() { return 0; }
