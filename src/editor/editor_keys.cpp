// The editing view's key handler (see editor_keys.h). Main thread.
#include "editor/editor_keys.h"

void EditorOnKey(uint32_t /*code*/, uint32_t /*reserved*/) {}
