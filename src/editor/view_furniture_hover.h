// What piece of the editing view's furniture lies under the pointer: the loop section and its handles,
// the top section (the bar ruler band and the lower ruler row away from labels), the keyboard, the lower
// band and its level row, the play button, the FepScript strip, the title bar and the empty view's
// buttons. Cleared by ResetViewHoverState and set again by ViewFurnitureHover on every pointer move;
// read by the clicks, the cursor, the hover help and the drawings. The scroll bars' parts, the bar line
// and the ruler labels under the pointer are kept with their own parts. Main thread only.
#pragma once

#include <cstdint>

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
