// Turning the audio files that wait in the open-file queue into Feps: files already being fepped are
// dropped, files fepped before are offered as their existing Feps, stems are asked about, the Fep
// options are shown, sources other than WAVE are decoded into "FepWaves", and each file becomes a
// FepList entry with a job for the Fepper processes (or, for a multi-instrument choice, an entry that
// waits for its pre-separation). The open-file queue, the FepList, the decoders, the questions, the
// options dialog and the scripting side's handlers belong to other subsystems, called directly.
// Main thread.
#pragma once

#include <cstdint>

// Feps the audio files waiting in the open-file queue (files of other kinds stay in it). False when it
// stopped because the options were cancelled or the queue file could not be used; the open-file queue
// is then empty.
bool FepperProcessPendingFiles();

// Shows the Fep options: the FepLink choice when fromHost or singleOnly, else the normal one; with
// singleOnly only the single instrument. True when the user confirmed and, for a multi-instrument
// choice, the disk-space check passed. False at once while the dialog is already open.
bool FepperShowOptions(bool fromHost, int32_t ignored, bool singleOnly);

// Decodes a source other than WAVE into "<file name>.wav" in "FepWaves" (wavePath, 1024 units);
// videoPath (1024 units) receives a decoded movie's muted copy, else empty. The number of WAVE files
// written (1, or the number of audio tracks of a media file); 0 or less on failure, and 0 when the
// WAVE file already exists or the extension is not one that decodes.
int32_t FepperDecodeSourceToWave(const char16_t* source, const char16_t* extension, char16_t* wavePath,
                                 char16_t* videoPath);

// True when the extension (compared ignoring case) is one the Fepper takes from the open-file queue.
bool FepperIsFeppableExtension(const char16_t* extension);
