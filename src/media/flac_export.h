// FLAC export: encodes a render file with libFLAC (verify on, compression level 5) in blocks of 1024
// frames. 8-, 16- and 24-bit renders keep their width; 32-bit float renders are written as 24-bit
// integers, FLAC having no float samples. The stream is encoded under a temporary name (beside the
// output, or "__tflac_out__.flac" in the system temporary folder for an output path with characters
// outside Latin-1) and moved over the output only when it is complete, so a failed export leaves an
// existing output as it was. Relies on libFLAC, media/render_file_input.h, media/codec_temp_files.h,
// document/progress_overlay.h, media/export_render.h and the message boxes. Main thread; the render file
// is read under the render-file lock.
#pragma once

#include <cstdint>

#include "media/render_file_input.h"

struct NoteSet;

// Encodes the first frameCount frames of the render file (at most the frames it holds) into a FLAC
// file at outputPath; a render of no frames gives a valid empty stream. progressText is shown on the
// progress overlay. 0 on success; -1 after "ER_DLODLSaveError", or after "ERROR: initializing
// encoder: %s\n" with the status name when libFLAC refuses to start.
int32_t FlacEncodeRenderFile(const RenderFileInput& input, uint64_t frameCount, const char16_t* outputPath,
                             const char16_t* progressText);

// Exports a track as FLAC: checks the track, renders it (or its range) into "TEMP.fw" at sampleRate,
// channels and bitsPerSample and encodes that file to outputPath while holding the render-file lock,
// with the export's progress text on the overlay. track: an index, -1 = the current track; range: a
// time-range record or null (ExportFrameCount). 0 done; -1 failed: silently for a track index that
// names no track, else after "ER_DLODLSaveError" or the encoder's status message. A failed export
// leaves an existing output as it was. Main thread.
int32_t FlacExport(const char16_t* outputPath, uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample,
                   int32_t track, const NoteSet* range);
