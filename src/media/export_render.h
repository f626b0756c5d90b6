// The steps the track exporters (MP3, FLAC, Ogg Vorbis) share: rendering the track into the render
// file "TEMP.fw" and opening it for the encoder under the render-file lock, the export's frame count,
// and the text of the progress overlay. Relies on render/render_file.h, media/render_file_input.h,
// document/wave/wave_header_guard.h, the track table and duration, document/notes/note_edit_range.h and the FepList
// lookups. RenderToTempFile returns holding RenderFileMutex; FinishRenderFileRead lets go of it.
// Main thread.
#pragma once

#include <cstdint>

#include "media/render_file_input.h"

struct NoteSet;

// Units of the progress text destination.
constexpr uint32_t kExportProgressTextUnits = 256;

// Renders the track (-1 = current) or its range into "TEMP.fw" in the shared folder in the given
// format (FepRenderToWaveFile), takes RenderFileMutex without time-out, makes the file's header plain
// when it was scrambled (*wasScrambled tells) and opens it for reading: *input receives the open
// stdio file, its data offset, frames and format. 0 with the lock held; -1 when the render or the
// file fails, with the lock released and nothing open. The caller ends with FinishRenderFileRead.
int32_t RenderToTempFile(RenderFileInput* input, bool* wasScrambled, uint32_t sampleRate, uint16_t channels,
                         uint16_t bitsPerSample, int32_t track, const NoteSet* range);

// Closes the render file, restores its header when it had been scrambled, and releases the
// RenderFileMutex hold that RenderToTempFile took.
void FinishRenderFileRead(RenderFileInput* input, bool wasScrambled);

// The frames an export of the track (-1 = current) covers at the render rate: with a range record
// (range end - range start) * rate + 0.5, truncated; otherwise the track's duration * rate + 0.5; and,
// with ExportSelectionSetting on for the current track and no range, the edit range's frames when it
// ends at or after 0 and lasts at least half an analysis frame, cut to the track's. 0 for a bad track
// or an empty span.
uint64_t ExportFrameCount(int32_t track, const NoteSet* range, uint32_t sampleRate);

// The progress text of an export: "MGS_DLexportingf" formatted with the name of the Fep or FepCut
// that owns the track (-1 = current), or with "Fep" when none does. destination holds
// kExportProgressTextUnits units and is always terminated.
void ExportProgressText(char16_t* destination, int32_t track);

// The preamble of the exporters: the track index that track names (-1 = current), or -1 when it is
// not a track in use. Shows nothing.
int32_t ExportTrackIndex(int32_t track);

// An encode step over the open render file: writes frameCount frames of input to outputPath with the
// progress text. Returns 0 on success, else a negative code (it shows its own messages).
using RenderFileEncoder = int32_t (*)(const RenderFileInput& input, uint64_t frameCount, const char16_t* outputPath,
                                      const char16_t* progressText);

// The exporters' common road: checks the track (-1 silently for one not in use), renders it into
// "TEMP.fw" and runs encode over it while RenderFileMutex is held, then releases the file and the
// lock. The frame count is taken at the rate of the render file as written, so a sample rate of 0 (the
// renderer's own format) exports the whole track. A failed render, or rendered frames that the frame
// count would drop entirely, show "ER_DLODLSaveError" and return -1. Otherwise the encoder's result.
int32_t ExportThroughRenderFile(RenderFileEncoder encode, const char16_t* outputPath, uint32_t sampleRate,
                                uint16_t channels, uint16_t bitsPerSample, int32_t track, const NoteSet* range);
