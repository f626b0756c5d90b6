// The numbered menu commands: one dispatcher per menu (File, Edit and Audio, View and Panels, Help)
// and the transport's, shared by the main menu, the drawn interface's menu bar and toolbar and the
// editor's keys. Editing ids become the editor's key codes, so a menu item and its key behave alike.
// The dispatchers reach the other subsystems through one table of calls (MenuCommandCalls) that tests
// may replace. Main thread, inside a command bracket opened by the caller; the Panels commands take
// the side-panel mutex.
#pragma once

#include <cstdint>

// File commands 400-408.
void FileMenuCommand(uint32_t id);
// Edit and Audio commands 250-265 and 500-521 (and the two Transfer Harmonics ids 650, 651).
void EditMenuCommand(uint32_t id);
// View commands 300-314 and Panels commands 350-364.
void ViewMenuCommand(int32_t id);
// Help commands 152-205.
void HelpMenuCommand(uint32_t id);
// Transport commands 255-262: 1 when the id is one of them, else 0 (the caller may handle it).
int32_t TransportCommand(int32_t id);

// Runs again the item last chosen from an in-window effect menu, when it still can be chosen.
void RepeatLastEffect();
// Opens the user manual ("Korvo Manual_J.pdf" for a Japanese interface) with the system.
void OpenManualPdf();
// The editor key code of an Edit or Audio command id; 0 for ids that are no key (or do nothing).
int32_t EditCommandKeyCode(uint32_t id);

// What the dispatchers call in other subsystems; each member is one call of the command tables.
struct MenuCommandCalls {
    int32_t (*fepCreate)(const char16_t* path, int32_t activate, int32_t quiet, int32_t saveNow);
    void (*openFileCommand)();
    bool (*runFepScriptByName)(const char16_t* name, bool deferred, int32_t requiringId, bool toggle);
    void (*exportFepCommand)(int32_t fep, int32_t mode);
    bool (*fepperCancelAll)();
    void (*saveCurrentFepCommand)();
    void (*saveAsCommand)();
    void (*fepUpdateSourceFile)(int32_t fep);
    int32_t (*fepUnload)(int32_t fep, int32_t noQuestion, int32_t allowCancel);
    void (*editorOnKey)(uint32_t code, uint32_t offeredToScripts);
    void (*undoAllEdits)();
    void (*revertSelectionToUnedited)();
    void (*assignSelectionToLastLayer)();
    void (*runMenuItem)(int32_t menu, int32_t item);  // ExecuteMenuBarItem of a logical menu index
    void (*harmonicEditorRefresh)();
    void (*fepSwitchToPrevious)();
    void (*showNamedFepScriptWindows)(const char* name, bool show);
    void (*togglePanelShown)(uint32_t panelId);
    void (*showMessageByKey)(const char* key);
    void (*openFepScriptObjectTreePdf)();
    void (*playbackToStart)();
    bool (*inputLayerRecordingActive)();
    void (*stopInputLayers)(int32_t movePointer, int32_t stopCapture, int32_t stopPlayback);
    bool (*isPlaying)();
    void (*stopPlayback)(bool movePointer, bool graceful);
    void (*togglePlayback)();
    void (*playbackToNextBar)();
    int32_t (*recordInputLayers)();
    void (*openChangeTempoScript)();
    void (*showTimeSignatureSheet)();
};

// The calls of the running program.
const MenuCommandCalls& DefaultMenuCommandCalls();
// Installs the calls the dispatchers use (null: the defaults) and returns the ones replaced. The table
// must outlive its use; tests install a fake for one test and restore the previous one.
const MenuCommandCalls* SetMenuCommandCalls(const MenuCommandCalls* calls);
