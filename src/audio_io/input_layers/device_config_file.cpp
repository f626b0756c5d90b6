// The device configuration files (see device_config_file.h).
#include "audio_io/input_layers/device_config_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/midi_learn.h"
#include "document/effect_type_constants.h"
#include "document/notes/note_names.h"
#include "platform/character_classes.h"
#include "platform/collation.h"
#include "platform/file_layer.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "recognition/instrument_definitions.h"

namespace {

// Saves each input device's assignments as a UTF-16 text file of its own and reads them back.
// Writing builds the whole text in memory, puts it in a temporary file and renames that. Reading
// splits the file into lines, checks the version line, then walks the sections, one per layer id,
// and hands each line's brace tokens to the assignment calls; a file that is absent or malformed
// leads to defaults. Section, controller and key names double as lookup keys, so the writer and
// the reader must go on using the same name functions. Two shared buffers hold returned text only
// until the next call.
constexpr uint32_t kKeySettingsStd = 0, kKeySettingsMpe = 1;
const char16_t* const kKeySettingNames[2] = {u"Keys (Std)", u"Keys (MPE)"};
constexpr char16_t kMasterSection[] = u"_MASTER_";
constexpr char16_t kPositionsSection[] = u"_POSITIONS_";
constexpr char16_t kFepperSetting[] = u"Fepper Setting";

// Holds the result of DeviceConfigBaseName: at most 255 units and the closing zero. The next call
// for any device overwrites it.
char16_t BaseNameBuffer[256];
// Backs the pointer ExtractDelimitedToken returns, which is why callers copy the token into a
// string of their own before asking for another.
std::u16string TokenBuffer;

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

// The result is cut at 1023 characters, so long lines are put together from several calls. Each
// char is widened as it stands, which suits ASCII text only; device and layer names are therefore
// joined as UTF-16 outside it.
template <typename... Args>
std::u16string Format(const char* format, Args... args) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return Ascii(buffer);
}

// A layer id without a name is written as four hex digits: id 18 becomes "0x0012", which
// SectionLayerId parses back to 18.
std::u16string SectionName(uint16_t layerId) {
    if (layerId == 0) return kMasterSection;
    const char16_t* name = InstrumentDefinitionName(layerId);
    std::u16string text = name != nullptr && name[0] != 0 ? std::u16string(name) : Format("0x%04x", layerId);
    if (text.size() > 127) text.resize(127);
    return text;
}

void AppendLine(std::u16string* out, const std::u16string& line) {
    *out += line;
    *out += u"\r\n";
}

// The blank line is for the eye only; the reader skips it, as it looks for a line that begins with
// "#".
void AppendSection(std::u16string* out, const std::u16string& name) {
    *out += u"\r\n";
    AppendLine(out, u"#" + name + u"#");
}

