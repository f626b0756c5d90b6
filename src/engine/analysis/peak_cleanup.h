// The final clean-up of a frame's peak list: strongest first, and a peak closer than 7 Hz to a
// stronger one dropped as the same partial seen twice (a carried, bridged or refined copy). Works on
// one peak row of a worker's block state.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"

// Peaks nearer than this (Hz) to an earlier (stronger) peak of the frame are deleted.
constexpr float kDuplicatePeakHz = 7.0f;

// Orders peaks[0 .. count) by level, highest first, with adjacent exchanges repeated until a pass makes
// none, so equal levels keep their order.
void DLOrderPeaksByLevel(DLSpectralPeak* peaks, uint32_t count);

// Orders peaks[0 .. *count) by level, highest first (adjacent exchanges repeated until a pass makes
// none, so equal levels keep their order), then deletes each peak nearer than kDuplicatePeakHz to an
// earlier one, the later entries moving up; *count becomes the peaks kept.
void DLOrderAndDeduplicatePeaks(DLSpectralPeak* peaks, uint16_t* count);
