// What piece of the editing view's furniture lies under the pointer: the scroll bars, the loop section
// and its handles, the top section (the bar ruler band and the lower ruler row away from bar lines and
// labels), the bar line under the pointer with its status text, the keyboard, the lower band and its
// level row, the note waveform editor, the empty view's buttons. Cleared by ResetViewHoverState and set
// again by ViewFurnitureHover on every pointer move, before the editor looks at notes; read by the
// clicks, the cursor, the hover help and the drawings. Main thread only.
#pragma once

#include <cstdint>

#include "platform/rectangles.h"

struct FurnitureHover {
    uint8_t topSection;     // the bar ruler band or the lower ruler row, away from bar lines and labels
    uint8_t loopSection;    // the upper ruler band
    uint8_t loopFrom;       // ... within 7 points of the loop range's start
    uint8_t loopTo;         // ... within 7 points of its end
    uint8_t loopRange;      // ... between the two
    uint8_t keyboard;       // the keyboard strip
    uint8_t keyboardGrip;   // the keyboard's grip
    uint8_t levelSection;   // the lower band
    uint8_t levelRow;       // the lower band's level row
    uint8_t playButton;     // the play button
    uint8_t scriptStrip;    // the FepScript strip under the menu bar
    uint8_t titleBar;       // the title bar
    uint8_t titleAreas[4];  // the title bar's four areas
    uint8_t openButton;     // the empty view's open button
    uint8_t recordButton;   // the empty view's record button
};

extern FurnitureHover ViewHover;

// Clears the furniture hover, the scroll bars' parts, the bar line, the ruler labels under the pointer
// (the scale label only while no popup menu is open), the waveform editor's band and the status texts;
// the title bar's flags only with titleBarToo. *menuIndex: the menu-bar menu that was highlighted, -1
// while the pointer was over the menu bar, else -2.
void ResetViewHoverState(int32_t* menuIndex, bool titleBarToo);

// Finds the furniture under the pointer at x, y (view points) for an event of phase (3 a pointer move in
// the main view; the menu windows' moves are their own, answered true) and sets its hover flags,
// PointerTime and PointerPitch. True when the furniture took the pointer (the editor then leaves the
// notes alone).
bool ViewFurnitureHover(int32_t x, int32_t y, int32_t phase, uint32_t modifiers);

// The bar line within 7 points before or 6 after x becomes HoverBarLine, with "MGS_DLbarlineat" and its
// time in the status readout; nothing while bars are too dense, no beat grid exists or bar lines are
// hidden. Sets PointerTime.
void BarLineHoverStatus(int32_t x);

// The rectangle of the empty view's buttons around the centre of the editing area: the open button's
// (small) or both buttons' together (large).
void EmptyViewButtonsRect(Rect32* rect, bool large);

// Whether the pointer is over the main view.
bool IsMouseInsideView();