// Puts the version line first, as ReadDeviceFile tests it before anything else, then a section per
// assignment. A line is a key in square brackets followed by groups in braces, for example "[Pan]"
// and then one group for each controller record.
std::u16string DeviceFileText(const InputDevice& device) {
    std::u16string out;
    AppendLine(&out, Format("v%d Korvo Device Configuration File", 1));
    const bool midi = device.source.kind == kInputKindMidi;
    for (const auto& assignment : device.assignments) {
        AppendSection(&out, SectionName(assignment->layerId));
        // An audio input stores just its mode. The section heading is written even when no mode is
        // set, so reading the file still creates the assignment.
        if (!midi) {
            if (assignment->fepperSetting) {
                AppendLine(&out, u"[" + std::u16string(kFepperSetting) + u"]\t" +
                                     Format("{ 0x%02x } ", static_cast<unsigned>(*assignment->fepperSetting)));
            }
            continue;
        }
        for (uint32_t c = 0; c < 128; ++c) {
            if (assignment->controllers[c].empty()) continue;
            std::u16string line = u"[" + DeviceControllerName(c) + u"]\t";
            for (const ControllerRecord& r : assignment->controllers[c]) {
                // The order of these five fields is the file format: ReadMidiLine takes them back
                // by position as v[0] to v[4].
                line += Format("{ 0x%02x, 0x%04x, 0x%016llx, 0x%016llx, 0x%02x } ", static_cast<unsigned>(r.targetKind),
                               static_cast<unsigned>(r.panel), static_cast<unsigned long long>(r.entry),
                               static_cast<unsigned long long>(r.subEntry), static_cast<unsigned>(r.option));
            }
            AppendLine(&out, line);
        }
        for (uint32_t k = 0; k < 128; ++k) {
            if (assignment->keys[k].empty()) continue;
            std::u16string line = u"[" + DeviceKeyName(k) + u"]\t\t";
            for (const EffectEntry& e : assignment->keys[k]) {
                line += Format("{ 0x%016llx ( ", static_cast<unsigned long long>(e.key));
                // The number of values is not written; the reader derives it again from the type
                // in the effect key. Two decimals are kept, so 0.456 comes back as 0.46.
                const uint32_t n = DLEffectValueCount(EffectKeyType(e.key));
                for (uint32_t v = 0; v < n; ++v) {
                    line += Format("%.2f ", e.currentSlots != nullptr ? static_cast<double>(e.currentSlots[v].value) : 0.0);
                }
                line += u") } ";
            }
            AppendLine(&out, line);
        }
        const KeySetting* settings[2] = {assignment->keysStandard.get(), assignment->keysMpe.get()};
        for (uint32_t s = 0; s < 2; ++s) {
            // Without settings the line stays empty but is still written. LineKey finds no key in
            // it, so on reading the settings stay absent instead of turning into zeros.
            std::u16string line;
            if (settings[s] != nullptr) {
                line = u"[" + std::u16string(kKeySettingNames[s]) + u"]\t";
                for (uint32_t v = 0; v < 3; ++v) {
                    line += Format("{ 0x%01x, %.2f } ", settings[s][v].on != 0 ? 1u : 0u,
                                   static_cast<double>(settings[s][v].value));
                }
            }
            AppendLine(&out, line);
        }
    }
    if (midi) {
        // Here all 16 channel values share one pair of braces, unlike the controller lines with a
        // pair per record, so the reader looks at the first token alone.
        AppendSection(&out, kPositionsSection);
        for (uint32_t c = 0; c < 128; ++c) {
            std::u16string line = u"[" + DeviceControllerName(c) + u"]\t{";
            for (uint32_t channel = 0; channel < 16; ++channel) line += Format(" 0x%04x", device.positions[c][channel]);
            AppendLine(&out, line + u"}");
        }
    }
    return out;
}

// Writes the low byte of each unit first, whatever the machine's byte order: "#" (0x0023) becomes
// 23 00. The result is false on a short write, which makes the caller drop the temporary file.
bool WriteUnits(FILE* file, const std::u16string& text) {
    std::vector<unsigned char> bytes;
    bytes.reserve(2 + text.size() * 2);
    bytes.push_back(0xFF);
    bytes.push_back(0xFE);
    for (char16_t unit : text) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// The file's units after the byte-order mark, split into lines at CR (a following LF is dropped) of
// any length. False when the file does not open; *bom tells whether it began with FF FE.
bool ReadLines(const std::u16string& path, bool* bom, std::vector<std::u16string>* lines) {
    FILE* file = _wfopen(path.c_str(), u"rb");
    if (file == nullptr) return false;
    std::vector<unsigned char> bytes;
    unsigned char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    *bom = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    lines->clear();
    // A missing mark is reported through *bom and not as a failure, because the caller treats the
    // two differently: a malformed file brings a message and defaults, one that cannot be opened
    // leaves the device as it is.
    if (!*bom) return true;
    std::u16string line;
    bool skipLf = false;
    // Takes two bytes at a time, so an odd byte at the end is ignored. An LF that does not follow
    // a CR is no line end and stays in the line.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (skipLf) {
            skipLf = false;
            if (unit == u'\n') continue;
        }
        if (unit == u'\r') {
            lines->push_back(line);
            line.clear();
            skipLf = true;
            continue;
        }
        line += unit;
    }
    if (!line.empty()) lines->push_back(line);
    return true;
}

