// The GUI's GL start-up and shut-down: the frame vertex batch, the vertex buffers and the rest of the
// interface's GL resources. Main thread, with the main context current.
#pragma once

#include <cstdint>

// Makes the GUI's GL resources; answers 4507 on success (GuiGLReady and RelayoutPending raised,
// FirstFrameDrawn cleared), 4512 when the view fonts cannot be made, 4523 when the cursors cannot.
// Interim: makes the vertex batch, the buffers, the view fonts, the cursors and the particle table only;
// skins and the later steps' codes are not built.
uint32_t InitGuiGL();

// Re-creates the main view's GL objects (buffers, then the view fonts) and re-lays out the interface;
// run by the main view's frame when RelayoutPending is set. FirstFrameDrawn is cleared. A failure of the
// re-creation does not stop the re-layout; a failing layout step cuts the re-layout short, and the pitch
// axis's column cache is flushed only when every step succeeded. The textures stay loaded. Answers 0.
// Interim: of the layout steps only the side panels' refresh, the credits box and the particle table.
uint32_t ReinitGuiGL();

// Frees what InitGuiGL made: deletes the buffers, the vertex batch, the view fonts and the particle table;
// GuiGLReady is cleared.
// Interim: the batch, buffers, fonts and particle table only.
void FreeGuiResources();
