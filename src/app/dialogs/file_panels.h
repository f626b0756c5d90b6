// The open and save panels of the application shell. Only one panel is up at a time (ModalPanelOpen,
// gui/toolkit/main_window_state.h).
// Each panel runs its picker (tk_getOpenFile, tk_getSaveFile) from a main-queue item, so its entry
// point returns at once. The open panel's files go to the open-file queue (storage/open_file_queue.h)
// and are opened at once; the save panel saves a Fep (storage/save_commands.h), exports the current
// track (media/, render/) or writes a FepScript's package (scripting/host/fep_script_package.h). The
// pickers are the ones the composition root installs: Tk's in the Tk root's interpreter
// (scripting/host/tk_dialogs.h), or a test's stand-in. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Modes of FileOpenPanel: documents and media (several files), or a FepList (one file).
constexpr int32_t kOpenPanelDocument = 0;
constexpr int32_t kOpenPanelFepList = 1;


// The extensions the open panel of mode allows, in order: mode 0 "fep", "aif", "aiff", "mp3", "wav",
// "flac", "ogg", "oga", "mid", "m4a", "aac", "mp4", "m4v", "mov", "qt", "avi"; mode 1 "feplist".
std::vector<std::string> OpenPanelFileTypes(int32_t mode);

// Shows the open panel in the mode, starting in folder (null or empty: the "Open Directory" setting),
// unless a panel is up already. The script windows are hidden and ModalPanelOpen raised until the
// panel ends. Chosen files empty the open-file queue and are queued in order (at most 400) and opened
// at once; outside the FepList mode the first file's folder becomes the "Open Directory", and the press
// of the main view that led to the panel is forgotten (ResetMouseTracking). A cancel changes nothing.
void FileOpenPanel(int32_t mode, const char16_t* folder);

// Shows the open picker for the mode's types starting in folder, several files allowed unless the mode
// is 1; answers the chosen paths (UTF-8) and false when the user cancels.
using OpenPanelPickerHook = bool (*)(int32_t mode, const std::string& folder, std::vector<std::string>* files);

// Installs the picker and returns the one it replaces; the panel stops the program when none is
// installed. Start-up or a test.
OpenPanelPickerHook SetOpenPanelPickerHook(OpenPanelPickerHook hook);

// The open picker of Tk (tk_getOpenFile), which the composition root installs: false without a Tk root
// or on a cancel.
bool TkPickFiles(int32_t mode, const std::string& folder, std::vector<std::string>* files);

// What a save panel offers: the mode's extensions in pop-up order with their pop-up entries
// ("<title> (*.<extension>)"), its start folder and the proposed file name.
struct SavePanelRequest {
    int32_t mode;
    std::string folder;                  // UTF-8; empty: the picker's own choice
    std::string name;                    // file name only
    std::vector<std::string> types;      // extensions without the dot
    std::vector<std::string> entries;    // pop-up entries, one per type
};

// The extensions of a save mode in pop-up order: modes 6 and 7 "fep", "mp3", "flac", "ogg", "wav",
// "mid"; mode 9 (export) "wav", "mp3", "flac", "ogg", "mid"; mode 10 (Save As) "fep"; mode 13 (a FepScript
// export) "fepscript"; others none.
std::vector<std::string> SavePanelFileTypes(int32_t mode);

// Shows the save panel in mode (9 export, 10 Save As) for FepList entry index (-1 the current Fep;
// forCut: its current FepCut), unless a panel is up already. The proposed name is proposedName's file
// name with the extension of the mode's first type; the panel starts in the "DL Save Directory" setting
// (modes 6, 7 and 9), proposedName's folder (mode 10) or the "Save Directory" setting. On a confirm the
// folder is remembered ("DL Save Directory" for modes 6, 7, 9 and 10, else "Save Directory") and the
// file written by its extension, ignoring case: "fep" saves the Fep (SaveFepAs; mode 10 a copy,
// SaveFepCopy), "wav", "mp3", "flac" and "ogg" export the current track and "mid" writes it as a MIDI
// file (FepExportMidiFile); modes 6, 7 and 9 remember the
// chosen type's index ("DL Save Filter"). The script windows are hidden and ModalPanelOpen raised until
// the panel ends; a cancel writes nothing.
void FileSaveAsPanel(int32_t mode, int32_t index, bool forCut, const char16_t* proposedName);

// Shows the save panel of a FepScript export (mode 13) for the installed script with that id, unless a
// panel is up already: it proposes FepScriptExportFileName's file name with the extension "fepscript"
// and starts in the "QD FepScript Save Directory" setting. On a confirm the folder is remembered there
// and the script's package written (ExportFepScriptPackage); a cancel writes nothing.
void FepScriptSaveAsPanel(int32_t id);

// Shows the save picker for the request; answers the chosen path (UTF-8) and the index of the chosen
// type, and false when the user cancels.
using SavePanelPickerHook = bool (*)(const SavePanelRequest& request, std::string* path, int32_t* typeIndex);

// Installs the picker and returns the one it replaces; the panel stops the program when none is
// installed. Start-up or a test.
SavePanelPickerHook SetSavePanelPickerHook(SavePanelPickerHook hook);

// The save picker of Tk (tk_getSaveFile), which the composition root installs: false without a Tk root
// or on a cancel.
bool TkPickSavePath(const SavePanelRequest& request, std::string* path, int32_t* typeIndex);

// The export format the save panel last remembered, as the Fep file commands read it: 2 MP3, 3 FLAC,
// 4 Ogg, 0 WAV otherwise.
int32_t SavePanelExportFormat();
