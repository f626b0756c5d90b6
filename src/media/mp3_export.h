// MP3 export: encodes a render file with the run-time loaded LAME library at 320 kbit/s, quality 2,
// with an output rate of 44100 Hz for renders at or below 44100 Hz and the render's rate above. The
// encoded stream is written to "<output>.tmp" and moved over the output only when it is complete, so
// a failed export leaves an existing output as it was. Relies on media/lame_library.h,
// media/render_file_input.h, the file layer, gui/progress_overlay.h and the message boxes.
// Main thread; the caller holds the render-file lock while the render file is read.
#pragma once

#include <cstdint>

#include "media/render_file_input.h"

// Encodes the frames of the render file (from its data offset to its end) into an MP3 file at
// outputPath. frameCount is the export's frame count (LAME's length hint and the progress scale); a
// count below 1 fails. progressText is shown on the progress overlay while encoding. 0 on success;
// -1 after "ER_DLODLSaveError" when the library, the output, LAME's set-up or the encoding fails.
int32_t Mp3EncodeRenderFile(const RenderFileInput& input, uint64_t frameCount, const char16_t* outputPath,
                            const char16_t* progressText);
