// The GUI's GL start-up and shut-down: the frame vertex batch, the vertex buffers and the rest of the
// interface's GL resources. Main thread, with the main context current.
#pragma once

#include <cstdint>

// Makes the GUI's GL resources; answers 4507 on success.
// Interim: makes the vertex batch and the buffers only; skins, view fonts and the later steps' codes
// are not built.
uint32_t InitGuiGL();

// Frees what InitGuiGL made: deletes the buffers and the vertex batch.
// Interim: the batch and buffers only.
void FreeGuiResources();
