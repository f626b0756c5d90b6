// The services of higher subsystems that the FepCut operations and the naming of Feps and FepCuts call: the
// documents lock, entry removal, saving, document loading and the FepList file; the
// transport's playing track, the tag menu's texts, the text prompt and, for an unload, the lock choice and the
// undo files. The document declares them here and calls them through FepCutService*; the shell installs the
// real services at start-up (SetFepCutHooks); a call while none is installed stops the program. What the
// operations only tell (a Fep added, a palette changed, a FepCut's row to fly in) they announce as change
// records (document/document_changes.h). Main thread.
#pragma once

#include <cstdint>

// The installed services; the program's composition root installs every one.
struct FepCutHooks {
    // Take and release the documents mutex and then FepListMutex.
    void (*lockDocumentsAndFepList)();
    void (*unlockDocumentsAndFepList)();
    // Removes the entry from the FepList (its documents through FepUnload without deleting files, or with
    // deleteFiles its project file and copies too).
    void (*removeFep)(int32_t fep, bool deleteFiles);
    // Saves the FepList file.
    void (*saveFepList)();
    // The track a preview plays; -1 none.
    int32_t (*playingTrack)();
    // Loads the entry's document.
    bool (*loadEntryDocument)(int32_t fep);
    // The text of item k (0..31) of the FepCut tag menu; null for none.
    const char16_t* (*tagText)(uint32_t k);
    // Asks for a line of text under the message: text holds the default on entry and the answer (cut to
    // capacity - 1 units) after OK. False on Cancel.
    bool (*promptForText)(const char16_t* message, char16_t* text, uint32_t capacity);
    // Asks whether to save a changed Fep before it is unloaded: 1 Yes, 0 No, -1 Cancel (offered only
    // with allowCancel).
    int32_t (*askSaveBeforeUnload)(const char16_t* title, const char16_t* text, bool allowCancel);
    // Writes the entry's document (its track and loaded FepCuts) to path; 1 when written, 0 when the
    // save failed.
    int32_t (*saveProject)(const char16_t* path, int32_t fep, int32_t track);
    // The Fep id the note clipboard was filled from; 0 none.
    uint32_t (*clipboardSourceFepId)();
    // Writes the FepList file to path (it becomes the list's path).
    void (*saveFepListAs)(const char16_t* path);
    // Whether an unload of a Fep that is not current takes the documents lock too: a FepScript call
    // runs or no native command is open, and the lock order allows it.
    bool (*unloadTakesDocuments)();
    // Ends and closes the open undo note files of the Fep or FepCut with the id.
    void (*closeUndoFiles)(uint32_t fepId);
};

// Installs the services (every member set) and returns the ones they replace.
// Start-up, main thread.
FepCutHooks SetFepCutHooks(FepCutHooks hooks);

// Calls of the installed services, each stopping the program when none is installed.
void FepCutServiceLockDocuments();
void FepCutServiceUnlockDocuments();
void FepCutServiceRemoveFep(int32_t fep, bool deleteFiles);
void FepCutServiceSaveFepList();
int32_t FepCutServicePlayingTrack();
bool FepCutServiceLoadEntryDocument(int32_t fep);
const char16_t* FepCutServiceTagText(uint32_t k);
bool FepCutServicePromptForText(const char16_t* message, char16_t* text, uint32_t capacity);
int32_t FepCutServiceAskSaveBeforeUnload(const char16_t* title, const char16_t* text, bool allowCancel);
int32_t FepCutServiceSaveProject(const char16_t* path, int32_t fep, int32_t track);
uint32_t FepCutServiceClipboardSourceFepId();
void FepCutServiceSaveFepListAs(const char16_t* path);
bool FepCutServiceUnloadTakesDocuments();
void FepCutServiceCloseUndoFiles(uint32_t fepId);
