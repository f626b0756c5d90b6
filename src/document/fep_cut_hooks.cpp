// The FepCut operations' services (see fep_cut_hooks.h): each call goes to the installed service, or
// does its default. Main thread.
#include "document/fep_cut_hooks.h"

namespace {

// Passes each request of the FepCut operations to one process-wide table of function pointers, or
// falls back to a default when its pointer is null. The table starts zeroed, so until
// SetFepCutHooks fills it, requests without a result do nothing and the others return fixed
// answers or their own argument. Each call reads the table afresh, so a replacement takes effect
// with the next call.
FepCutHooks installed = {};

}  // namespace

// Replaces the whole table: a pointer left null in hooks returns that service to its default, not
// to the one installed before. Passing the returned table back in restores the earlier services.
FepCutHooks SetFepCutHooks(FepCutHooks hooks) {
    const FepCutHooks previous = installed;
    installed = hooks;
    return previous;
}

// Lock and unlock look up their pointers separately, so the table must not be exchanged between
// them, or the unlock would go to another service than the lock.
void FepCutServiceLockFepList() {
    if (installed.lockFepList != nullptr) installed.lockFepList();
}

void FepCutServiceUnlockFepList() {
    if (installed.unlockFepList != nullptr) installed.unlockFepList();
}

void FepCutServiceLockDocuments() {
    if (installed.lockDocumentsAndFepList != nullptr) installed.lockDocumentsAndFepList();
}

void FepCutServiceUnlockDocuments() {
    if (installed.unlockDocumentsAndFepList != nullptr) installed.unlockDocumentsAndFepList();
}

// Here cut comes last, after changed, not directly after fep as in the neighbouring calls.
void FepCutServiceSetChanged(int32_t fep, bool changed, int32_t cut) {
    if (installed.setChanged != nullptr) installed.setChanged(fep, changed, cut);
}

void FepCutServiceInvalidateReferences(int32_t fep, int32_t cut, bool whole) {
    if (installed.invalidateReferences != nullptr) installed.invalidateReferences(fep, cut, whole);
}

void FepCutServiceRemoveFep(int32_t fep, bool deleteFiles) {
    if (installed.removeFep != nullptr) installed.removeFep(fep, deleteFiles);
}

void FepCutServiceSaveFepList() {
    if (installed.saveFepList != nullptr) installed.saveFepList();
}

void FepCutServiceRegisterScriptFep(int32_t fep, int32_t cut) {
    if (installed.registerScriptFep != nullptr) installed.registerScriptFep(fep, cut);
}

// The default is -1 because 0 is a valid track index.
int32_t FepCutServicePlayingTrack() {
    return installed.playingTrack != nullptr ? installed.playingTrack() : -1;
}

void FepCutServiceValidatePaletteSelection() {
    if (installed.validatePaletteSelection != nullptr) installed.validatePaletteSelection();
}

bool FepCutServiceLoadEntryDocument(int32_t fep) {
    return installed.loadEntryDocument != nullptr && installed.loadEntryDocument(fep);
}

// Null without a service, so the result needs a test before use.
const char16_t* FepCutServiceTagText(uint32_t k) {
    return installed.tagText != nullptr ? installed.tagText(k) : nullptr;
}

void FepCutServiceResetLayerRenderState(int32_t track) {
    if (installed.resetLayerRenderState != nullptr) installed.resetLayerRenderState(track);
}

// Without a service the answer is false and text stays as the caller passed it.
bool FepCutServicePromptForText(const char16_t* message, char16_t* text, uint32_t capacity) {
    return installed.promptForText != nullptr && installed.promptForText(message, text, capacity);
}

const char16_t* FepCutServiceDocumentPath(uint32_t fepId) {
    return installed.documentPath != nullptr ? installed.documentPath(fepId) : nullptr;
}

// The default hands back the caller's own pointer, with no test for uniqueness, and null for a
// null path.
const char16_t* FepCutServiceMakeUniqueFepFileName(const char16_t* path) {
    return installed.makeUniqueFepFileName != nullptr ? installed.makeUniqueFepFileName(path) : path;
}

// Without a service no question is shown and the answer is 0.
int32_t FepCutServiceAskSaveBeforeUnload(const char16_t* title, const char16_t* text, bool allowCancel) {
    return installed.askSaveBeforeUnload != nullptr ? installed.askSaveBeforeUnload(title, text, allowCancel) : 0;
}

int32_t FepCutServiceSaveProject(const char16_t* path, int32_t fep, int32_t track) {
    return installed.saveProject != nullptr ? installed.saveProject(path, fep, track) : 0;
}

// The default 0 matches no FepCut, whose ids are never 0.
uint32_t FepCutServiceClipboardSourceFepId() {
    return installed.clipboardSourceFepId != nullptr ? installed.clipboardSourceFepId() : 0;
}

bool FepCutServiceIsPaletteName(const char16_t* name) {
    return installed.isPaletteName != nullptr && installed.isPaletteName(name);
}

void FepCutServiceSaveFepListAs(const char16_t* path) {
    if (installed.saveFepListAs != nullptr) installed.saveFepListAs(path);
}

// Unlike FepCutServiceMakeUniqueFepFileName, the default turns a null path into an empty string;
// an installed service's result is passed on untested.
const char16_t* FepCutServiceMakeUniqueFepListFileName(const char16_t* path) {
    if (installed.makeUniqueFepListFileName != nullptr) return installed.makeUniqueFepListFileName(path);
    return path != nullptr ? path : u"";
}

void FepCutServiceSaveSessionStatus() {
    if (installed.saveSessionStatus != nullptr) installed.saveSessionStatus();
}

void FepCutServiceRefreshScriptFepLists() {
    if (installed.refreshScriptFepLists != nullptr) installed.refreshScriptFepLists();
}

void FepCutServiceKeepFepple(int32_t fep, int32_t cut) {
    if (installed.keepFepple != nullptr) installed.keepFepple(fep, cut);
}

void FepCutServiceStartFlyIn(uint32_t cutId) {
    if (installed.startFlyIn != nullptr) installed.startFlyIn(cutId);
}

bool FepCutServiceUnloadTakesDocuments() {
    return installed.unloadTakesDocuments != nullptr && installed.unloadTakesDocuments();
}

void FepCutServiceCloseUndoFiles(uint32_t fepId) {
    if (installed.closeUndoFiles != nullptr) installed.closeUndoFiles(fepId);
}

void FepCutServiceReleaseBackgroundTexture() {
    if (installed.releaseBackgroundTexture != nullptr) installed.releaseBackgroundTexture();
}
