// The services the stem, video, source-update and vocal-project exports (app/exports/) call: the
// renderer's wave render, the scripting side's stem container, the notes' time effects and rendered
// copies. Declared here and called through MediaExport*; the shell installs the real services at
// start-up (SetMediaExportHooks); a call while none is installed stops the program. Main thread.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;
struct NoteSet;

// The installed services; the program's composition root installs every one.
struct MediaExportHooks {
    // Renders the track (-1 = current) or range into the wave file dest in the format (FepRenderToWaveFile);
    // 1 on success, 0 on failure.
    int32_t (*renderToWave)(const char16_t* dest, uint32_t rate, uint16_t channels, uint16_t bits, int32_t track,
                            const NoteSet* range);
    // Builds the stem container (the full mix's and the four stems' media files, names, colour texts) at
    // output through the scripting side.
    void (*saveStems)(const char16_t* const mediaPaths[5], const char16_t* const names[4],
                      const char16_t* const colours[4], const char16_t* output);
    // Re-times the note of the track from its time effects (DLNoteApplyTimeEffects).
    void (*applyTimeEffects)(DLNote* note, int32_t track);
    // Renders the whole note into a copy of its body with its effects, not re-pitched (FepRenderNote in
    // preview mode); *copy is made when null. 1 on success.
    int32_t (*renderNoteCopy)(DLNote* note, int32_t track, DLNoteData** copy);
};

// Installs the services and returns the ones they replace. Start-up, main thread.
MediaExportHooks SetMediaExportHooks(MediaExportHooks hooks);

// The calls through the installed services.
int32_t MediaExportRenderToWave(const char16_t* dest, uint32_t rate, uint16_t channels, uint16_t bits, int32_t track,
                                const NoteSet* range);
void MediaExportSaveStems(const char16_t* const mediaPaths[5], const char16_t* const names[4],
                          const char16_t* const colours[4], const char16_t* output);
void MediaExportApplyTimeEffects(DLNote* note, int32_t track);
int32_t MediaExportRenderNoteCopy(DLNote* note, int32_t track, DLNoteData** copy);
