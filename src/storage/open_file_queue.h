// The open-file queue: files that reached the application (dropped, opened, handed over, queued by a
// FepScript) wait here until the main thread works them off. The Fepper reads the durations of the audio
// files that wait. Main thread only.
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

// Interim: files are not queued yet; the queue stays empty.
extern OpenFileQueueRecord OpenFileQueue;
