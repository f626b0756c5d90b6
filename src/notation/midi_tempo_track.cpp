// The header chunk and tempo track of an exported MIDI file (see midi_tempo_track.h).
#include "notation/midi_tempo_track.h"

#include <string>

#include "document/timing/bar_lines.h"
#include "document/tracks/track_table.h"
#include "notation/midi_export_ticks.h"
#include "notation/midi_file_writing.h"
#include "platform/message_text.h"
#include "platform/system_string.h"

namespace {

// Writes the header chunk and the tempo track through small helpers that stop at the first refused
// byte. The track's length is unknown until its events are out, so a zero is written first and
// patched by seeking back, which needs a seekable stream. On success the stream stands at the end
// of the track, ready for the next chunk.
bool Put(std::FILE* file, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) {
        if (std::fputc(b, file) == EOF) return false;
    }
    return true;
}

bool PutU32(std::FILE* file, uint32_t v) {
    return Put(file, {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// Rounds down: 8 gives 3, 6 gives 2, and both 0 and 1 give 0.
uint32_t Log2(uint32_t v) {
    uint32_t n = 0;
    while (v > 1) {
        v >>= 1;
        ++n;
    }
    return n;
}

}  // namespace

bool WriteMidiFileHeader(std::FILE* file, uint16_t trackCount) {
    // The 6 is the length of the chunk's body: format, track count and ticks per quarter, two
    // bytes each, high byte first.
    return Put(file, {'M', 'T', 'h', 'd'}) && PutU32(file, 6) && Put(file, {0x00, 0x01}) &&
           Put(file, {uint8_t(trackCount >> 8), uint8_t(trackCount)}) &&
           Put(file, {uint8_t(kMidiTicksPerQuarter >> 8), uint8_t(kMidiTicksPerQuarter & 0xFF)});
}

bool WriteMidiTempoTrack(std::FILE* file, int32_t track, uint32_t firstBar, uint32_t endBar) {
    const DLTrack* record = DLTrackRecord(track);
    uint32_t numerator = record != nullptr ? record->timeSigNumerator : 4;
    uint32_t denominator = record != nullptr ? record->timeSigDenominator : 4;
    // A zero in either field falls back to 4/4 as a whole; a zero denominator would otherwise
    // reach the division below.
    if (numerator == 0 || denominator == 0) numerator = denominator = 4;
    if (!Put(file, {'M', 'T', 'r', 'k'})) return false;
    const long lengthAt = std::ftell(file);
    if (lengthAt < 0 || !PutU32(file, 0)) return false;

    char16_t notice[256];
    LoadAppString("MGS_prodbyvek", notice, 256);
    const std::string text = WideToUtf8(notice);
    // The length prefix counts bytes, so it is taken after the conversion to UTF-8.
    bool ok = Put(file, {0x00, 0xFF, 0x02}) && WriteMidiVarLen(file, text.size()) > 0 &&
              std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (ok && !(numerator == 4 && denominator == 4)) {
        // For 6/8, e is 4 and the event carries 6, 3, 36 and 8.
        const uint32_t e = 7 - Log2(denominator);
        ok = Put(file, {0x00, 0xFF, 0x58, 0x04, uint8_t(numerator), uint8_t(Log2(denominator)),
                        uint8_t(MidiClocksPerClick(numerator, e)), 0x08});
    }
    const uint32_t ticksPerBar = MidiTicksPerBar(numerator, denominator);
    const double quarters = 4.0 * numerator / denominator;
    for (uint32_t bar = firstBar; ok && bar < endBar; ++bar) {
        const double seconds = DLBarLineTime(bar, track) - DLBarStart(bar, track);
        // A 2 s bar of 4/4 holds 4 quarters and gives 500000; 6/8 holds 3, so the same bar gives
        // 666667.
        double micros = seconds / quarters * 1e6 + 0.5;
        if (micros < 1.0) micros = 1.0;
        // The tempo event has three bytes for the value, so anything larger would lose its top
        // bits.
        if (micros > 0xFFFFFF) micros = 0xFFFFFF;
        const auto value = static_cast<uint32_t>(micros);
        ok = WriteMidiVarLen(file, bar == firstBar ? 0 : ticksPerBar) > 0 &&
             Put(file, {0xFF, 0x51, 0x03, uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)});
    }
    ok = ok && Put(file, {0x00, 0xFF, 0x2F, 0x00});
    const long endAt = std::ftell(file);
    if (!ok || endAt < 0) return false;
    // The length excludes its own four bytes: with the field at offset 18, events start at 22.
    const auto length = static_cast<uint32_t>(endAt - lengthAt - 4);
    return std::fseek(file, lengthAt, SEEK_SET) == 0 && PutU32(file, length) && std::fseek(file, endAt, SEEK_SET) == 0;
}
