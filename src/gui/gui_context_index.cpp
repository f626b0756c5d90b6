// The current drawing context's index (see gui_context_index.h). Main thread.
#include "gui/gui_context_index.h"

int32_t CurrentGuiContextIndex() { return 3; }
