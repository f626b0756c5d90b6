// The harmonic transfer's services (see harmonic_transfer_services.h): thin adapters over the editor's
// note drag snapshot, the undo command and the analysis's spectrum envelope and peak picking. Main thread.
#include "app/harmonic_transfer_services.h"

#include <cstdint>

#include "document/harmonics/harmonic_transfer_hooks.h"
#include "document/harmonics/harmonic_transfer_state.h"
#include "document/tracks/level_pitch_conversions.h"
#include "editor/drag/note_drag_snapshots.h"
#include "engine/analysis/buffer_measurements.h"
#include "engine/analysis/harmonic_series_shaping.h"
#include "document/harmonics/phase_continuity.h"
#include "document/analysis/analysis_parameters.h"
#include "editor/undo_commands.h"

namespace {

// While a transfer runs the snapshot is a harmonic-transfer one; once it ended, only the old snapshot
// and its ghosts go (no undo step is stored for it).
bool RefreshDragSnapshot() {
    const bool active = HarmonicTransfer.mode != kTransferNone;
    return BeginNoteDrag(active, HarmonicTransfer.undoStored != 0, false, !active, true, false, false);
}

void UndoLastStep() { UndoCommand(0); }

// Shapes the first `count` entries of a harmonic spectrum (linear amplitudes) of a note whose fundamental
// is f0: the neighbour-limited envelope and the peaks picked at f0, both on the compressed amplitude
// scale and expanded back.
void ShapeSpectrum(const float* spectrum, uint32_t count, float f0, float* envelope, float* peaks) {
    float compressed[kShapingMaxHarmonics] = {};
    float limited[kShapingMaxHarmonics] = {};
    float picked[kShapingMaxHarmonics] = {};
    count = count > kShapingMaxHarmonics ? kShapingMaxHarmonics : count;
    for (uint32_t i = 0; i < count; ++i) compressed[i] = DLCompressAmplitude(spectrum[i]);
    SpectrumNeighbourEnvelope(compressed, limited, count);
    DLSpectrumPickPeaks(compressed, picked, static_cast<int32_t>(count), f0);
    for (uint32_t i = 0; i < count; ++i) {
        envelope[i] = DLExpandAmplitude(limited[i]);
        peaks[i] = picked[i] > 0.0f ? DLExpandAmplitude(picked[i]) : 0.0f;
    }
}

}  // namespace

void InstallHarmonicTransferServices() {
    HarmonicTransferHooks hooks = {};
    hooks.refreshDragSnapshot = RefreshDragSnapshot;
    hooks.undoLastStep = UndoLastStep;
    hooks.shapeSpectrum = ShapeSpectrum;
    SetHarmonicTransferHooks(hooks);
}
