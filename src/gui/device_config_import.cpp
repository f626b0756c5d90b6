// Device configuration import and reset (see device_config_import.h).
#include "gui/device_config_import.h"

#include <string>

#include "audio_io/input_layers/device_config_file.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/midi_learn.h"
#include "platform/collation.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/path_strings.h"
#include "scripting/host/yes_no_question.h"
#include "storage/session_status.h"

namespace {

// Checks a device configuration file's header, copies the file into the Devices folder by way of a
// temporary name, and has the matching device read it. The import first resets that device
// quietly, so that the file is read on top of defaults. The reset also runs on its own, and then
// it asks first and saves afterwards. Message texts get a name in place of their first "%s"; a
// text without one stays as it is.
std::u16string Replace(std::u16string text, const std::u16string& value) {
    const size_t at = text.find(u"%s");
    if (at != std::u16string::npos) text.replace(at, 2, value);
    return text;
}

void Show(const std::u16string& text) { ShowMessage(0, text.c_str(), 0); }

// The header of the file at path: 1 for version 1, 2 for a newer one, 0 for no valid header, -1 when
// the file does not open.
int32_t HeaderKind(const char16_t* path) {
    FILE* file = _wfopen(path, u"rb");
    if (file == nullptr) return -1;
    unsigned char bom[2] = {};
    const bool marked = std::fread(bom, 1, 2, file) == 2 && bom[0] == 0xFF && bom[1] == 0xFE;
    std::u16string line;
    unsigned char unit[2];
    // Builds UTF-16 units low byte first up to the first carriage return. The limit of 1023 units
    // stops a file without line breaks from being read to its end.
    while (marked && line.size() < 1023 && std::fread(unit, 1, 2, file) == 2) {
        const auto c = static_cast<char16_t>(unit[0] | (unit[1] << 8));
        if (c == u'\r') break;
        line += c;
    }
    std::fclose(file);
    if (!marked || line.empty() || line[0] != u'v') return 0;
    size_t i = 1;
    bool negative = false;
    if (i < line.size() && (line[i] == u'-' || line[i] == u'+')) negative = line[i++] == u'-';
    int64_t version = 0;
    // Stops at the first character that is not a digit, so "v1.5" gives 1 and a bare "v" gives 0.
    // The bound ends the loop long before version could overflow.
    for (; i < line.size() && line[i] >= u'0' && line[i] <= u'9' && version < 1000000; ++i) version = version * 10 + (line[i] - u'0');
    if (negative) version = -version;
    if (version < 1) return 0;
    return version == 1 ? 1 : 2;
}

}  // namespace

void DLImportDeviceConfig(const char16_t* path) {
    char16_t name[kSplitPathPartCapacity];
    char16_t extension[kSplitPathPartCapacity];
    _wsplitpath(path, nullptr, nullptr, name, extension);
    if (_wcsicoll(extension, u".ini") != 0) return;
    const int32_t header = HeaderKind(path);
    if (header < 0) return;
    if (header == 0) {
        Show(u"Not a valid device configuration file.");
        return;
    }
    if (header == 2) {
        Show(u"Device configuration file version too new for this version of Korvo.");
        return;
    }
    char16_t folder[kFolderPathCapacity];
    GetDevicesPath(folder, nullptr);
    if (FileExists(folder) == 0) CreateFolder(folder);
    char16_t destination[kFolderPathCapacity];
    GetDevicesPath(destination, (std::u16string(name) + extension).c_str());
    if (FileExists(destination) != 0) {
        const std::u16string question =
            Replace(u"A device configuration file for '%s' already exists.\n\nAre you sure you wish to replace it?", name);
        if (AskYesNo(question.c_str()) != kAnswerYes) return;
    }
    const std::u16string temporary = std::u16string(destination) + u".tmp";
    // The copy is the step that can stop halfway, so it works on the temporary name. A failure of
    // either step ends the import before any device is touched.
    if (CopyFile(path, temporary.c_str()) != nullptr || RenameFile(temporary.c_str(), destination) != nullptr) {
        DeleteFileChecked(temporary.c_str());
        return;
    }
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        InputDevice& device = InputDeviceTable[k];
        // The first device with this base name takes the file and the loop ends there; a later one
        // with the same name is not reset.
        if (_wcsicoll(DeviceConfigBaseName(&device), name) != 0) continue;
        // Quiet matters here: the other form writes every device file, which would put the
        // defaults over the file just copied in.
        DLResetDeviceConfig(k, true);
        device.flags |= kInputDeviceConfigUnread;
        DLReadDeviceConfigs(device.source.kind);
        DLInvalidateInputLayerPanel();
        Show(Replace(u"Updated device configuration for %s\n", device.name));
        return;
    }
    Show(u"Added device configuration file '" + std::u16string(name) + extension +
         u"', but could not find matching device connected");
}

void DLResetDeviceConfig(uint32_t index, bool quiet) {
    InputDevice* device = InputDeviceAt(index);
    if (device == nullptr) return;
    const bool midi = device->source.kind == kInputKindMidi;
    if (!quiet) {
        std::u16string question = Replace(
            midi ? u"This will reset to default, the MIDI controller and key assignments for %s.\n \nAre you sure you "
                   u"wish to do this?"
                 : u"This will reset to default, the Fepper settings for %s.\n \nAre you sure you wish to do this?",
            device->name);
        // The cut falls on the end of the whole question, so a long device name costs the closing
        // words first.
        if (question.size() > 383) question.resize(383);
        if (AskYesNo(question.c_str()) != kAnswerYes) return;
    }
    device->assignments.clear();
    if (midi) DLSetMidiDeviceDefaults(device);
    else DLSetAudioInputDefaults(device);
    if (!quiet) {
        DLWriteDeviceConfigs();
        SaveSessionStatus();
    }
    DLInvalidateInputLayerPanel();
}
