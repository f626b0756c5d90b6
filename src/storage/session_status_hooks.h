// What the status file asks of the subsystems whose state it carries: the values gathered before
// writing and handed back after reading, the blocks other subsystems write and read themselves (the
// running FepScripts, the Sound Palette), and the start-up steps that follow reading (the input devices
// connected, the palette built, the built-in presets added); the two metronome layers it keeps are
// document data (document/metronome_layers.h). Their owners install the whole table at korvo's second
// start-up phase (app/session_status_services.h), just before the file is read. Until then the owners
// are not in: SaveSessionStatus checks SessionStatusOwnersInstalled and leaves the file on disk alone,
// and any call below stops the program with the slot's name. Main thread.
#pragma once

#include <cstdint>
#include <cstdio>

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
};

// Installs the owners' table and returns the previous one.
SessionStatusHooks SetSessionStatusHooks(SessionStatusHooks hooks);

// Whether the owners' table is installed whole: false before korvo's second start-up phase.
bool SessionStatusOwnersInstalled();

// Calls of the installed owners; each stops the program when its slot is empty.
void SessionStatusGatherValues(SessionStatusValues* values);
void SessionStatusApplyValues(const SessionStatusValues* values, bool full);
void SessionStatusWriteRunningFepScripts(FILE* file);
void SessionStatusInstallFepScripts(FILE* file);
bool SessionStatusWritePaletteBlock(FILE* file);
bool SessionStatusReadPaletteBlock(FILE* file, int32_t blockVersion);
void SessionStatusBuildSoundPalette();
void SessionStatusAddDefaultPresets();
void SessionStatusConnectInputDevices();
