// The open-file queue: files that reached the application (dropped, opened, handed over, queued by a FepScript)
// wait here until the main thread works them off, FepList files first, audio files handed to the Fepper together,
// the rest one by one by the command of their kind. The Fepper reads the durations of the audio files that wait.
// The commands that open each kind, the Fepper and the busy test of audio input belong to higher subsystems,
// reached through the hooks below. Main thread only.
#pragma once

#include <cstdint>

// Entries the queue holds at most.
constexpr uint32_t kOpenFileQueueLimit = 400;
constexpr uint32_t kOpenFileQueuePathUnits = 1024;

// One waiting file; cleared to zero before it is filled.
struct OpenFileQueueEntry {
    char16_t path[kOpenFileQueuePathUnits];           // the file to open
    char16_t extensionHint[kOpenFileQueuePathUnits];  // its kind when path has no extension; else empty
    void* scriptObject;                               // the FepScript's fep handler, or null
    uint32_t scriptId;                                // the FepScript that queued it; 0 none
    uint16_t fepperSetting;                           // the FepScript's instrument id; 0 none
    float duration;                                   // seconds of audio, filled in by the Fepper; 0 queued
};

struct OpenFileQueueRecord {
    uint32_t count;
    OpenFileQueueEntry entries[kOpenFileQueueLimit];
};

extern OpenFileQueueRecord OpenFileQueue;

// Command ids of the file kinds that the queue opens.
constexpr int32_t kOpenCommandBitmap = 1692;
constexpr int32_t kOpenCommandWave = 1694;
constexpr int32_t kOpenCommandTiff = 1695;
constexpr int32_t kOpenCommandFtb = 1697;
constexpr int32_t kOpenCommandPdf = 1698;
constexpr int32_t kOpenCommandProject = 1699;
constexpr int32_t kOpenCommandMp3 = 1700;
constexpr int32_t kOpenCommandCdAudio = 1701;
constexpr int32_t kOpenCommandAiff = 1702;
constexpr int32_t kOpenCommandJpeg = 1703;
constexpr int32_t kOpenCommandFepList = 1704;
constexpr int32_t kOpenCommandFlac = 1705;
constexpr int32_t kOpenCommandOgg = 1706;
constexpr int32_t kOpenCommandOga = 1707;
constexpr int32_t kOpenCommandFepScript = 1708;
constexpr int32_t kOpenCommandM4a = 1709;
constexpr int32_t kOpenCommandAac = 1710;
constexpr int32_t kOpenCommandMp4 = 1711;
constexpr int32_t kOpenCommandMovie = 1712;
constexpr int32_t kOpenCommandM4v = 1713;
constexpr int32_t kOpenCommandAvi = 1714;
constexpr int32_t kOpenCommandPng = 1715;
constexpr int32_t kOpenCommandDeviceConfig = 1728;
constexpr int32_t kOpenCommandSvp = 1729;
constexpr int32_t kOpenCommandPcv = 315;
constexpr int32_t kOpenCommandMidi = 4052;

// The command id of a file extension (".wav", compared with _wcsicoll); 0 for a kind not opened.
int32_t OpenCommandForExtension(const char16_t* extension);

// Units of SniffImageKind's extension, the terminator included.
constexpr uint32_t kSniffedExtensionUnits = 8;
// The kind of a file without extension from its first four bytes: ".jpg" (FF D8 FF E0 or E0 FF D8 FF),
// ".tif" (49 49 2A 00, 00 2A 49 49 or 2A 00 4D 4D) or ".pdf" ("%PDF" or "FDP%"); an empty extension for
// anything else, a shorter file or one that does not open.
void SniffImageKind(const char16_t* path, char16_t* extension);

// Appends a file (index: callers pass -1, the end) with its extension hint (null: none) and the
// FepScript fields; the queue holds a reference to scriptObject. False, nothing done, when the queue
// holds 400 entries.
bool QueueFileToOpen(const char16_t* path, const char16_t* extensionHint, int32_t index, void* scriptObject,
                     uint32_t scriptId, uint16_t fepperSetting);

// The extension an entry is opened by (".wav"): its path's, else its hint's, else the sniffed kind's;
// empty for none. extension holds kOpenFileQueuePathUnits units.
void OpenFileQueueEntryExtension(const OpenFileQueueEntry& entry, char16_t* extension);

// Queues a file that arrived from outside when its kind (extension, or the sniffed kind without one)
// is one the application opens; queued tells whether it was, full (when given) whether the queue now
// holds 400 entries. True unless the queue was full.
bool OpenFileByExtension(const char16_t* path, bool* queued, bool* full);

// Empties the queue, dropping the FepScript references its entries hold.
void EmptyOpenFileQueue();

// Removes the entry at index, dropping the FepScript reference it holds; the later ones move up.
// Nothing for an index outside the queue.
void RemoveOpenFileQueueEntry(uint32_t index);

// Works the queue off, sorted by path. The FepList pass opens the leading FepList files and stops at
// the first other file; the main pass lets the Fepper take its audio files first, then opens each file
// by its kind, dropping AAC and video files the Fepper left and unknown kinds, and stops at a FepList
// file, leaving it and the later files for the next run. Nothing while audio input is busy (the queue
// waits). The cancel key (Escape, or Ctrl+'.') held empties the queue after the current file.
void OpenQueuedFiles(bool feplistPass);

// With delay 0 runs both passes now; otherwise asks for a run 30 hundredths of a second later, which
// OpenQueuedFilesWhenDue performs.
void ScheduleOpenQueuedFiles(int32_t delay);
// Runs both passes when a scheduled run is due (now is GetTime100ths); the main view's timer calls it.
void OpenQueuedFilesWhenDue(uint32_t now);

// The services of higher subsystems the queue calls; the program's composition root installs every one.
struct OpenFileQueueHooks {
    // Whether audio is being loaded, recorded or processed (telling the user so).
    bool (*inputBusy)();
    // Lets the Fepper take the audio files of the queue (it removes those it takes).
    void (*fepperTakeFiles)();
    // Opens one file by its command id (ids without an action do nothing); last: it is the last
    // entry of the queue.
    void (*openFile)(int32_t command, const OpenFileQueueEntry* entry, bool last);
    // Takes and drops a reference to a FepScript's callable.
    void (*retainScriptObject)(void* object);
    void (*releaseScriptObject)(void* object);
};
// Installs the services and returns the ones they replace. Start-up, main thread.
OpenFileQueueHooks SetOpenFileQueueHooks(OpenFileQueueHooks hooks);
