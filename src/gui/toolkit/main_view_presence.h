// Whether the editor's main view (the note area window) has been created, and where the pointer is in
// it as the view's events last reported (the view writes them, the editor reads them). The mode setters
// animate a change of mode only once the view exists; before that they take the new value at once.
// Main thread only.
#pragma once

#include <cstdint>

// Raised by the main view (gui/main_opengl_view.h) when it is made, lowered when it goes; tests set it
// to act as if it existed.
extern bool MainViewExists;

// 1 while the pointer is inside the main view.
extern uint8_t PointerInView;
// The last pointer position handed to the editor: points, y top-down, both minus 1.
struct EditorPointerPosition {
    int16_t x;
    int16_t y;
};
extern EditorPointerPosition EditorPointer;
// When (GetTickCount, ms) the pointer's status is to be worked out again by the next tick; -1 none.
extern int32_t PointerStatusRefreshTime;

// Asks for the main view to be drawn again: announces a MainViewRedraw change record
// (document/document_changes.h); the application's listener marks the main view, when there is one.
void RequestMainViewRedraw();
