// The GUI's GL start-up and shut-down: the frame vertex batch, the skin textures, the vertex buffers, the
// fonts and the interface's layouts, in a fixed order with numbered failure codes; the three menu windows
// with their own fonts and texture copies; re-initialisation when the view's backing changes. Main
// thread, with the shared GL context current.
#pragma once

#include <cstdint>

// Makes the GUI's GL resources and first layouts in order; the first step that fails answers its code:
// the skin textures 4524, the buffers 4510, the second GL set-up step 4511, the view fonts 4512, the
// editor's base layout (title bar and scroll bars) 4513, the keyboard strip 4514, the view strips 4515,
// the loop drop area 4516, the panels' refresh 4532, the credits box 4519, the readout anchor 4520, the
// menu bar's current items 4525, the particle table 4522, the cursors 4523. On success GuiGLReady and
// RelayoutPending are raised and 4507 answered; FirstFrameDrawn is cleared first. A QDTextureException
// of a skin image's integrity test and a QDTextException of a font pass on to the caller (the interface
// start-up check).
uint32_t InitGuiGL();

// Re-creates the main view's GL objects (buffers, then the view fonts) and re-lays out the interface;
// run by the main view's frame when RelayoutPending is set. FirstFrameDrawn is cleared. A failure of the
// re-creation does not stop the re-layout; a failing layout step cuts the re-layout short, and the pitch
// axis's column cache is flushed only when every step succeeded. The textures stay loaded. Answers 0.
// The layout steps: the panels' rebuild request, the keyboard strip, the loop drop area, the scroll
// bars, the view strips, the menu bar, the readout anchor, the credits box and the particles.
uint32_t ReinitGuiGL();

// Frees what InitGuiGL made: the particle table, the vertex batch, the skin textures and the background
// texture, the buffers and the main view's fonts; GuiGLReady is cleared.
void FreeGuiResources();

// Makes menu window type (0, 1 or 2), hidden, stores it in its context record and makes its fonts and its
// copy of the menu textures with the GL context current on it; false when the window, its fonts or its
// textures cannot be made, and for any other type. A texture's integrity failure throws as LoadTextureFile.
bool CreateMenuWindow(int32_t type);

// Deletes the menu windows with their fonts and textures (at shut-down).
void FreeMenuWindows();
