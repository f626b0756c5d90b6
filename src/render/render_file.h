// The render file "TEMP.fw" in the shared folder and the renders of a track into it: the lock that
// guards it and the tracks' temporary waves (document/render_file_lock.h), the export-selection
// setting, rendering a track, a time range or a note set through the chunked mixer, and handing the
// result to its destination.
// Relies on render/render_chunks.h, render/output_format.h, document/wave/wave_writer.h,
// document/notes/note_edit_range.h, document/wave/wave_header_guard.h and the file layer. RenderFileMutex is taken
// without time-out by every reader and writer of those files; the rest is main-thread state.
#pragma once

#include <cstdint>

#include "document/render_file_lock.h"
#include "document/wave/wave_format.h"
#include "platform/mutex.h"
#include "render/output_format.h"

struct NoteSet;

// The format of the last render: the output format itself (a render sets it), by the name the
// exporters know it by.
inline WaveFormat& RenderOutputFormat = OutputFormat;

// When set, an export of the current track without a range record covers the current edit range
// (NoteEditRange) and sounds only the selected notes. Off when the process starts; the save panel has
// no control that sets it.
extern bool ExportSelectionSetting;

// The most bytes of samples a render may hold: the 32-bit size fields of the file must hold them and the
// header around them.
constexpr uint64_t kMaxRenderDataBytes = 4294967238ull;

// True when frames frames of channels x bits fit a wave file: (bits / 8) x channels x frames below
// kMaxRenderDataBytes.
bool RenderSizeFits(uint64_t frames, uint32_t channels, uint32_t bits);

// Renders the track (-1 = current) into the wave file dest, or into "TEMP.fw" when dest is null, in
// rate, channels (1 or 2; more are refused, since the file would not hold what was asked) and bits (8, 16, 24 or 32 float; 0 values take 48000,
// 2, 16). range: its time extent (start raised to 0) is rendered and its notes, when it holds any, are
// the only ones sounding; null renders the whole track, or, with ExportSelectionSetting on (current
// track only), the edit range when it ends at or after 0 and lasts at least half an analysis frame, with
// the selection's notes. A file already at dest is replaced only by a finished render. A render into a
// path of the current track (-1) becomes the last exported path. 1 on success, 0 on failure.
// Main thread.
int32_t FepRenderToWaveFile(const char16_t* dest, uint32_t rate, uint16_t channels, uint16_t bits, int32_t track,
                            const NoteSet* range);

// Renders [t0, t1) seconds of the track (the source's track when source is given, else track, -1 =
// current; the whole track when t1 < 0) into a new "TEMP.fw" in the given format and, with a dest,
// moves it there (or copies it, removing the render file only after a complete copy). A dest that is
// the render file itself leaves it in place. flags: 0. singleTrack: mix only the track.
// Refuses, with a message and nothing written, a width other than 8, 16, 24 and 32 and a render too
// large for a wave file. 1 on success, 0 on failure; a failed or cancelled render leaves no render file
// and dest as it was. Main thread.
int32_t DLRenderTrackToWav(const NoteSet* source, const char16_t* dest, uint32_t flags, bool singleTrack,
                           uint32_t rate, uint32_t channels, uint32_t bits, int32_t track, double t0, double t1);

// Makes the render file empty: "TEMP.fw" in the shared folder, or path when given, replaced by a wave
// header of OutputFormat with channels channels (0 = the format's; held to 1 or 2) and no samples, under
// RenderFileMutex. 0, or 1 when the format is refused or the file cannot be written (nothing is left of
// it then). Main thread.
int32_t DLCreateRenderFile(uint32_t channels, const char16_t* path);

// The last path a render of the current track was exported to; empty before the first.
const char16_t* LastExportedPath();
