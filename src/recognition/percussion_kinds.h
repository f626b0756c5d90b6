// Percussion kinds of the analysis and the instrument types their notes are given.
// No state; any thread (the fepping workers ask while they build notes, with their run's mode).
#pragma once

#include <cstdint>

// The instrument type id a percussion note of the analysis kind `kind` gets as its layer:
// AnalysisClassLayerId of the kind under analysisMode, the mode code of the run that found it (65280 ..
// 65286, 0 for the general mode), so the band-noise kinds (192 and up) start on layer 0 and the
// unpitched kinds 126..128 on Percussion (33) only in the drums mode (0).
uint16_t DLPercussionKindLayer(uint32_t kind, uint32_t analysisMode);
