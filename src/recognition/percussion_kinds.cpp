// Percussion kinds and their instrument types (see percussion_kinds.h).
#include "recognition/percussion_kinds.h"

#include "recognition/instrument_types.h"

uint16_t DLPercussionKindLayer(uint32_t kind, uint32_t analysisMode) {
    return AnalysisClassLayerId(kind, analysisMode);
}
