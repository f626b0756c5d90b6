// The services of other subsystems that harmonic transfer between notes calls: retaking the editor's drag
// snapshot and taking back the last undo step (when a transfer ends) and the analysis engine's spectrum
// shaping. The document declares them here; the shell installs the real ones at start-up
// (SetHarmonicTransferHooks); a call while none is installed stops the program. Main thread.
#pragma once

#include <cstdint>

struct HarmonicTransferHooks {
    // Retakes the drag snapshot of the selected notes; false when it cannot.
    bool (*refreshDragSnapshot)();
    // Takes back the last stored undo step.
    void (*undoLastStep)();
    // Shapes the first `count` entries of a harmonic spectrum (linear amplitudes) of a note whose
    // fundamental is f0: the neighbour-limited envelope and the peaks picked at f0, both on the compressed
    // amplitude scale and expanded back.
    void (*shapeSpectrum)(const float* spectrum, uint32_t count, float f0, float* envelope, float* peaks);
};

// Installs the services (every member set) and returns the ones they replace.
HarmonicTransferHooks SetHarmonicTransferHooks(HarmonicTransferHooks hooks);

// Calls of the installed services, each stopping the program when none is installed.
bool HarmonicTransferRefreshDragSnapshot();
void HarmonicTransferUndoLastStep();
void HarmonicTransferShapeSpectrum(const float* spectrum, uint32_t count, float f0, float* envelope, float* peaks);
