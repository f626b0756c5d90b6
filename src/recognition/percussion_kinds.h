// Percussion kinds of the analysis and the instrument types their notes are given.
// No state; any thread (the fepping workers ask while they build notes).
#pragma once

#include <cstdint>

// The instrument type id a percussion note of the analysis kind `kind` gets as its layer:
// AnalysisClassLayerId of the kind under the mode of the running analysis (RecognitionAnalysisMode), so
// the band-noise kinds (192 and up) start on layer 0 and the unpitched kinds 126..128 on Percussion (33)
// only in the drums mode (0).
uint16_t DLPercussionKindLayer(uint32_t kind);
