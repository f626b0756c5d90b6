// MP3 export: encodes a render file with the run-time loaded LAME library at 320 kbit/s, quality 2,
// with an output rate of 44100 Hz for renders at or below 44100 Hz and the render's rate above. The
// encoded stream is written to "<output>.tmp" and moved over the output only when it is complete, so
// a failed export leaves an existing output as it was. Relies on media/lame_library.h,
// media/render_file_input.h, the file layer, document/progress_overlay.h and the message boxes.
// Main thread; the render file is read under the render-file lock (media/export_render.h).
#pragma once

#include <cstdint>

#include "media/render_file_input.h"

struct NoteSet;

// Encodes the frames of the render file (from its data offset to its end) into an MP3 file at
// outputPath. frameCount is the export's frame count (LAME's length hint and the progress scale); a
// count below 1 fails. progressText is shown on the progress overlay while encoding. 0 on success;
// -1 after "ER_DLODLSaveError" when the library, the output, LAME's set-up or the encoding fails.
int32_t Mp3EncodeRenderFile(const RenderFileInput& input, uint64_t frameCount, const char16_t* outputPath,
                            const char16_t* progressText);

// Exports a track as MP3: binds LAME, checks the track, renders it (or its range) into "TEMP.fw"
// at sampleRate, channels and bitsPerSample and encodes that file to outputPath while holding the
// render-file lock, with the export's progress text on the overlay. track: an index, -1 = the current
// track; range: a time-range record or null (ExportFrameCount). 0 done; -1 failed: silently for a
// track index that names no track, else after "ER_DLODLSaveError" (no library, a failed render or
// encode, an output that cannot be created). A failed export leaves an existing output as it was.
// Main thread.
int32_t Mp3Export(const char16_t* outputPath, uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample,
                  int32_t track, const NoteSet* range);
