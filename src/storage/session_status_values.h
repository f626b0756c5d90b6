// The values of other subsystems that the status file carries from one run to the next: script editor
// choices, the View menu's flags, the output folders, input devices, side-panel placement and the
// recently used instruments. The status file reads them into StatusValues and writes them from it;
// each owner takes its values from there after reading and puts them back before writing, through the
// hooks of storage/session_status_hooks.h. Values whose owner keeps nothing else stay here between the
// read and the next write, so the file keeps them. Main thread.
#pragma once

#include <cstdint>
#include <vector>

// Capacities of the text fields, the terminator included.
constexpr uint32_t kStatusScriptNameUnits = 32;
constexpr uint32_t kStatusDeviceNameUnits = 256;
constexpr uint32_t kStatusFolderUnits = 1024;
// The most input devices the file may hold; a file with more is damaged.
constexpr int32_t kStatusMaxInputDevices = 128;
// The dock areas and the slots of each.
constexpr int kStatusDockAreas = 4;
constexpr int kStatusDockSlots = 8;

// An entry of the FepScript list with its flag.
struct StatusScriptListEntry {
    char16_t name[kStatusScriptNameUnits];
    uint8_t flag;
};

// An input device as stored: its kind, id, name and flags.
struct StatusInputDevice {
    uint8_t kind;
    int32_t id;
    char16_t name[kStatusDeviceNameUnits];
    int32_t flags;
};

// Where a side panel sits: shown or not, its dock area, slot and order, a spare byte and its size.
struct StatusPanelPlacement {
    uint8_t panelId;
    uint8_t shown;
    uint8_t dockArea;
    uint8_t slot;
    uint8_t order;
    uint8_t extra;
    float size;
};

// A dock slot's extent and the number of panels in it.
struct StatusDockSlot {
    int32_t extent;
    uint8_t count;
};

// The View menu's flags as the file orders them (1 on).
struct StatusViewFlags {
    uint8_t semitoneGuides;
    uint8_t octaveGuides;
    uint8_t keyboard;
    uint8_t playButton;
    uint8_t barLines;
    uint8_t beatMarkers;
    uint8_t greenScreen;  // written, never restored: the green screen starts off
    uint8_t timeGuide;
    uint8_t lightMode;
    uint8_t straightNotes;
    uint8_t guitarChords;
    uint8_t chordTrackOption;
    uint8_t looping;   // written, never restored: looping starts on
    uint8_t audition;  // written, never restored: audition starts on
};

struct SessionStatusValues {
    uint8_t scriptDescriptionPopup;  // the FepScript editor's description pop-up is on
    int32_t lastScriptTemplate;      // the template last chosen for a new FepScript, -1 none
    std::vector<StatusScriptListEntry> scriptListEntries;
    StatusViewFlags view;
    uint8_t cutsExpanded;  // new Feps show their FepCuts expanded
    uint8_t furtherFlag;
    uint8_t markersOn;  // the last on/off state chosen for markers
    char16_t stemsFolder[kStatusFolderUnits];
    char16_t fepsFolder[kStatusFolderUnits];
    std::vector<StatusInputDevice> inputDevices;
    int32_t nextInputDeviceId;
    std::vector<StatusPanelPlacement> panels;
    StatusDockSlot dockSlots[kStatusDockAreas][kStatusDockSlots];
    std::vector<uint16_t> recentInstruments;
};

extern SessionStatusValues StatusValues;

// The Vexmoor panel flag of the status file: 1 while the Vexmoor script's windows are to be shown.
extern uint8_t VexmoorPanelShown;

// Puts the defaults into StatusValues: no template (-1), FepCuts shown expanded, looping and audition
// on, every other flag off, the output folders "Stems" and "Feps" in the user's Korvo documents folder,
// no devices (next id 0), panels or recent instruments.
void ResetSessionStatusValues();

// Puts the default output folders into StatusValues: "Stems" and "Feps" in the user's Korvo documents
// folder.
void ResetOutputFolders();
