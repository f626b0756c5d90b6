// The editing view's key handler: runs the editor's keyboard command of an editor key code. Keys
// typed into FepScript windows reach it when the outermost script leave hands them over. Main thread.
#pragma once

#include <cstdint>

// Runs the keyboard command of code (an editor key code); reserved is 0.
// Interim: only Copy (3), Paste (22) and Paste Fit Tempo (278) are acted on, without replacing the
// selection on paste or playing the pasted notes; the other keyboard commands are not built.
void EditorOnKey(uint32_t code, uint32_t reserved);