// The section's layer id, or 0xFFFE for the positions block and 0xFFFF to skip it.
uint16_t SectionLayerId(const std::u16string& name, bool midi) {
    if (name == kMasterSection) return 0;
    if (midi && name == kPositionsSection) return 0xFFFE;
    // Defined names are tried before the text is read as a number, so a layer type with a name is
    // found by it even if that name begins with a digit.
    for (uint16_t id = 0; id < kInstrumentTypeCount; ++id) {
        const char16_t* defined = InstrumentDefinitionName(id);
        if (defined != nullptr && name == defined) return id;
    }
    // Reads the number with the prefixes of C: "0x" for base 16, a leading 0 for base 8, else base
    // 10. It stops at the first character that is no digit of the base and keeps the low 16 bits.
    uint64_t value = 0;
    size_t i = 0;
    uint32_t base = 10;
    if (name.size() > 1 && name[0] == u'0' && (name[1] == u'x' || name[1] == u'X')) {
        base = 16;
        i = 2;
    } else if (!name.empty() && name[0] == u'0') {
        base = 8;
    }
    for (; i < name.size(); ++i) {
        const char16_t c = name[i];
        uint32_t digit = 99;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        if (digit >= base) break;
        value = value * base + digit;
    }
    return static_cast<uint16_t>(value & 0xFFFF);
}

// The key between "[" and "]" at the line's start; its end position in *position.
std::u16string LineKey(const std::u16string& line, uint32_t* position) {
    *position = 0;
    if (line.empty() || line[0] != u'[') return {};
    return ExtractDelimitedToken(line.c_str(), position, u'[', u']');
}

// Collects the text of each pair of braces from position on. For "{ 0x01 } { 0x02 } " that gives "
// 0x01 " and " 0x02 "; the blanks stay, as the number parsers skip them.
std::vector<std::u16string> Tokens(const std::u16string& line, uint32_t position) {
    std::vector<std::u16string> tokens;
    while (position < line.size()) {
        const uint32_t before = position;
        std::u16string token = ExtractDelimitedToken(line.c_str(), &position, u'{', u'}');
        // An empty token alone does not end the list, since "{}" gives one too; only together with
        // a position at the line's end does it mean that no further pair exists.
        if (position >= line.size() && token.empty()) break;
        tokens.push_back(std::move(token));
        // A zero unit inside the line stops the extractor at the same place each time; without
        // this check the loop would never end.
        if (position <= before) break;
    }
    return tokens;
}

