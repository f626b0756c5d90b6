// The editing view's script settings (see view_settings.h). Main thread.
#include "editor/view/view_settings.h"

// The FepScript pointer is row 13 of the editing view's cursor table; the other fourteen follow from row 16.
const int32_t kScriptCursorRows[kScriptCursorCount] = {13, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};

int32_t ScriptControlId = -1;

int32_t ScriptPointer = 13;

ViewSpotlightSettings ViewSpotlight = {0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, -1.0f};

float ViewContrast = 0.0f;

bool FineDragSelections = false;
