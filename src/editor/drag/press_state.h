// The editor's press and hover state that the main view reads and clears around a press and its release,
// and the flags other callers set for the release: what the pointer is over, whether the release plays
// the selection, a deferred selection change, and releases to be swallowed. Main thread only.
#pragma once

#include <cstdint>

#include "document/selection/selection_view_state.h"  // RubberBandActive

// Set by the press handler (editor/editor_mouse_down.h), the pointer hover (editor/pointer_hover.h), the
// drags and the rubber band; the main view acts on the release flags and clears them.
extern uint8_t AuditionOnRelease;    // the release plays the selection as a preview
extern uint8_t StopPreviewOnRelease; // the release stops the preview playback
extern uint8_t SuppressAudition;     // the border area took the press
extern uint8_t DeferredSelect;       // the release makes the pressed note or group the only selection
extern uint8_t DeferredToggle;       // the release toggles the hovered note's selection
extern uint8_t ScriptTookPress;      // a FepScript binding took the last press
extern int32_t HoverNote;            // the note under the pointer, -1 none
extern uint32_t HoverGroup;          // the group under the pointer, 0 none
extern uint8_t HoverTested;          // the last pointer pass ran the note hover test
extern uint8_t IgnoreMouseUp;        // the next release only ends the mouse tracking
extern uint8_t PlayOnModifierRelease;  // releasing every modifier may start an audition
extern uint8_t PlayOnKeyRelease;       // the next key release may start an audition
extern uint8_t PaletteDragOverView;    // a Sound Palette drag reached the editing view
extern uint8_t NoteMoveMovedX;       // a note move moved the notes in time
extern uint8_t NoteMoveMovedY;       // a note move moved the notes in pitch
extern int32_t WaveEditorNote;       // the note shown in the note waveform editor, -1 none

// What the press handler keeps between a press, its drag and its release (editor/editor_mouse_down.h).
extern uint8_t SwallowNextDoubleClick;  // the next double click counts as a plain press; every press clears it
// Time (hundredths) and place of the last double click; all 0 once a later press used or passed it.
struct DoubleClickPlace {
    uint32_t time;
    int32_t x;
    int32_t negY;
};
extern DoubleClickPlace LastDoubleClick;
extern int32_t ShiftAnchorDirection;    // 1 Shift extends at the end, -1 at the start, 0 by the side pressed
extern float ShiftAnchorStart;          // anchor of Shift-extension, seconds; -1 none
extern float ShiftAnchorEnd;
extern uint8_t PlayPointerPlaced;       // a press placed the time caret
extern uint8_t PointerPlacedOutsideNotes;  // that press was outside the note area
extern int32_t DragAnchorX;             // the press point in content coordinates (x plus the scroll)
extern int32_t DragAnchorY;
extern uint8_t KeepTempo;               // a bar-line drag keeps the tempo fit at its end

// Press states of the scroll bars and rulers; all zero while none is pressed.
struct ScrollBarPressState {
    uint8_t pressed[5];
    int32_t values[2];
};
extern ScrollBarPressState ScrollBarPressFlags;
// True while a scroll bar or ruler is pressed.
bool AnyScrollBarPressed();
