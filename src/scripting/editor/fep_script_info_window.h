// The FepScript editor's information window: the description of an API item or Python word shown
// beside the text view, and its place for the hover tracking. Main thread only.
#pragma once

#include <cstdint>

// The information window's rectangle in the editor view's coordinates (origin at its top left).
struct FepScriptInfoRect {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
};

// Shows text (UTF-8; null hides the window) with the API colour when isApi, funcDesc above it.
// Interim: the window is not built; nothing is shown.
void ShowFepScriptInfo(const char* text, bool isApi, const char* funcDesc);

// Fills rect with the window's place and answers true while it is visible.
// Interim: the window is never visible; answers false.
bool GetFepScriptInfoRect(FepScriptInfoRect* rect);
