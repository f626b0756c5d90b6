// The services of other subsystems that harmonic transfer between notes calls: retaking the editor's drag snapshot,
// taking back the last undo step, the editor's edit mode, the analysis engine's spectrum shaping and phase
// continuity test, and the lowest and highest fundamental it allows. The document declares them here; the shell
// installs the real ones at start-up (SetHarmonicTransferHooks); a call while none is installed stops the program.
// Main thread.
#pragma once

#include <cstdint>

struct HarmonicTransferHooks {
    // Retakes the drag snapshot of the selected notes; false when it cannot.
    bool (*refreshDragSnapshot)();
    // Takes back the last stored undo step.
    void (*undoLastStep)();
    // Whether the editor is in its unpitched edit mode.
    bool (*unpitchedEditMode)();
    // Shapes the first `count` entries of a harmonic spectrum (linear amplitudes) of a note whose
    // fundamental is f0: the neighbour-limited envelope and the peaks picked at f0, both on the compressed
    // amplitude scale and expanded back.
    void (*shapeSpectrum)(const float* spectrum, uint32_t count, float f0, float* envelope, float* peaks);
    // Whether point (f1, p1) continues point (f0, p0) one frame step dt later, with amplitudes a and b.
    bool (*phaseContinues)(float f0, float f1, float p0, float p1, float a, float b, float dt);
    // The lowest and highest fundamental, Hz.
    void (*fundamentalLimits)(float* lowest, float* highest);
};

// Installs the services (every member set) and returns the ones they replace.
HarmonicTransferHooks SetHarmonicTransferHooks(HarmonicTransferHooks hooks);

// Calls of the installed services, each stopping the program when none is installed.
bool HarmonicTransferRefreshDragSnapshot();
void HarmonicTransferUndoLastStep();
bool HarmonicTransferInUnpitchedEditMode();
void HarmonicTransferShapeSpectrum(const float* spectrum, uint32_t count, float f0, float* envelope, float* peaks);
bool HarmonicTransferPhaseContinues(float f0, float f1, float p0, float p1, float a, float b, float dt);
void HarmonicTransferFundamentalLimits(float* lowest, float* highest);
