// What the status file asks of the subsystems whose state it carries: the values gathered before
// writing and handed back after reading, the blocks other subsystems write and read themselves (the
// running FepScripts, the Sound Palette), the two metronome layers, and the start-up steps that follow
// reading (the input devices connected, the palette built, the built-in presets added). The application
// installs them at start-up; without them the file writes empty blocks and keeps StatusValues alone.
// Main thread.
#pragma once

#include <cstdint>
#include <cstdio>

struct DLLayer;
struct SessionStatusValues;

struct SessionStatusHooks {
    // Puts the owners' current values into values before writing.
    void (*gatherValues)(SessionStatusValues* values);
    // Hands the values read to their owners; full at start-up.
    void (*applyValues)(const SessionStatusValues* values, bool full);
    // The running FepScripts: the writer's block, and the store's start-up, which reads that block from
    // file (null: no list of running scripts).
    void (*writeRunningFepScripts)(FILE* file);
    void (*installFepScripts)(FILE* file);
    // The Sound Palette block: true when written or read whole.
    bool (*writePaletteBlock)(FILE* file);
    bool (*readPaletteBlock)(FILE* file, int32_t blockVersion);
    void (*buildSoundPalette)();
    void (*addDefaultPresets)();
    // The device configuration files read, MIDI devices connected, audio inputs marked.
    void (*connectInputDevices)();
    // The metronome layer of new tracks (0) and the one kept for timed recordings (1), or null; and
    // clearing both.
    DLLayer* (*metronomeLayer)(int32_t which);
    void (*clearMetronomeLayers)();
};

// Installs the hooks (a null member: that step is skipped) and returns the previous table.
SessionStatusHooks SetSessionStatusHooks(const SessionStatusHooks& hooks);
const SessionStatusHooks& SessionStatusCalls();
