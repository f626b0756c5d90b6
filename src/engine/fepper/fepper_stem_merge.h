// The stem steps after a pre-separation's stems were collected (fepper_stem_collection.h): placing the
// stems of the stems-only road, and merging a Fep's finished stem Feps back into it. Called by the
// queue poll and the idle pump on the main thread, under the FepList mutex where the callers hold it.
// The merge reaches the FepList and the project files through FepperMergeHooks, which the shell installs
// (app/fepper_separation_services.cpp).
#pragma once

#include <cstdint>
#include <string>

// The Fep id whose stem Feps are all finished and wait to be merged; 0x7FFFFFFF when none.
extern uint32_t FepperMergeRequest;

// True while stems of the stems-only road wait to be placed (FepperStemsOnlyCount above 0,
// engine/fepper/fepper_stem_collection.h).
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

// The FepList and project-file services of the merge; the program's composition root installs every one,
// and a call while one is missing stops the program.
struct FepperMergeHooks {
    // Sets the entry's project file path.
    void (*setFepFile)(int32_t index, const char16_t* path);
    // Loads the entry's document (the drum-layer note pass skipped); its track, or -1 when it could not
    // be loaded or has no track.
    int32_t (*loadFep)(int32_t index);
    // Adds the notes, layers and groups of the project file to the track; false when it could not be
    // read.
    bool (*mergeProject)(const char16_t* path, int32_t track);
    // Writes the entry's document (its track) to path; false when it was not written.
    bool (*saveProject)(const char16_t* path, int32_t index, int32_t track);
    // Sets the entry's load count.
    void (*setLoadCount)(int32_t index, int32_t count);
    // Whether a FepScript handler waits for the entry's fep to finish.
    bool (*handlerWaits)(int32_t index);
};

// Installs the hooks and returns the ones they replace. Start-up, main thread.
FepperMergeHooks SetFepperMergeHooks(FepperMergeHooks hooks);

// The text shown when the stem Feps could not be merged into their Fep.
constexpr const char16_t* kFepperMergeFailed = u"Could not merge pre-separated feps.";

// Merges the stem Feps of FepperMergeRequest into their Fep: the Fep's project file moves into the Feps
// folder as a copy of the first stem's, the other stems' project files are merged into its track and
// deleted, the track is tidied (drum-layer note pass, layers by id, notes sorted, bar lines detected,
// the automatic pitch-to-scale setting, the frame count), saved, and the Fep finished and made current
// when nothing else is (or it came from a workstation) and no script waits for it. True when it merged
// one. Takes the FepList mutex itself and releases it while it loads, merges and saves.
bool FepperMergeFinished();
