// Percussion kinds and their instrument types (see percussion_kinds.h).
#include "recognition/percussion_kinds.h"

#include "recognition/instrument_types.h"
#include "recognition/recognition_hooks.h"

uint16_t DLPercussionKindLayer(uint32_t kind) { return AnalysisClassLayerId(kind, RecognitionAnalysisMode()); }
