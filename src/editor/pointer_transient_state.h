// The editing view's pointer-interaction state that a document load, an undo restore and a pointer
// move return to idle: the press state, the hover state and the pending anchors. Kept as one record
// so it can be reset in one place. Main thread only.
#pragma once

#include <cstdint>

// Number of hover flags of the pointer state.
constexpr int kPointerHoverFlagCount = 9;

// The values the transient-state reset clears, by their role. The pointer handlers keep their working
// state in their own records (editor/drag/press_state.h, editor/view/view_pointer_state.h).
struct PointerTransientState {
    uint32_t pressValue;          // value kept while a press is held
    bool pressFlags[3];           // press state flags
    uint32_t counters[2];         // pointer counters
    bool hoverFlags[kPointerHoverFlagCount];
    int32_t pendingAnchors[2];    // pending anchor note indexes; -1 = none
    uint32_t hoverValues[2];
    bool hoverExtraFlag;
    uint8_t hoverByte;
};

extern PointerTransientState PointerState;
