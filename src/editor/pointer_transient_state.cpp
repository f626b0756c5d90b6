// The editing view's pointer-interaction state (see pointer_transient_state.h).
#include "editor/pointer_transient_state.h"

PointerTransientState PointerState = {0, {false, false, false}, {0, 0}, {}, {-1, -1}, {0, 0}, false, 0};
