// The open and save panels of the application shell and the flag that keeps one panel up at a time.
// The open panel runs tk_getOpenFile from a main-queue item, so its entry point returns at once; the
// chosen files go to the open-file queue (storage/open_file_queue.h) and are opened at once. The
// picker is Tk's in the Tk root's interpreter (app/shell/tk_dialogs.h) or a test's stand-in. Main
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Modes of FileOpenPanel: documents and media (several files), or a FepList (one file).
constexpr int32_t kOpenPanelDocument = 0;
constexpr int32_t kOpenPanelFepList = 1;

// Raised while an open, save or folder panel runs; while it is set no other panel opens.
extern bool ModalPanelOpen;

// The extensions the open panel of mode allows, in order: mode 0 "fep", "aif", "aiff", "mp3", "wav",
// "flac", "ogg", "oga", "mid", "m4a", "aac", "mp4", "m4v", "mov", "qt", "avi"; mode 1 "feplist".
std::vector<std::string> OpenPanelFileTypes(int32_t mode);

// Shows the open panel in the mode, starting in folder (null or empty: the "Open Directory" setting),
// unless a panel is up already. The script windows are hidden and ModalPanelOpen raised until the
// panel ends. Chosen files empty the open-file queue and are queued in order (at most 400) and opened
// at once; outside the FepList mode the first file's folder becomes the "Open Directory". A cancel
// changes nothing.
void FileOpenPanel(int32_t mode, const char16_t* folder);

// Shows the open picker for the mode's types starting in folder, several files allowed unless the mode
// is 1; answers the chosen paths (UTF-8) and false when the user cancels.
using OpenPanelPickerHook = bool (*)(int32_t mode, const std::string& folder, std::vector<std::string>* files);

// Installs the picker (null: tk_getOpenFile) and returns the one it replaces. Start-up or a test.
OpenPanelPickerHook SetOpenPanelPickerHook(OpenPanelPickerHook hook);

// Shows the save panel in mode (9 save as, 10 save a copy) for FepList entry index (forCut: its current
// FepCut), proposing proposedName; the chosen path is saved by the command of its mode.
// Interim: no panel is shown, so nothing is chosen or saved.
void FileSaveAsPanel(int32_t mode, int32_t index, bool forCut, const char16_t* proposedName);
