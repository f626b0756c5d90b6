// The FepCut operations' services (see fep_cut_hooks.h): each call goes to the installed service; a call
// without one stops the program. Main thread.
#include "document/feps/fep_cut_hooks.h"
#include "platform/required_hook.h"

namespace {

// Gives the FepCut code one table of functions through which it reaches locking, saving, loading,
// prompting and playback. Each wrapper fetches its member through RequiredHook, passes its
// arguments on unchanged and returns the service's answer as it is. All wrappers share this table,
// which is empty until SetFepCutHooks fills it.
FepCutHooks installed = {};

}  // namespace

// Replaces every member at once; a null member in hooks does not keep the earlier service.
FepCutHooks SetFepCutHooks(FepCutHooks hooks) {
    const FepCutHooks previous = installed;
    installed = hooks;
    return previous;
}

// Each path that leaves after this call must reach FepCutServiceUnlockDocuments, as the early
// returns of FepCutDelete do.
void FepCutServiceLockDocuments() {
    RequiredHook(installed.lockDocumentsAndFepList, "FepCutHooks.lockDocumentsAndFepList")();
}

void FepCutServiceUnlockDocuments() {
    RequiredHook(installed.unlockDocumentsAndFepList, "FepCutHooks.unlockDocumentsAndFepList")();
}

void FepCutServiceRemoveFep(int32_t fep, bool deleteFiles) {
    RequiredHook(installed.removeFep, "FepCutHooks.removeFep")(fep, deleteFiles);
}

void FepCutServiceSaveFepList() {
    RequiredHook(installed.saveFepList, "FepCutHooks.saveFepList")();
}

int32_t FepCutServicePlayingTrack() {
    return RequiredHook(installed.playingTrack, "FepCutHooks.playingTrack")();
}

bool FepCutServiceLoadEntryDocument(int32_t fep) {
    return RequiredHook(installed.loadEntryDocument, "FepCutHooks.loadEntryDocument")(fep);
}

// Callers must expect null; FepCutTaggedName treats it as an empty text.
const char16_t* FepCutServiceTagText(uint32_t k) {
    return RequiredHook(installed.tagText, "FepCutHooks.tagText")(k);
}

// text is both input and output: FepCutRenameInteractive passes a refused answer back in, so the
// next prompt starts from what was typed.
bool FepCutServicePromptForText(const char16_t* message, char16_t* text, uint32_t capacity) {
    return RequiredHook(installed.promptForText, "FepCutHooks.promptForText")(message, text, capacity);
}

int32_t FepCutServiceAskSaveBeforeUnload(const char16_t* title, const char16_t* text, bool allowCancel) {
    return RequiredHook(installed.askSaveBeforeUnload, "FepCutHooks.askSaveBeforeUnload")(title, text, allowCancel);
}

int32_t FepCutServiceSaveProject(const char16_t* path, int32_t fep, int32_t track) {
    return RequiredHook(installed.saveProject, "FepCutHooks.saveProject")(path, fep, track);
}

uint32_t FepCutServiceClipboardSourceFepId() {
    return RequiredHook(installed.clipboardSourceFepId, "FepCutHooks.clipboardSourceFepId")();
}

void FepCutServiceSaveFepListAs(const char16_t* path) {
    RequiredHook(installed.saveFepListAs, "FepCutHooks.saveFepListAs")(path);
}

bool FepCutServiceUnloadTakesDocuments() {
    return RequiredHook(installed.unloadTakesDocuments, "FepCutHooks.unloadTakesDocuments")();
}

void FepCutServiceCloseUndoFiles(uint32_t fepId) {
    RequiredHook(installed.closeUndoFiles, "FepCutHooks.closeUndoFiles")(fepId);
}

