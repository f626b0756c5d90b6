// The fepping options as the note passes and the note builder read them: whether new notes are split
// where their pitch changes, and the mode word of the running analysis. Written before a fep starts;
// read without a lock.
#pragma once

#include <cstdint>

// Whether the pitch-change split of new notes runs: one fepping option asks for it, and it also runs
// when neither of the two other fepping modes is selected.
// Interim: the fep options do not yet carry those modes, so the split always runs
// (FeppingPitchSplitOverride lets a caller turn it off).
bool FeppingSplitsAtPitchChanges();
extern bool FeppingPitchSplitOverride;  // false turns the pitch-change split off; true by default

// The analysis mode word of the running fep or capture (0 = the plain mode, in which live input may
// keep the drum types the analysis finds).
// Interim: the analysis run does not publish its mode word yet; reads as 0.
uint32_t AnalysisRunModeWord();