// Tries the key as a controller name, then as one of the two key settings, then as a note name; a
// line that matches none is dropped. The layer id 0xFFFE marks the positions block, where only
// controller names count.
void ReadMidiLine(InputDevice* device, uint16_t layerId, const std::u16string& key, const std::u16string& line,
                  uint32_t position) {
    const std::vector<std::u16string> tokens = Tokens(line, position);
    for (uint32_t c = 0; c < 128; ++c) {
        if (DeviceControllerName(c) != key) continue;
        if (layerId == 0xFFFE) {
            if (tokens.empty()) return;
            uint32_t at = 0;
            uint64_t value = 0;
            // Stops at the first missing number, so a short line leaves the remaining channels at
            // the values they had.
            for (uint32_t channel = 0; channel < 16 && ParseNextInteger(tokens[0].c_str(), &at, &value); ++channel) {
                device->positions[c][channel] = static_cast<uint16_t>(value & 0xFFFF);
            }
            return;
        }
        for (const std::u16string& token : tokens) {
            uint64_t v[5];
            uint32_t at = 0;
            bool ok = true;
            // Once one field fails, the && skips the parsing of those after it, and the whole
            // record is dropped rather than applied in part.
            for (uint64_t& field : v) ok = ok && ParseNextInteger(token.c_str(), &at, &field);
            // The ranges are checked on the 64-bit values, before the casts below could cut a
            // number that is too large into a valid-looking one.
            if (!ok || v[0] > 0xFF || v[4] > 0xFF || v[1] > 0xFFFF) continue;
            DLToggleControllerAssignment(device, layerId, static_cast<uint8_t>(c), static_cast<uint32_t>(v[0]),
                                         static_cast<uint32_t>(v[1]), v[2], v[3], static_cast<uint8_t>(v[4]));
        }
        return;
    }
    // 0xFFFE is no real layer, so a line without a controller name must end here before an
    // assignment is created under that id.
    if (layerId == 0xFFFE) return;
    for (uint32_t s = 0; s < 2; ++s) {
        if (key != kKeySettingNames[s]) continue;
        InputAssignment* entry = InputDeviceLayerEntry(device, layerId, true);
        if (entry == nullptr) return;
        auto& settings = s == kKeySettingsStd ? entry->keysStandard : entry->keysMpe;
        // The empty parentheses value-initialise the three settings, so those for which the line
        // has no token do not hold indeterminate values.
        if (!settings) settings.reset(new (std::nothrow) KeySetting[3]());
        if (!settings) return;
        for (uint32_t v = 0; v < 3 && v < tokens.size(); ++v) {
            uint32_t at = 0;
            uint64_t on = 0;
            float value = 0.0f;
            // Both calls share at: in " 0x1, 0.50 " the integer parser stops at the comma and the
            // float parser goes on from there to 0.50.
            if (ParseNextInteger(tokens[v].c_str(), &at, &on)) settings[v].on = on != 0 ? 1 : 0;
            if (ParseNextFloat(tokens[v].c_str(), &at, &value)) settings[v].value = value;
        }
        return;
    }
    (void)kKeySettingsMpe;
    for (uint32_t k = 0; k < 128; ++k) {
        if (DeviceKeyName(k) != key) continue;
        for (const std::u16string& token : tokens) {
            uint32_t at = 0;
            uint64_t effectKey = 0;
            if (!ParseNextInteger(token.c_str(), &at, &effectKey)) continue;
            // The cap keeps n within the three-element array below. A token with fewer than n
            // values is skipped and sets no effect.
            const uint32_t n = std::min<uint32_t>(DLEffectValueCount(EffectKeyType(effectKey)), 3);
            float values[3] = {};
            bool ok = true;
            for (uint32_t v = 0; v < n && ok; ++v) ok = ParseNextFloat(token.c_str(), &at, &values[v]);
            if (ok) DLSetKeyEffect(device, layerId, k, effectKey, values, n);
        }
        return;
    }
}

void ReadSections(InputDevice* device, const std::vector<std::u16string>& lines) {
    const bool midi = device->source.kind == kInputKindMidi;
    size_t i = 1;
    while (i < lines.size()) {
        const std::u16string& header = lines[i++];
        if (header.empty() || header[0] != u'#') continue;
        uint32_t at = 0;
        const std::u16string name = ExtractDelimitedToken(header.c_str(), &at, u'#', u'#');
        if (name.empty()) continue;
        const uint16_t layerId = SectionLayerId(name, midi);
        // Creates the assignment before any line is read, so a section without lines counts as
        // well; ReadDeviceFile relies on this when it looks for the master entry.
        if (layerId != 0xFFFE && layerId != 0xFFFF) InputDeviceLayerEntry(device, layerId, true);
        // Stops on the next "#" line without consuming it, so that the outer loop reads it as a
        // heading.
        for (; i < lines.size() && (lines[i].empty() || lines[i][0] != u'#'); ++i) {
            if (layerId == 0xFFFF) continue;
            uint32_t position = 0;
            const std::u16string key = LineKey(lines[i], &position);
            if (key.empty()) continue;
            if (midi) {
                ReadMidiLine(device, layerId, key, lines[i], position);
                continue;
            }
            if (key != kFepperSetting || layerId == 0xFFFE) continue;
            const std::vector<std::u16string> tokens = Tokens(lines[i], position);
            // Leaves the section; the outer loop then passes over its remaining lines until the
            // next heading.
            if (tokens.empty()) break;
            uint32_t tokenAt = 0;
            uint64_t mode = 0;
            if (!ParseNextInteger(tokens[0].c_str(), &tokenAt, &mode)) continue;
            InputAssignment* entry = InputDeviceLayerEntry(device, layerId, true);
            if (entry == nullptr) continue;
            if (!entry->fepperSetting) entry->fepperSetting.reset(new (std::nothrow) uint32_t(0));
            if (entry->fepperSetting) *entry->fepperSetting = static_cast<uint32_t>(mode);
        }
    }
}

