// The stem steps after a pre-separation's stems were collected (fepper_stem_collection.h): placing the
// stems of the stems-only road, and merging a Fep's finished stem Feps back into it. Called by the
// queue poll and the idle pump on the main thread, under the FepList mutex where the callers hold it.
// The stems-only road reaches the programs outside Korvo (ffmpeg, the file manager, Traktor) through
// FepperStemsOnlyHooks, which the composition root installs (app/fepper_separation_services.cpp).
#pragma once

#include <cstdint>
#include <string>

// The Fep id whose stem Feps are all finished and wait to be merged; 0x7FFFFFFF when none.
extern uint32_t FepperMergeRequest;

// True while stems of the stems-only road wait to be placed (FepperStemsOnlyCount above 0,
// app/fepper/fepper_stem_collection.h).
bool FepperStemsOnlyWaiting();

// Whether the Stems folder was shown during the current batch.
extern bool FepperStemsFolderOpened;

// The Stems folder (StemsFolderSetting, or "Stems" in the user's Korvo documents folder) into base and
// base "/" the Fep's name (made safe for a file name) into target.
void FepperStemsFolder(std::u16string* base, std::u16string* target, const char16_t* fepName);

// Places the waiting stems-only stems of FepperStemsOnlyFep into the Stems folder as "<Fep>_<stem>.wav",
// converted to the source's rate and depth when that was not 44100 Hz 16-bit, shows the folder once
// per batch and removes the Fep. A destination is replaced only by a complete copy; when it cannot be
// replaced the user is told and the stem stays in "FepWaves". The four stems of a Fep from Traktor go
// back to Traktor as one stem file beside its source instead (the stem files deleted once it is
// written, Traktor told the stems are done).
void FepperPlaceStemsOnly();

// What the stems-only road asks of the programs outside Korvo; the program's composition root installs
// every one, and a call while one is missing stops the program.
struct FepperStemsOnlyHooks {
    // Converts source into destination at the rate with the codec and sample format (the scripting
    // side's ffmpeg); true when the destination was written.
    bool (*convertRate)(const char16_t* source, const char16_t* destination, const char16_t* codec, uint32_t rate,
                        const char16_t* sampleFormat);
    // Shows the folder with its default application.
    void (*showFolder)(const char16_t* path);
    // For a Fep handed over by Traktor (its name begins with "[From Traktor]"): writes the stem file
    // "<source folder>/<source title>.stem.mp4" from the four stem wave files (stems: four paths of 1024
    // units each). 1 when written, 0 for a Fep not from Traktor, -1 when it could not be written.
    int32_t (*traktorStemFile)(int32_t index, const char16_t* stems);
    // Tells Traktor the entry's stems are done (progress 100) and checks its host application.
    void (*traktorDone)(int32_t index);
};

// Installs the hooks and returns the ones they replace. Start-up, main thread.
FepperStemsOnlyHooks SetFepperStemsOnlyHooks(FepperStemsOnlyHooks hooks);

// The text shown when the stem Feps could not be merged into their Fep.
constexpr const char16_t* kFepperMergeFailed = u"Could not merge pre-separated feps.";

// Merges the stem Feps of FepperMergeRequest into their Fep: the Fep's project file moves into the Feps
// folder as a copy of the first stem's, the other stems' project files are merged into its track and
// deleted, the track is tidied (drum-layer note pass, layers by id, notes sorted, bar lines detected,
// the automatic pitch-to-scale setting, the frame count), saved, and the Fep finished and made current
// when nothing else is (or it came from a workstation) and no script waits for it. True when it merged
// one. Takes the FepList mutex itself and releases it while it loads, merges and saves.
bool FepperMergeFinished();
