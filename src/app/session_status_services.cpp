// The status file's services (see session_status_services.h). Relies on audio_io/input_layers/ (the
// input devices and their files), the Create FepScript dialog's last template, the layer commands'
// recent instruments, editor/view/view_options.h and gui/toolkit/guide_view_flags.h (the View menu's
// flags), editor/view/chord_track.h (the chord boxes setting), gui/toolkit/green_screen_option.h, the playback
// position's looping flag, platform/folders.h (the chosen output folders), scripting/host/fep_script_store.h,
// sounds/ (palette block, palette build, built-in presets), render/fepple_cuts.h (the Fepple cuts'
// expanded setting). Main thread.
#include "app/session_status_services.h"

#include <algorithm>

#include "scripting/host/create_fep_script_dialog.h"
#include "audio_io/input_layers/device_config_file.h"
#include "audio_io/input_layers/input_devices.h"
#include "render/playback_position.h"
#include "app/commands/layer_commands.h"
#include "editor/view/chord_track.h"
#include "gui/toolkit/guide_view_flags.h"
#include "editor/view/view_options.h"
#include "gui/toolkit/green_screen_option.h"
#include "gui/panel_placement.h"
#include "platform/folders.h"
#include "platform/wide_string.h"
#include "document/tracks/layer_operations.h"
#include "render/fepple_cuts.h"
#include "scripting/editor/fep_script_documents.h"
#include "scripting/host/fep_script_store.h"
#include "sounds/builtin_palette.h"
#include "storage/palette_block.h"
#include "editor/effects/palette_notices.h"
#include "storage/session_status_hooks.h"
#include "storage/session_status_values.h"

namespace {

// The chosen folder, or the default one when nothing is chosen.
void GatherFolder(void (*getter)(char16_t*, const char16_t*), char16_t* folder) {
    char16_t path[kFolderPathCapacity];
    getter(path, nullptr);
    WideCopy(folder, kStatusFolderUnits, path);
}

// A folder equal to the default is kept as "none chosen", so the default follows the documents folder.
void ApplyFolder(const char16_t* folder, const char16_t* defaultName, char16_t* setting, int capacity) {
    char16_t byDefault[kFolderPathCapacity];
    GetUserDocumentsPath(byDefault, defaultName);
    if (WideCompare(folder, byDefault) == 0) {
        setting[0] = 0;
    } else {
        WideCopy(setting, static_cast<size_t>(capacity), folder);
    }
}

void GatherValues(SessionStatusValues* values) {
    StatusViewFlags& view = values->view;
    view.semitoneGuides = ShowSemitoneGuides;
    view.octaveGuides = ShowOctaveGuides;
    view.keyboard = ShowKeyboard;
    view.playButton = ShowPlayButton;
    view.barLines = ShowBarLines;
    view.beatMarkers = ShowBeatMarkers;
    view.greenScreen = GreenScreen;
    view.timeGuide = ShowTimeGuide;
    view.lightMode = LightMode;
    view.straightNotes = StraightNotes;
    view.guitarChords = ShowGuitarChords;
    view.chordTrackOption = ChordDiagramsAlwaysShown;
    view.looping = PlaybackLoopingOn ? 1 : 0;
    view.audition = AuditionEffects;
    values->cutsExpanded = FeppleExpandedSetting;
    GatherFolder(GetStemsPath, values->stemsFolder);
    GatherFolder(GetFepsPath, values->fepsFolder);
    values->scriptDescriptionPopup = ShowObjectDescriptions ? 1 : 0;
    values->inputDevices.clear();
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        const InputDevice& device = InputDeviceTable[k];
        StatusInputDevice stored{};
        stored.kind = static_cast<uint8_t>(device.source.kind);
        stored.id = static_cast<int32_t>(device.source.deviceId);
        WideCopy(stored.name, kStatusDeviceNameUnits, device.name);
        stored.flags = static_cast<int32_t>(device.flags);
        values->inputDevices.push_back(stored);
    }
    values->nextInputDeviceId = static_cast<int32_t>(InputDeviceIdCounter);
    values->lastScriptTemplate = LastTemplateRow;
    const uint16_t recent = std::min<uint16_t>(RecentLayers.count, kRecentLayerSlots);
    values->recentInstruments.assign(RecentLayers.ids, RecentLayers.ids + recent);
    GatherPanelPlacement(values);
}

// The FepScript list entries are kept in the status values and written back unchanged: nothing in the
// program keeps such a list.
void ApplyValues(const SessionStatusValues* values, bool full) {
    if (full) {
        for (const StatusInputDevice& device : values->inputDevices) {
            DLRestoreInputDevice(device.kind, static_cast<uint32_t>(device.id), device.name,
                                 static_cast<uint32_t>(device.flags));
        }
        const uint32_t counter = static_cast<uint32_t>(values->nextInputDeviceId);
        if (counter > InputDeviceIdCounter) InputDeviceIdCounter = counter;
    }
    ShowObjectDescriptions = values->scriptDescriptionPopup != 0;
    LastTemplateRow = values->lastScriptTemplate;
    // The newest first, at most the list's slots.
    RecentLayers.count = static_cast<uint16_t>(std::min<size_t>(values->recentInstruments.size(), kRecentLayerSlots));
    std::copy_n(values->recentInstruments.begin(), RecentLayers.count, RecentLayers.ids);
    const StatusViewFlags& view = values->view;
    ShowSemitoneGuides = view.semitoneGuides;
    ShowOctaveGuides = view.octaveGuides;
    ShowKeyboard = view.keyboard;
    ShowPlayButton = view.playButton;
    ShowBarLines = view.barLines;
    ShowBeatMarkers = view.beatMarkers;
    ShowTimeGuide = view.timeGuide;
    LightMode = view.lightMode;
    StraightNotes = view.straightNotes;
    ShowGuitarChords = view.guitarChords;
    ChordDiagramsAlwaysShown = view.chordTrackOption;
    FeppleExpandedSetting = values->cutsExpanded;
    // The green screen starts off, looping and audition start on, whatever the file says.
    GreenScreen = 0;
    PlaybackLoopingOn = true;
    AuditionEffects = 1;
    ApplyFolder(values->stemsFolder, u"Stems", StemsFolderSetting, kStemsFolderSettingCapacity);
    ApplyFolder(values->fepsFolder, u"Feps", FepsFolderSetting, kFepsFolderSettingCapacity);
    ApplyPanelPlacement(*values);
}

bool WritePaletteBlock(FILE* file) { return DLWriteStatusPaletteBlock(file) != 0; }

void BuildSoundPalette() { DLBuildSoundPalette(); }

void ConnectInputDevices() {
    DLReadDeviceConfigs(kInputKindMidi);
    DLReadDeviceConfigs(kInputKindAudio);
    DLConnectMidiDevices();
    DLMarkConnectedAudioInputs();
    DLInvalidateInputLayerPanel();
}

void AddDefaultPresets() { DLAddDefaultPresets(); }

}  // namespace

void InstallSessionStatusServices() {
    SessionStatusHooks hooks{};
    hooks.gatherValues = GatherValues;
    hooks.applyValues = ApplyValues;
    hooks.writeRunningFepScripts = WriteRunningFepScripts;
    hooks.installFepScripts = InstallBuiltInFepScripts;
    hooks.writePaletteBlock = WritePaletteBlock;
    hooks.readPaletteBlock = DLReadPaletteBlock;
    hooks.buildSoundPalette = BuildSoundPalette;
    hooks.addDefaultPresets = AddDefaultPresets;
    hooks.connectInputDevices = ConnectInputDevices;
    SetSessionStatusHooks(hooks);
}
