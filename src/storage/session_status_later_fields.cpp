// The status file's fields after the Vexmoor flag (see session_status_fields.h): the running FepScripts,
// the script editor's choices, the View menu's flags, the output folders, input devices and panel
// placement, the Sound Palette block, the recent instruments and the two metronome layers. Each field
// is read only from the file version that has it; older files keep the defaults. Main thread.
#include <algorithm>

#include "document/tracks/layer_record.h"
#include "document/metronome_layers.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/file_string_io.h"
#include "platform/message_box.h"
#include "platform/wide_string.h"
#include "storage/project_layer_record.h"
#include "storage/session_status_fields.h"
#include "storage/session_status_hooks.h"
#include "storage/session_status_values.h"
#include "storage/status_file.h"

namespace {

// The first version of each later field (older files have no such field).
constexpr uint16_t kRunningScriptsFrom = 4;
constexpr uint16_t kCarriedWordsFrom = 5;
constexpr uint16_t kScriptEditorFrom = 6;
constexpr uint16_t kIgnoredWordFrom = 7;
constexpr uint16_t kViewFlagsFrom = 8;
constexpr uint16_t kOneTrailingByte = 9;
constexpr uint16_t kGreenScreenFrom = 10;
constexpr uint16_t kTimeGuideFrom = 11;
constexpr uint16_t kCutsExpandedFrom = 12;
constexpr uint16_t kFurtherFlagFrom = 13;
constexpr uint16_t kTableOrderFrom = 16;
constexpr uint16_t kCarriedWord4From = 17;
constexpr uint16_t kMarkersFrom = 18;
constexpr uint16_t kValueSlotsKeptFrom = 19;
constexpr uint16_t kFoldersFrom = 20;
constexpr uint16_t kDevicesFrom = 22;
constexpr uint16_t kPaletteFrom = 23;
constexpr uint16_t kRecentInstrumentsFrom = 24;
constexpr uint16_t kMetronomeLayersFrom = 25;
constexpr uint16_t kAuditionFrom = 27;
constexpr uint16_t kGuitarChordsFrom = 28;
constexpr uint16_t kChordTrackOptionFrom = 29;
constexpr uint16_t kScriptListFrom = 30;
// The two metronome layers, in file order.
constexpr int32_t kMetronomeLayerCount = 2;
// Least bytes of one stored entry of each list: a list count beyond what the rest of the file holds is
// damage.
constexpr int64_t kLeastScriptEntryBytes = 5;
constexpr int64_t kLeastDeviceBytes = 13;
constexpr int64_t kPanelRecordBytes = 10;

constexpr const char16_t* kStemsFolderReset =
    u"The Stems output folder is no longer valid and has been reset.\n\nGo to Korvo Preferences to choose a "
    u"different folder.";
constexpr const char16_t* kFepsFolderReset =
    u"The Feps output folder is no longer valid and has been reset.\n\nGo to Korvo Preferences to choose a "
    u"different folder.";

bool ReadScriptFields(const StatusReader& in, uint16_t version, SessionStatusValues& values) {
    SessionStatusCarried& carried = StatusCarried;
    if (version >= kCarriedWordsFrom) {
        for (int word = 0; word < 3; ++word) {
            if (!in.Int32(&carried.carriedWords[word])) return false;
        }
    }
    if (version >= kScriptEditorFrom) {
        if (!in.Byte(&values.scriptDescriptionPopup) || !in.Int32(&values.lastScriptTemplate)) return false;
    }
    if (version >= kScriptListFrom) {
        int32_t stored = 0;
        if (!in.Int32(&stored)) return false;
        const uint16_t count = static_cast<uint16_t>(stored);
        if (!in.Has(count * kLeastScriptEntryBytes)) return false;
        values.scriptListEntries.clear();
        for (uint16_t index = 0; index < count; ++index) {
            StatusScriptListEntry entry{};
            if (!in.Text(entry.name, kStatusScriptNameUnits) || !in.Byte(&entry.flag)) return false;
            values.scriptListEntries.push_back(entry);
        }
    }
    return version < kIgnoredWordFrom || in.Int32(&carried.ignoredWord);
}

// Fields 22 to 33, in the order of the file's version.
bool ReadViewFields(const StatusReader& in, uint16_t version, SessionStatusValues& values) {
    if (version < kViewFlagsFrom) return true;
    StatusViewFlags& view = values.view;
    uint8_t ignored = 0;
    for (uint8_t* flag : {&view.semitoneGuides, &view.octaveGuides, &view.keyboard, &view.playButton,
                          &view.barLines, &view.beatMarkers}) {
        if (!in.Byte(flag)) return false;
    }
    if (version == kOneTrailingByte) return in.Byte(&ignored);
    // The green screen always starts off; its byte is only kept in the file's place.
    if (version >= kGreenScreenFrom && !in.Byte(&ignored)) return false;
    if (version == kGreenScreenFrom) return in.Byte(&ignored);
    if (!in.Byte(&view.timeGuide)) return false;
    if (version < kTableOrderFrom) {
        if (!in.Byte(&ignored)) return false;
        if (version >= kCutsExpandedFrom && !in.Byte(&values.cutsExpanded)) return false;
        return version < kFurtherFlagFrom || in.Byte(&values.furtherFlag);
    }
    if (!in.Byte(&view.lightMode) || !in.Byte(&view.straightNotes)) return false;
    if (version >= kGuitarChordsFrom && !in.Byte(&view.guitarChords)) return false;
    if (version >= kChordTrackOptionFrom && !in.Byte(&view.chordTrackOption)) return false;
    // Looping always starts on; its byte is only kept in the file's place.
    if (!in.Byte(&ignored)) return false;
    if (!in.Byte(&values.cutsExpanded) || !in.Byte(&values.furtherFlag)) return false;
    if (version >= kCarriedWord4From && !in.Int32(&StatusCarried.carriedWords[3])) return false;
    return version < kMarkersFrom || in.Byte(&values.markersOn);
}

// An output folder read from the file; one that no longer exists goes back to its default (a message
// at start-up says so). The default itself is not reported: it is made when first used.
bool ReadFolder(const StatusReader& in, char16_t* folder, const char16_t* resetMessage, bool full) {
    char16_t read[kStatusFolderUnits];
    if (!in.Text(read, kStatusFolderUnits)) return false;
    if (WideCompare(read, folder) == 0) return true;
    if (read[0] != 0 && FileExists(read) == 1) {
        WideCopy(folder, kStatusFolderUnits, read);
    } else if (full) {
        ShowMessage(0, resetMessage, 0);
    }
    return true;
}

// Fields 36 and 37. False when the file ended, or when it holds more devices than the table can: the
// reading stops there.
bool ReadDevices(const StatusReader& in, SessionStatusValues& values) {
    int32_t count = 0;
    if (!in.Int32(&count) || count < 0 || count > kStatusMaxInputDevices) return false;
    if (!in.Has(count * kLeastDeviceBytes)) return false;
    values.inputDevices.clear();
    for (int32_t index = 0; index < count; ++index) {
        StatusInputDevice device{};
        if (!in.Byte(&device.kind) || !in.Int32(&device.id) || !in.Text(device.name, kStatusDeviceNameUnits) ||
            !in.Int32(&device.flags)) {
            return false;
        }
        values.inputDevices.push_back(device);
    }
    return in.Int32(&values.nextInputDeviceId);
}

// Fields 38 and 39.
bool ReadPanels(const StatusReader& in, SessionStatusValues& values) {
    uint16_t count = 0;
    if (!in.UInt16(&count) || !in.Has(count * kPanelRecordBytes)) return false;
    values.panels.clear();
    for (uint16_t index = 0; index < count; ++index) {
        StatusPanelPlacement panel{};
        for (uint8_t* byte : {&panel.panelId, &panel.shown, &panel.dockArea, &panel.slot, &panel.order, &panel.extra}) {
            if (!in.Byte(byte)) return false;
        }
        if (!in.Float32(&panel.size)) return false;
        values.panels.push_back(panel);
    }
    for (auto& area : values.dockSlots) {
        for (StatusDockSlot& slot : area) {
            if (!in.Int32(&slot.extent) || !in.Byte(&slot.count)) return false;
        }
    }
    return true;
}

bool ReadRecentInstruments(const StatusReader& in, SessionStatusValues& values) {
    uint16_t count = 0;
    if (!in.UInt16(&count) || !in.Has(int64_t{count} * 2)) return false;
    values.recentInstruments.assign(count, 0);
    for (uint16_t& id : values.recentInstruments) {
        if (!in.UInt16(&id)) return false;
    }
    return true;
}

// Fields 42 and 43: each a layer list holding the layer (the first one read is kept). False when a layer
// was refused or the file ended; the caller then clears both.
bool ReadMetronomeLayers(const StatusReader& in, uint16_t blockVersion) {
    ClearMetronomeLayers();
    for (int32_t which = 0; which < kMetronomeLayerCount; ++which) {
        DLLayer* layer = MetronomeLayer(which);
        uint16_t count = 0;
        if (layer == nullptr || !in.UInt16(&count) || count > 1) return false;
        if (count == 0) continue;
        if (!in.Has(1) || ReadProjectLayer(in.file, layer, blockVersion, nullptr) == 0) return false;
        layer->id = kMetronomeLayerId;
        // The layer reader does not check the file's end itself: a layer that ran past it is damage.
        if (IsEndOfFile(in.file) || !in.Has(0)) return false;
    }
    return true;
}

}  // namespace

