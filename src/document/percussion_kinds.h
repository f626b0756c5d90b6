// Percussion kinds of the analysis and the instrument types their notes are given, and the layer ids of
// the analysis class codes behind them.
// No state; any thread (the fepping workers ask while they build notes, with their run's mode).
#pragma once

#include <cstdint>

// The instrument type id a percussion note of the analysis kind `kind` gets as its layer:
// AnalysisClassLayerId of the kind under analysisMode, the mode code of the run that found it (65280 ..
// 65286, 0 for the general mode), so the band-noise kinds (192 and up) start on layer 0 and the
// unpitched kinds 126..128 on Percussion (33) only in the drums mode (0).
uint16_t DLPercussionKindLayer(uint32_t kind, uint32_t analysisMode);

// The layer id a new note gets from the analysis class code of its note record: 2 and 3 -> 34, 16 -> 31,
// 17 -> 32, 18 -> 33, 64 -> 1, 126 -> 0, 127 -> 20, 128 -> 19, with 126..128 giving 33 instead when
// analysisMode (the running analysis's mode value) is 0; every other code -> 0.
uint16_t AnalysisClassLayerId(uint32_t classCode, uint32_t analysisMode);
