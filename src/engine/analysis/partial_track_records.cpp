// Layer values of a partial point (see partial_track_records.h). Reads AnalysisChannelSlots, which is
// fixed while workers run.
#include "engine/analysis/partial_track_records.h"

#include "document/notes/note_record.h"

float DLLayerAmplitude(const DLPartialPoint* point, uint32_t layer) {
    const DLPartialLayer& l = point->layers[layer];
    if (AnalysisChannelSlots < 3) return l.amplitude[0];
    return (l.amplitude[0] + l.amplitude[1]) * 0.5f;
}

int16_t DLLayerPan(const DLPartialPoint* point, uint32_t layer) {
    const DLPartialLayer& l = point->layers[layer];
    const float levels[3] = {0.0f, l.amplitude[0], l.amplitude[1]};
    return static_cast<int16_t>(DLPanFromChannelLevels(levels));
}