// Replaces the first "%s" only, and returns the format unchanged when it has none. The name goes
// in as text, so a percent sign within it has no meaning here.
std::u16string WithName(const char16_t* format, const char16_t* name) {
    std::u16string text(format);
    const size_t at = text.find(u"%s");
    if (at != std::u16string::npos) text.replace(at, 2, name);
    return text;
}

void ApplyDefaults(InputDevice* device) {
    if (device->source.kind == kInputKindMidi) DLSetMidiDeviceDefaults(device);
    else DLSetAudioInputDefaults(device);
    DLInvalidateInputLayerPanel();
}

// The signed decimal number between "v" and the first blank of a header line; 0 when there is none.
int64_t HeaderVersion(const std::u16string& line) {
    // Index 0 holds the "v". The limit is tested before each multiplication, so the value cannot
    // pass 999999 * 10 + 9 = 9999999, however many digits follow.
    size_t i = 1;
    bool negative = false;
    if (i < line.size() && (line[i] == u'-' || line[i] == u'+')) negative = line[i++] == u'-';
    int64_t value = 0;
    for (; i < line.size() && line[i] >= u'0' && line[i] <= u'9' && value < 1000000; ++i) value = value * 10 + (line[i] - u'0');
    return negative ? -value : value;
}

// Clears the unread flag before anything can fail, so each device is tried once and a bad file
// does not bring its message again on the next DLReadDeviceConfigs.
void ReadDeviceFile(InputDevice* device) {
    device->flags &= ~kInputDeviceConfigUnread;
    const std::u16string path = DeviceConfigPath(device);
    if (FileExists(path.c_str()) == 0) {
        ApplyDefaults(device);
        return;
    }
    bool bom = false;
    std::vector<std::u16string> lines;
    if (!ReadLines(path, &bom, &lines)) return;
    const char16_t* problem = u"There was a problem reading the device configuration file for '%s'.";
    if (!bom || lines.empty() || lines[0].empty() || lines[0][0] != u'v') {
        ShowMessage(0, WithName(problem, device->name).c_str(), 0);
        ApplyDefaults(device);
        return;
    }
    const int64_t version = HeaderVersion(lines[0]);
    // A header without digits gives version 0 and is turned down here like any other number than
    // 1.
    if (version != 1) {
        if (version > 1) {
            ShowMessage(0, WithName(u"The configuration file for '%s' is in too new a format to read.", device->name).c_str(), 0);
        }
        ShowMessage(0, WithName(problem, device->name).c_str(), 0);
        ApplyDefaults(device);
        return;
    }
    ReadSections(device, lines);
    // Can only be asked after the sections are read, since they create the entries. A file without
    // a master section gets the defaults on top of what it did contain.
    if (InputDeviceLayerEntry(device, 0, false) == nullptr) ApplyDefaults(device);
}

}  // namespace

// The names are both labels and the keys of the file's lines, so a changed spelling keeps lines
// written with the old one from being recognised.
std::u16string DeviceControllerName(uint32_t controller) {
    static const struct {
        uint8_t number;
        const char16_t* name;
    } kNames[] = {
        {0, u"Bank"}, {1, u"Modulation"}, {2, u"Breath"}, {4, u"Foot"}, {5, u"Portamento"}, {6, u"Data"},
        {7, u"Volume"}, {8, u"Balance"}, {10, u"Pan"}, {11, u"Expression"}, {12, u"Effect 1"}, {13, u"Effect 2"},
        {32, u"Bank Select"}, {33, u"Modulation"}, {34, u"Breath"}, {36, u"Foot"}, {37, u"Portamento"},
        {38, u"Data entry"}, {39, u"Volume"}, {40, u"Balance"}, {42, u"Pan"}, {43, u"Expression"},
        {44, u"Effect 1"}, {45, u"Effect 2"}, {64, u"Damper"}, {65, u"Portamento"}, {66, u"Sostenuto"},
        {67, u"Soft Pedal"}, {68, u"Legato"}, {69, u"Hold 2"}, {70, u"Sound 1"}, {71, u"Sound 2"}, {72, u"Sound 3"},
        {73, u"Sound 4"}, {74, u"Timbre"}, {75, u"Sound 6"}, {76, u"Sound 7"}, {77, u"Sound 8"}, {78, u"Sound 9"},
        {79, u"Sound 10"}, {84, u"Portamento"}, {91, u"Effects 1 Depth"}, {92, u"Effects 2 Depth"},
        {93, u"Effects 3 Depth"}, {94, u"Effects 4 Depth"}, {95, u"Effects 5 Depth"}, {96, u"Data Inc"},
        {97, u"Data Dec"}, {98, u"Non-Registered Parameter Number LSB"}, {99, u"Non-Registered Parameter Number"},
        {100, u"Registered Parameter Number LSB"}, {101, u"Registered Parameter Number"}, {120, u"Mode 1"},
        {121, u"Mode 2"}, {122, u"Mode 3"}, {123, u"Aftertouch"}, {124, u"Pitch Bend"}, {125, u"Mode 6"},
        {126, u"Mode 7"}, {127, u"Mode 8"},
    };
    for (const auto& entry : kNames) {
        if (entry.number == controller) return entry.name;
    }
    // Controller 3, for instance, becomes "#3". In the file it stands as "[#3]", so the line does
    // not begin with "#" and is not taken for a section heading.
    return Format("#%u", controller);
}

