// Ogg Vorbis export: encodes a render file with libvorbis (VBR quality 0.8, no comments) into an Ogg
// stream whose serial number comes from the standard pseudo-random generator seeded with the time in
// seconds (two exports in the same second share it). The stream is encoded under a temporary name
// (beside the output, or "__togg_out__.ogg" in the system temporary folder for an output path with
// characters outside Latin-1) and moved over the output only when complete, so a failed export leaves
// an existing output as it was. Relies on libvorbis, libogg, media/render_file_input.h,
// media/codec_temp_files.h, media/export_render.h, document/progress_overlay.h and the message boxes. Main
// thread; the render file is read under the render-file lock. Reseeds the process's rand().
#pragma once

#include <cstdint>

#include "media/render_file_input.h"

struct NoteSet;

// Encodes the frames of the render file into an Ogg Vorbis file at outputPath, 1024 frames at a time.
// frameCount scales the progress. progressText is shown on the progress overlay. 0 on success; -1
// after "ER_DLODLSaveError"; or, after the same message, the failure code of vorbis_encode_init_vbr
// when the encoder refuses the channels and rate.
int32_t OggEncodeRenderFile(const RenderFileInput& input, uint64_t frameCount, const char16_t* outputPath,
                            const char16_t* progressText);

// Exports a track as Ogg Vorbis: checks the track, renders it (or its range) into "TEMP.fw" at
// sampleRate, channels and bitsPerSample and encodes that file to outputPath while holding the
// render-file lock, with the export's progress text on the overlay. track: an index, -1 = the current
// track; range: a time-range record or null. 0 done; -1 failed: silently for a track index that names
// no track, else after "ER_DLODLSaveError"; or, after that message, the failure code of
// vorbis_encode_init_vbr. A failed export leaves an existing output as it was. Main thread.
int32_t OggExport(const char16_t* outputPath, uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample,
                  int32_t track, const NoteSet* range);
