// The editor's press and hover state (see press_state.h). Main thread only.
#include "editor/drag/press_state.h"

// Holds the starting values of the press and hover flags, and answers one question about the
// scroll bars. HoverNote and WaveEditorNote start at -1 because 0 is a valid list index.
uint8_t AuditionOnRelease = 0;
uint8_t StopPreviewOnRelease = 0;
uint8_t SuppressAudition = 0;
uint8_t DeferredSelect = 0;
uint8_t DeferredToggle = 0;
uint8_t ScriptTookPress = 0;
int32_t HoverNote = -1;
uint32_t HoverGroup = 0;
uint8_t HoverTested = 0;
uint8_t IgnoreMouseUp = 0;
uint8_t PlayOnModifierRelease = 0;
uint8_t PlayOnKeyRelease = 0;
uint8_t PaletteDragOverView = 0;
uint8_t NoteMoveMovedX = 0;
uint8_t NoteMoveMovedY = 0;
int32_t WaveEditorNote = -1;
uint8_t SwallowNextDoubleClick = 0;
DoubleClickPlace LastDoubleClick = {0, 0, 0};
int32_t ShiftAnchorDirection = 1;
float ShiftAnchorStart = -1.0f;
float ShiftAnchorEnd = -1.0f;
uint8_t PlayPointerPlaced = 0;
uint8_t PointerPlacedOutsideNotes = 0;
int32_t DragAnchorX = 0;
int32_t DragAnchorY = 0;
uint8_t KeepTempo = 0;
ScrollBarPressState ScrollBarPressFlags = {{0, 0, 0, 0, 0}, {0, 0}};

bool AnyScrollBarPressed() {
    for (uint8_t pressed : ScrollBarPressFlags.pressed) {
        if (pressed != 0) return true;
    }
    // Either value counts when it is nonzero, negative numbers included: {0, -1} gives true even
    // with all five bytes at 0.
    return ScrollBarPressFlags.values[0] != 0 || ScrollBarPressFlags.values[1] != 0;
}
