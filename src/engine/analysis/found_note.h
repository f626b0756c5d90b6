// The record of a note already taken out of the current frame, kept by the frame loop in an array
// while it takes a frame's notes one at a time. Plain struct, owned by the worker; no lock.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"

// One note found in the current frame.
struct DLFoundNote {
    float f0;             // fundamental, Hz
    float inharmonicity;  // B of its harmonic series
    int16_t pan;          // -32767 (left) .. 32767 (right)
    float assignedAmplitudes[kRecordHarmonics];  // per harmonic, compressed scale
    DLSpectralPeak peaks[kRecordHarmonics];      // copy of the peak each harmonic took
};
