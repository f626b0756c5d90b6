// Percussion kinds and their instrument types (see percussion_kinds.h).
#include "document/percussion_kinds.h"

// Maps analysis class codes to layer ids through one fixed switch, which the percussion lookup
// shares by passing its kind straight on.
uint16_t DLPercussionKindLayer(uint32_t kind, uint32_t analysisMode) {
    return AnalysisClassLayerId(kind, analysisMode);
}

uint16_t AnalysisClassLayerId(uint32_t classCode, uint32_t analysisMode) {
    // Tested before the switch, so in mode 0 code 127 gives 33 and not 20. In other modes 126 has
    // no case and falls to 0.
    if (classCode >= 126 && classCode <= 128 && analysisMode == 0) return 33;
    switch (classCode) {
        case 2: case 3: return 34;
        case 16: return 31;
        case 17: return 32;
        case 18: return 33;
        case 64: return 1;
        case 127: return 20;
        case 128: return 19;
        default: return 0;
    }
}