StatusLaterRead ReadLaterStatusFields(const StatusReader& in, uint16_t version, uint16_t blockVersion, bool full) {
    SessionStatusValues& values = StatusValues;
    StatusLaterRead result;
    if (version >= kRunningScriptsFrom) {
        SessionStatusInstallFepScripts(in.file);
        result.scriptsInstalled = true;
    }
    if (!ReadScriptFields(in, version, values) || !ReadViewFields(in, version, values)) return result;
    if (version < kValueSlotsKeptFrom) StatusCarried.carriedWords[3] = 0;
    if (version >= kFoldersFrom) {
        if (!ReadFolder(in, values.stemsFolder, kStemsFolderReset, full) ||
            !ReadFolder(in, values.fepsFolder, kFepsFolderReset, full)) {
            return result;
        }
    }
    if (version >= kDevicesFrom && (!ReadDevices(in, values) || !ReadPanels(in, values))) return result;
    // The palette is built before its stored combos are merged into it.
    if (full) SessionStatusBuildSoundPalette();
    result.paletteBuilt = true;
    if (version < kPaletteFrom) return result;
    if (!SessionStatusReadPaletteBlock(in.file, blockVersion)) return result;
    result.paletteDone = true;
    if (version >= kRecentInstrumentsFrom && !ReadRecentInstruments(in, values)) return result;
    if (version >= kMetronomeLayersFrom && !ReadMetronomeLayers(in, blockVersion)) {
        ClearMetronomeLayers();
        return result;
    }
    uint8_t audition = 0;
    result.complete = version < kAuditionFrom || in.Byte(&audition);
    return result;
}

