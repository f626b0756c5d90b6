// The open and save panels of the application shell. Main thread.
#pragma once

#include <cstdint>

// Modes of FileOpenPanel: any document, or a FepList.
constexpr int32_t kOpenPanelDocument = 0;
constexpr int32_t kOpenPanelFepList = 1;

// Shows the open panel in the mode on folder (null: the last folder); the chosen file is opened by the
// command of its mode.
// Interim: no panel is shown, so nothing is chosen or opened.
void FileOpenPanel(int32_t mode, const char16_t* folder);

// Shows the save panel in mode (9 save as, 10 save a copy) for FepList entry index (forCut: its current
// FepCut), proposing proposedName; the chosen path is saved by the command of its mode.
// Interim: no panel is shown, so nothing is chosen or saved.
void FileSaveAsPanel(int32_t mode, int32_t index, bool forCut, const char16_t* proposedName);
