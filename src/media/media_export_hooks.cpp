// The export services' hook table (see media_export_hooks.h): one installed set, each call falling
// back to its default while its member is null. Main thread.
#include "media/media_export_hooks.h"

namespace {

MediaExportHooks installed{};

}  // namespace

MediaExportHooks SetMediaExportHooks(MediaExportHooks hooks) {
    const MediaExportHooks previous = installed;
    installed = hooks;
    return previous;
}

int32_t MediaExportRenderToWave(const char16_t* dest, uint32_t rate, uint16_t channels, uint16_t bits, int32_t track,
                                const NoteSet* range) {
    return installed.renderToWave != nullptr ? installed.renderToWave(dest, rate, channels, bits, track, range) : 0;
}

void MediaExportSaveStems(const char16_t* const mediaPaths[5], const char16_t* const names[4],
                          const char16_t* const colours[4], const char16_t* output) {
    if (installed.saveStems != nullptr) installed.saveStems(mediaPaths, names, colours, output);
}

void MediaExportBeginProgress(const char16_t* text) {
    if (installed.beginProgress != nullptr) installed.beginProgress(text);
}

void MediaExportEndProgress() {
    if (installed.endProgress != nullptr) installed.endProgress();
}

bool MediaExportAnyLayerSolo(int32_t track) {
    return installed.anyLayerSolo != nullptr && installed.anyLayerSolo(track);
}

const char16_t* MediaExportStemName(uint32_t stemClass) {
    const char16_t* name = installed.stemName != nullptr ? installed.stemName(stemClass) : nullptr;
    return name != nullptr ? name : u"";
}

RGBColor MediaExportStemColour(uint32_t stemClass) {
    return installed.stemColour != nullptr ? installed.stemColour(stemClass) : RGBColor{};
}

bool MediaExportHandOverEntry(int32_t fep, HandOverEntry* entry) {
    return installed.handOverEntry != nullptr && installed.handOverEntry(fep, entry);
}

void MediaExportApplyTimeEffects(DLNote* note, int32_t track) {
    if (installed.applyTimeEffects != nullptr) installed.applyTimeEffects(note, track);
}

int32_t MediaExportRenderNoteCopy(DLNote* note, int32_t track, DLNoteData** copy) {
    return installed.renderNoteCopy != nullptr ? installed.renderNoteCopy(note, track, copy) : 0;
}

const char16_t* MediaExportCurrentFepName() {
    return installed.currentFepName != nullptr ? installed.currentFepName() : nullptr;
}

void MediaExportStopPlayback() {
    if (installed.stopPlayback != nullptr) installed.stopPlayback();
}

bool MediaExportAskYesNo(const char16_t* text) { return installed.askYesNo != nullptr && installed.askYesNo(text); }

FILE* MediaExportOpenLockedFile(const char16_t* path, uint32_t flags) {
    return installed.openLockedFile != nullptr ? installed.openLockedFile(path, flags) : nullptr;
}

void MediaExportCloseLockedFile(FILE* file) {
    if (installed.closeLockedFile != nullptr) installed.closeLockedFile(file);
}
