// The editing view's horizontal axis state (see view_pointer_state.h).
#include "editor/view/view_pointer_state.h"

#include "editor/pointer_hover.h"

int32_t MainAreaLeftX = 0;

double ViewPointerTime() { return PointerTime; }
