// Drawing the menu bar: the buttons, their icons and titles and the level meter in the main view, and
// the open drop-down (its unrolling background, highlighted row, separators, icons and texts) in menu
// window 0; and the frame steps that run them. Relies on the bar's records and layout, the transport
// controls' icons and readouts, the skin textures and the fonts of the context drawing. Main thread,
// inside a frame with the view's context current.
#pragma once

#include <cstdint>

struct FrameState;

// Phase 0 (main view, shape phase): the level meter beside Record while playingFlag, into the frame's
// batch. Phase 1: the main view's buttons and icons, or menu window 0's open drop-down. *alphaOut
// becomes 255 and *activeOut whether a record is hovered or open.
void DrawMenuBar(uint32_t* vertexCount, bool playingFlag, uint32_t* alphaOut, bool* activeOut, int32_t phase,
                 int32_t window);

// The texts: the open drop-down's rows in menu window 0, or the main view's titles and field texts at
// alpha and the transport readouts (readoutFlag: the frame shows readouts).
void DrawMenuBarTexts(uint32_t alpha, bool readoutFlag, int32_t window);

// The frame steps of the menu bar: the states refreshed, the main view's shapes, its textures, its
// texts, and menu window 0's drop-down and its texts.
void MenuBarStatesStep(FrameState& frame);
void MenuBarShapesStep(FrameState& frame);
void MenuBarTexturesStep(FrameState& frame);
void MenuBarTextsStep(FrameState& frame);
void MenuDropDownStep(FrameState& frame);
void MenuDropDownTextsStep(FrameState& frame);