// The name depends on DisplayTransposition and NoteNameTable, so a key line finds its key again
// only if both are the same at writing and at reading.
std::u16string DeviceKeyName(uint32_t key) {
    char16_t buffer[kNoteNameCapacity] = {};
    PitchToNoteName(static_cast<int32_t>(key), DisplayTransposition, buffer, true, NoteNameTable);
    return buffer;
}

bool DeviceNameIsNeova(const char16_t* name) { return name != nullptr && _wcsicoll(name, u"Neova") == 0; }

// Characters other than letters, digits, blanks and parentheses become blanks: "USB-MIDI" gives
// "USB MIDI". Audio inputs get "#A" at the end, which keeps them apart from a MIDI device of the
// same name; a "#" in the device name itself is replaced, so it cannot imitate that ending.
const char16_t* DeviceConfigBaseName(const InputDevice* device) {
    size_t n = 0;
    for (; n < 255 && device->name[n] != 0; ++n) {
        const char16_t c = device->name[n];
        const bool kept = IsAlnumChar(c) || c == u' ' || c == u'(' || c == u')';
        BaseNameBuffer[n] = kept ? c : u' ';
    }
    if (device->source.kind == kInputKindAudio) {
        // Leaves room in the 256 units for the suffix and the closing zero: 253 + 2 = 255, the
        // last index.
        if (n > 253) n = 253;
        BaseNameBuffer[n++] = u'#';
        BaseNameBuffer[n++] = u'A';
    }
    BaseNameBuffer[n] = 0;
    return BaseNameBuffer;
}

std::u16string DeviceConfigPath(const InputDevice* device) {
    const std::u16string file = std::u16string(DeviceConfigBaseName(device)) + u".ini";
    char16_t path[kFolderPathCapacity];
    GetDevicesPath(path, file.c_str());
    return path;
}

// Each device is handled on its own: a failure skips that one and the loop goes on. The result is
// 1 in every case and so tells nothing about success.
uint32_t DLWriteDeviceConfigs() {
    char16_t folder[kFolderPathCapacity];
    GetDevicesPath(folder, nullptr);
    if (FileExists(folder) == 0) CreateFolder(folder);
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        const InputDevice& device = InputDeviceTable[k];
        const std::u16string path = DeviceConfigPath(&device);
        const std::u16string temporary = path + u".tmp";
        // A leftover temporary file is removed first. If it is still there afterwards, the device
        // is skipped and its present configuration file stays.
        if (FileExists(temporary.c_str()) != 0) {
            DeleteFileChecked(temporary.c_str());
            if (FileExists(temporary.c_str()) != 0) continue;
        }
        FILE* file = _wfopen(temporary.c_str(), u"wb");
        if (file == nullptr) continue;
        const bool written = WriteUnits(file, DeviceFileText(device));
        // Closing comes before the rename and its result counts, because buffered data may reach
        // the disk only then and fail there.
        const bool closed = std::fclose(file) == 0;
        if (written && closed) RenameFile(temporary.c_str(), path.c_str());
        else DeleteFileChecked(temporary.c_str());
    }
    return 1;
}

