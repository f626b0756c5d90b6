// The opening events of an exported MIDI file's note tracks (see midi_track_header.h).
#include "notation/midi_track_header.h"

#include <string>

#include "notation/general_midi_list.h"
#include "notation/midi_file_writing.h"
#include "platform/collation.h"
#include "platform/system_string.h"

namespace {

// Writes the run of events that opens a note track, each at delta time 0. The track's name is
// settled first because it serves twice, as the name event's text and as the key that finds the
// instrument. The events then go out in one chain that stops at the first refused write.
bool Put(std::FILE* file, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) {
        if (std::fputc(b, file) == EOF) return false;
    }
    return true;
}

}  // namespace

bool WriteMidiTrackHeaderEvents(std::FILE* file, uint8_t channel, const char16_t* layerName, bool drums) {
    const char16_t* name = drums ? u"Percussion" : (layerName == nullptr ? u"Unknown" : layerName);
    if (!drums && layerName != nullptr && _wcsicoll(layerName, u"Bass") == 0) name = u"Bass guitar";
    const std::string text = WideToUtf8(name);
    // The channel sits in the low four bits of the status byte: channel 9 gives 0xB9.
    const uint8_t control = static_cast<uint8_t>(0xB0 | (channel & 0x0F));
    uint8_t program = 0;
    if (!drums) {
        // The lookup gets the replaced name, so a layer called "Bass" is searched as "Bass
        // guitar". List entries count from 1 and program bytes from 0, so entry 33 becomes program
        // 32.
        const int32_t entry = LookupGMInstrument(name, nullptr, nullptr, nullptr, nullptr);
        // Percussion entries (1000 and more) are no programs.
        program = entry >= 1 && entry <= 128 ? static_cast<uint8_t>(entry - 1) : 0;
    }
    // Both bank controllers precede the program change, because a bank selection takes effect with
    // the next program change.
    bool ok = Put(file, {0x00, 0xFF, 0x03}) && WriteMidiVarLen(file, text.size()) > 0 &&
              std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
              Put(file, {0x00, control, 0x0A, 0x40, 0x00, control, 0x00, 0x00, 0x00, control, 0x20, 0x00,
                         0x00, control, 0x07, 0x7F, 0x00, control, 0x0B, 0x7F}) &&
              Put(file, {0x00, static_cast<uint8_t>(0xC0 | (channel & 0x0F)), program});
    if (ok && !drums) ok = Put(file, {0x00, 0xFF, 0x59, 0x02, 0x00, 0x00});
    return ok;
}
