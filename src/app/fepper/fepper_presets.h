// The Fep option presets of the roads that do not show the options dialog (rendered instrument samples,
// FepScripts, the vocal-synthesiser import, Traktor), and the free-disk-space check that guards a
// multi-instrument separation. Each preset points the separation choice in use at a variable of its
// own and clears the options' time range. Main thread.
#pragma once

#include <cstdint>

// Free space below which the disk-space check warns, in GB (free bytes shifted right by 30).
constexpr uint64_t kFepperFreeSpaceWarningGB = 15;

// The disk-space check: with freeBytes below 15 GB and *shownMark clear, on the main thread asks
// (OK/Cancel, titled by "MGS_QDerror") whether to go on, sets *shownMark and returns whether the answer
// was OK. Otherwise, and off the main thread, returns true without asking. Each caller keeps its own
// mark, so the warning comes at most once a run for each.
bool FepperDiskSpaceCheck(uint64_t freeBytes, bool* shownMark);

// Clears the pitch guide and the guide data a vocal-synthesiser import leaves behind.
void FepperClearGuides();

// Single instrument, single-instrument-only mark set, speed/quality below 0 made 0, engine version 0
// made 4, downmix off, pitch guide and the import's guide data cleared. Return true.
bool FepperPresetRenderedSamples();
bool FepperPresetScript();
// As above, and reduce threads off, the analysis set for sung vocals, and the pitch guide loaded from
// pitchGuidePath. Returns true.
bool FepperPresetSvp(const char16_t* pitchGuidePath);
// Asks whether to clean up or edit the stems before sending them to Traktor (*sendDirect = the answer
// is not Yes), then four stems, single-instrument-only mark cleared, speed/quality below 0 made 0,
// engine version 0 made 4, the GPU on with speed/quality 0 when it has enough memory, downmix off,
// guides cleared. Returns the outcome of the disk-space check for the shared folder's volume.
bool FepperPresetTraktor(bool* sendDirect);