// Handles the devices of one kind that are still marked unread; ReadDeviceFile clears the mark, so
// a repeated call does not load a file over later changes.
uint32_t DLReadDeviceConfigs(uint32_t kind) {
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        InputDevice& device = InputDeviceTable[k];
        if (device.source.kind == kind && (device.flags & kInputDeviceConfigUnread) != 0) ReadDeviceFile(&device);
    }
    return 1;
}

void DLSetAudioInputDefaults(InputDevice* device) {
    if (device == nullptr) return;
    static const struct {
        uint16_t layerId;
        uint32_t mode;
    } kModes[] = {
        {0, 0}, {1, 1}, {13, 1}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 2}, {8, 2},
        {30, 3}, {31, 4}, {32, 4}, {33, 4}, {36, 4}, {37, 4},
    };
    // Overwrites a mode that is already set, so layer 30 ends up with 3 and layer 31 with 4
    // whatever they had; layers outside the table are not touched.
    for (const auto& mode : kModes) {
        InputAssignment* entry = InputDeviceLayerEntry(device, mode.layerId, true);
        if (entry == nullptr) continue;
        if (!entry->fepperSetting) entry->fepperSetting.reset(new (std::nothrow) uint32_t(0));
        if (entry->fepperSetting) *entry->fepperSetting = mode.mode;
    }
    DLInvalidateInputLayerPanel();
}

// Leaves *position on the closing delimiter, not after it: for "[Pan]" the token is "Pan" and the
// position 4. When a delimiter is missing, the token is empty and the position is at the closing
// zero. The line must not be an earlier result of this function, because the buffer is cleared
// before the line is read.
const char16_t* ExtractDelimitedToken(const char16_t* line, uint32_t* position, char16_t open, char16_t close) {
    TokenBuffer.clear();
    uint32_t at = *position;
    while (line[at] != 0 && line[at] != open) ++at;
    if (line[at] == 0) {
        *position = at;
        return TokenBuffer.c_str();
    }
    ++at;
    uint32_t end = at;
    while (line[end] != 0 && line[end] != close) ++end;
    if (line[end] == 0) {
        *position = end;
        return TokenBuffer.c_str();
    }
    TokenBuffer.assign(line + at, line + end);
    *position = end;
    return TokenBuffer.c_str();
}

// Skips everything up to the next digit, so commas, blanks and brackets need no handling by
// callers. From " 0x0a, 12" the first call gives 10 and leaves the position on the comma, the
// second gives 12. On failure *out keeps its value but the position still moves.
bool ParseNextInteger(const char16_t* token, uint32_t* position, uint64_t* out) {
    uint32_t at = *position;
    while (token[at] != 0 && (token[at] < u'0' || token[at] > u'9')) ++at;
    if (token[at] == 0) {
        *position = at;
        return false;
    }
    auto hex = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        return -1;
    };
    uint64_t value = 0;
    // Requires a character after the "x"; a token that ends in "0x" is read as the decimal number
    // 0.
    if (token[at] == u'0' && token[at + 1] == u'x' && token[at + 2] != 0) {
        at += 2;
        if (hex(token[at]) < 0) {
            *position = at;
            return false;
        }
        for (; hex(token[at]) >= 0; ++at) value = value * 16 + static_cast<uint64_t>(hex(token[at]));
    } else {
        for (; token[at] >= u'0' && token[at] <= u'9'; ++at) value = value * 10 + static_cast<uint64_t>(token[at] - u'0');
    }
    *position = at;
    *out = value;
    return true;
}

// Takes the whole run of digits and points and moves past it even when the conversion then fails,
// in which case *out is unchanged.
bool ParseNextFloat(const char16_t* token, uint32_t* position, float* out) {
    uint32_t at = *position;
    while (token[at] != 0 && (token[at] < u'0' || token[at] > u'9')) ++at;
    if (token[at] == 0) {
        *position = at;
        return false;
    }
    std::string text;
    for (; (token[at] >= u'0' && token[at] <= u'9') || token[at] == u'.'; ++at) text += static_cast<char>(token[at]);
    *position = at;
    float value = 0.0f;
    // std::from_chars always expects a point as the decimal sign, whatever the locale, and reports
    // a value out of range as an error.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc()) return false;
    *out = value;
    return true;
}
