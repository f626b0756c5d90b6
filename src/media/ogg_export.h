// Ogg Vorbis export: encodes a render file with libvorbis (VBR quality 0.8, no comments) into an Ogg
// stream whose serial number comes from the standard pseudo-random generator seeded with the time in
// seconds (two exports in the same second share it). The stream is encoded under a temporary name
// (beside the output, or "__togg_out__.ogg" in the system temporary folder for an output path with
// characters outside Latin-1) and moved over the output only when complete, so a failed export leaves
// an existing output as it was. Relies on libvorbis, libogg, media/render_file_input.h,
// media/codec_temp_files.h, gui/progress_overlay.h and the message boxes. Main thread; the caller
// holds the render-file lock. Reseeds the process's rand().
#pragma once

#include <cstdint>

#include "media/render_file_input.h"

// Encodes the frames of the render file into an Ogg Vorbis file at outputPath, 1024 frames at a time.
// frameCount scales the progress. progressText is shown on the progress overlay. 0 on success; -1
// after "ER_DLODLSaveError"; or, after the same message, the failure code of vorbis_encode_init_vbr
// when the encoder refuses the channels and rate.
int32_t OggEncodeRenderFile(const RenderFileInput& input, uint64_t frameCount, const char16_t* outputPath,
                            const char16_t* progressText);
