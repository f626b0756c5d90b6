// Turning the audio files that wait in the open-file queue into Feps: files already being fepped are
// dropped, files fepped before are offered as their existing Feps, stems are asked about, the Fep
// options are shown, sources other than WAVE are decoded into "FepWaves", and each file becomes a
// FepList entry with a job for the Fepper processes (or, for a multi-instrument choice, an entry that
// waits for its pre-separation). The open-file queue, the FepList, the decoders, the questions, the
// options dialog and the scripting side's handlers belong to other subsystems and are reached through
// the hooks below, which the shell installs at start-up. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One waiting file of the open-file queue as the Fepper sees it.
struct FepperPendingItem {
    std::u16string path;       // the file
    std::u16string hint;       // its kind when path has no extension (".wav"); else empty
    std::u16string extension;  // the extension to go by: path's, else hint's, else the sniffed kind's
    void* handler = nullptr;   // the FepScript's fep handler (the queue holds it), or null
    uint32_t scriptId = 0;     // the FepScript that queued it; 0 none
    uint16_t setting = 0;      // the FepScript's instrument id; 0 none
    float duration = 0.0f;     // seconds of audio; 0 until measured
};

// What a new Fep of a queued file carries into its FepList entry.
struct FepperNewFep {
    std::u16string fepPath;           // its project file
    std::u16string sourcePath;        // the file it is made from (the undecoded one when decoded)
    std::u16string videoPath;         // the video source of a decoded movie; empty when none
    std::u16string separationSource;  // the WAVE file a pre-separation reads; empty when none
    uint32_t optionWord = 0;          // the separation option word
    float duration = 0.0f;            // seconds of audio
    float estimateSeconds = 0.0f;     // the whole fep's estimated time
    uint32_t scriptId = 0;            // the FepScript that waits for it; 0 none
    void* handler = nullptr;          // that script's fep handler (the queue's reference); null none
    uint16_t setting = 0;             // the FepScript's instrument id
    int32_t sampleRate = 0;           // the WAVE file's format
    int16_t channels = 0;
    int16_t bitsPerSample = 0;
};

// Results of the decoders that FepperDecodeSourceToWave hands a source to.
enum class FepperDecoder : int32_t { Mp3, Flac, FlacInOgg, Ogg, Media };

struct FepperPendingFileHooks {
    // The open-file queue: its items in order; storing an item's path, hint and duration back; removing
    // one (its handler released); appending a file with a hint and no handler (false when full);
    // emptying it. Defaults: an empty queue that takes nothing.
    std::vector<FepperPendingItem> (*queueItems)();
    void (*storeItem)(uint32_t index, const FepperPendingItem& item);
    void (*removeItem)(uint32_t index);
    bool (*appendItem)(const char16_t* path, const char16_t* hint);
    void (*emptyQueue)();
    // The FepList: dropping finished entries whose files are gone; the entry made from a source (-1
    // none); making an entry current; a new project file path for a source (capacity units); adding a
    // Fep for a queued file, with its handler kept for it (its index, -1 when it could not be added);
    // saving the list. Defaults: nothing listed, nothing added.
    void (*pruneFinished)();
    int32_t (*fepWithSource)(const char16_t* path);
    void (*activateFep)(int32_t index);
    void (*newFepPath)(const char16_t* source, char16_t* fepPath, int32_t capacity);
    int32_t (*addFep)(const FepperNewFep& fep);
    void (*saveFepList)();
    // The questions: Yes/No (true for Yes); the stem question titled "WT_QDM" with a question icon.
    // Defaults: No.
    bool (*askYesNo)(const char16_t* text);
    bool (*askStemQuestion)(const char16_t* text);
    // The modal Fep options dialog on the current options; true when confirmed. Default: confirmed.
    bool (*runOptionsDialog)();
    // Whether a file is an instrument sample rendered to be fepped. Default: false.
    bool (*isRenderedSample)(const char16_t* path);
    // The numbers of a rendered instrument sample's name: its three pitch numbers, its 16-bit slot number
    // and its fepping setting; false when the name is no such name. Default: false.
    bool (*parseRenderedSample)(const char16_t* path, uint8_t numbers[3], uint16_t* value, uint16_t* setting);
    // Decodes source into wavePath (and, for a movie, its muted copy into videoPath, 1024 units) within
    // the options' time range; the decoder's result. Default: -1.
    int32_t (*decode)(FepperDecoder decoder, const char16_t* source, const char16_t* wavePath, char16_t* videoPath);
    // Shows a message by its key with one text argument. Default: nothing.
    void (*showMessageByKey)(const char* key, const char16_t* text);
    // The workstation hand-over files of a new Fep (a FepList index): the FepLink plug-in's log, the
    // Traktor data file beside its source, and whether its workstation runs. Defaults: nothing read.
    void (*readFeplinkLog)(int32_t fep);
    void (*readTraktorData)(int32_t fep);
    bool (*workstationRunning)(int32_t fep);
};

// Installs the hooks and returns the ones they replace. Start-up, main thread.
FepperPendingFileHooks SetFepperPendingFileHooks(FepperPendingFileHooks hooks);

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
