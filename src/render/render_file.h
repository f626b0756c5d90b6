// The render file "TEMP.fw" in the shared folder: the lock that guards it and the tracks' temporary
// waves, the format of the last render, the export-selection setting, and rendering a track into a
// wave file. Relies on document/track_table.h, engine/analysis/analysis_track_queries.h,
// document/note_edit_range.h and media/wave_writer.h. RenderFileMutex is taken without time-out by
// every reader and writer of those files; the other globals are main-thread state.
#pragma once

#include <cstdint>

#include "platform/mutex.h"

struct NoteSet;

// Guards the render file and the tracks' temporary waves: the renderer and playback rewrite them, the
// exporters and the section export read them. Recursive; made on its first wait.
extern MutexHandle RenderFileMutex;

// The sample format of a render.
struct RenderFormat {
    uint32_t sampleRate;     // Hz
    uint16_t channels;       // 1 or 2
    uint16_t bitsPerSample;  // 8, 16, 24, or 32 (float samples)
};

// The format of the last render, which the exporters read after rendering; all zero before the first.
extern RenderFormat RenderOutputFormat;

// When set, an export of the current track without a range record covers the current edit range
// (NoteEditRange). Off when the process starts.
extern bool ExportSelectionSetting;

// Renders a track into a wave file at path, or, with a null path, into the render file "TEMP.fw" in
// the shared folder; an old file there is deleted first. sampleRate, channels (1 or 2) and
// bitsPerSample (8, 16, 24, or 32 for floats) give the file's format, which becomes
// RenderOutputFormat. track: an index, -1 = the current track. range: its time extent (start raised
// to 0) is rendered; null renders the whole track, or, with ExportSelectionSetting on and the current
// track, the edit range when it ends at or after 0 and lasts at least half an analysis frame.
// The file holds round(seconds * rate) frames. 1 on success; 0 for a bad track or format, or when the
// file cannot be written (none is left then). Takes RenderFileMutex while writing. Main thread.
// Interim: the mix is not built yet, so the render is silence of the right length and format, and a
// render into a path is not remembered as the last export.
int32_t FepRenderToWaveFile(const char16_t* path, uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample,
                            int32_t track, const NoteSet* range);
