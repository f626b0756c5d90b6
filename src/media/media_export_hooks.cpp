// The export services' hook table (see media_export_hooks.h): one installed set, a call without one
// stops the program. Main thread.
#include "media/media_export_hooks.h"

#include "platform/required_hook.h"

namespace {

// Starts with every pointer null. The wrappers below read it afresh on each call, so a newly
// installed set takes effect from the next call; no lock guards it.
MediaExportHooks installed{};

}  // namespace

MediaExportHooks SetMediaExportHooks(MediaExportHooks hooks) {
    const MediaExportHooks previous = installed;
    // Replaces the whole table, not member by member: a pointer left null in hooks is not kept
    // from the previous set.
    installed = hooks;
    return previous;
}

int32_t MediaExportRenderToWave(const char16_t* dest, uint32_t rate, uint16_t channels, uint16_t bits, int32_t track,
                                const NoteSet* range) {
    // The service's result passes through unchanged, so 1 means success here, unlike the 0 of the
    // track exporters.
    return RequiredHook(installed.renderToWave, "MediaExportHooks.renderToWave")(dest, rate, channels, bits, track, range);
}

void MediaExportSaveStems(const char16_t* const mediaPaths[5], const char16_t* const names[4],
                          const char16_t* const colours[4], const char16_t* output) {
    RequiredHook(installed.saveStems, "MediaExportHooks.saveStems")(mediaPaths, names, colours, output);
}

void MediaExportApplyTimeEffects(DLNote* note, int32_t track) {
    RequiredHook(installed.applyTimeEffects, "MediaExportHooks.applyTimeEffects")(note, track);
}

int32_t MediaExportRenderNoteCopy(DLNote* note, int32_t track, DLNoteData** copy) {
    // The caller's own pointer address is forwarded, so a body the service makes arrives in the
    // caller's variable.
    return RequiredHook(installed.renderNoteCopy, "MediaExportHooks.renderNoteCopy")(note, track, copy);
}
