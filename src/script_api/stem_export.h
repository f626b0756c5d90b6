// Stem export: a Fep turned into one stem file, a container of a full mix and four stems (drums,
// bass, other, vocals) as AAC tracks with names and colours. This file makes the five AAC files in
// the stem folder ("FepWaves/__stemfiles__" in the shared folder), their names and colour texts, and
// hands them to the scripting side, which builds the container (media/media_export_hooks.h). Two
// producers: the layers of a track rendered pass by pass, and four stem wave files of a separation
// with their summed mix. Relies on media/aac_file_writer.h, media/wave_samples.h, media/export_render.h,
// the progress overlay (document/progress_overlay.h), the layers' solo state and stem defaults (recognition/)
// and the layer records of the track table. Main thread (the layer flags change without a lock).
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"

struct NoteSet;

// Units of each stem path StemExportFromSeparation reads.
constexpr uint32_t kStemPathUnits = 1024;
// Units of a colour text "#rrggbb" with its terminator.
constexpr uint32_t kStemColourTextUnits = 8;

// Bits of DLLayer::flags that keep a layer's mute and solo while its stems are rendered.
constexpr uint32_t kLayerSavedMute = 0x20;
constexpr uint32_t kLayerSavedSolo = 0x40;

// The colour text "#%02x%02x%02x" of the colour, each 8-bit component the 16-bit one / 257.
void StemColourText(char16_t* destination, RGBColor colour);

// Converts the first audio track of the wave file source into an AAC file (.m4a) at destination, at
// rate and channels. 0 when written; -1 when channels is above 2 (nothing is done) or no file was
// written (a source without sound included).
int32_t StemConvertToM4a(const char16_t* source, const char16_t* destination, uint32_t rate, uint16_t channels);

// Renders the track's (-1 = current) four stems, in the order drums, bass, other, vocals, and its full
// mix, each into a wave file in the given format and on into an AAC file, and hands them over with
// the track's stem names and colours to build the stem file at output (deleted first). Each pass
// sounds the layers of its stem class that sound in the track (only the solo ones when any layer is
// solo), the full mix all of them; the layers' mute and solo are put back afterwards on every path.
// 0 when the five files were made, handed over and the stem file exists; -1 silently for a track not
// in use, else after "ER_DLODLSaveError" (a failed render or conversion ends the passes, leaving the
// AAC files made so far in the stem folder), or when no stem file came of the hand-over.
int32_t StemExportRender(const char16_t* output, uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample,
                         int32_t track, const NoteSet* range);

// Packs the four stem wave files of a separation (stemPaths: four paths of kStemPathUnits units each,
// classed by their file titles "vocals", "drums", "bass", "other"; any other title counts as vocals)
// with their fixed names and colours, and a full mix summed from those of the first one's length
// (clamped 16-bit sums, kept as "__fullmix__.wav" in the stem folder), into the stem file at output
// (deleted first). AAC at 44100 Hz, 2 channels. 0 after the hand-over when the stem file exists; -1
// after "ER_DLODLSaveError" when a conversion failed, or when no stem file came of the hand-over.
// The caller deletes the stem wave files.
int32_t StemExportFromSeparation(const char16_t* output, const char16_t* stemPaths);