void WriteLaterStatusFields(StatusWriter& out) {
    const SessionStatusValues& values = StatusValues;
    const SessionStatusCarried& carried = StatusCarried;
    if (out.written) SessionStatusWriteRunningFepScripts(out.file);
    for (int word = 0; word < 3; ++word) out.Int32(carried.carriedWords[word]);
    out.Byte(values.scriptDescriptionPopup);
    out.Int32(values.lastScriptTemplate);
    const uint16_t entries = static_cast<uint16_t>(std::min<size_t>(values.scriptListEntries.size(), 0xFFFF));
    out.Int32(entries);
    for (uint16_t index = 0; index < entries; ++index) {
        out.Text(values.scriptListEntries[index].name);
        out.Byte(values.scriptListEntries[index].flag);
    }
    out.Int32(carried.ignoredWord);
    const StatusViewFlags& view = values.view;
    for (uint8_t flag : {view.semitoneGuides, view.octaveGuides, view.keyboard, view.playButton, view.barLines,
                         view.beatMarkers, view.greenScreen, view.timeGuide, view.lightMode, view.straightNotes,
                         view.guitarChords, view.chordTrackOption, view.looping, values.cutsExpanded,
                         values.furtherFlag}) {
        out.Byte(flag);
    }
    out.Int32(carried.carriedWords[3]);
    out.Byte(values.markersOn);
    out.Text(values.stemsFolder);
    out.Text(values.fepsFolder);
    const int32_t devices = static_cast<int32_t>(
        std::min<size_t>(values.inputDevices.size(), static_cast<size_t>(kStatusMaxInputDevices)));
    out.Int32(devices);
    for (int32_t index = 0; index < devices; ++index) {
        const StatusInputDevice& device = values.inputDevices[index];
        out.Byte(device.kind);
        out.Int32(device.id);
        out.Text(device.name);
        out.Int32(device.flags);
    }
    out.Int32(values.nextInputDeviceId);
    const uint16_t panels = static_cast<uint16_t>(std::min<size_t>(values.panels.size(), 0xFFFF));
    out.UInt16(panels);
    for (uint16_t index = 0; index < panels; ++index) {
        const StatusPanelPlacement& panel = values.panels[index];
        for (uint8_t byte : {panel.panelId, panel.shown, panel.dockArea, panel.slot, panel.order, panel.extra}) {
            out.Byte(byte);
        }
        out.Float32(panel.size);
    }
    for (const auto& area : values.dockSlots) {
        for (const StatusDockSlot& slot : area) {
            out.Int32(slot.extent);
            out.Byte(slot.count);
        }
    }
    out.written = out.written && SessionStatusWritePaletteBlock(out.file);
    const uint16_t recent = static_cast<uint16_t>(std::min<size_t>(values.recentInstruments.size(), 0xFFFF));
    out.UInt16(recent);
    for (uint16_t index = 0; index < recent; ++index) out.UInt16(values.recentInstruments[index]);
    for (int32_t which = 0; which < kMetronomeLayerCount; ++which) {
        const DLLayer* layer = MetronomeLayer(which);
        out.UInt16(layer != nullptr ? 1 : 0);
        if (layer != nullptr) out.written = out.written && WriteProjectLayer(out.file, layer) != 0;
    }
    out.Byte(view.audition);
}
