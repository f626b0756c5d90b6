// The byte parser of incoming MIDI (see midi_input_parser.h).
#include "audio_io/midi/midi_input_parser.h"

namespace {

// Data bytes are at most 127, so 255 can mark an empty slot without clashing with one.
constexpr uint8_t kEmpty = 255;

// 0xF9 and 0xFD are left out, so they are handled as status bytes and end the running status.
bool IsRealTime(uint8_t byte) { return byte >= 0xF8 && byte != 0xF9 && byte != 0xFD; }

void EmptySlots(MidiParserState& state) { state.data[0] = state.data[1] = kEmpty; }

}  // namespace

void MidiParseBytes(MidiParserState& state, const uint8_t* bytes, size_t count, const std::function<float()>& now,
                    const MidiMessageSink& sink) {
    for (size_t k = 0; bytes != nullptr && k < count; ++k) {
        const uint8_t byte = bytes[k];
        if (IsRealTime(byte)) continue;
        if (byte == 0xF7) {
            state.runningStatus = 0;
            EmptySlots(state);
            continue;
        }
        if (byte >= 0x80) {
            state.runningStatus = byte;
            EmptySlots(state);
            continue;
        }
        if (state.runningStatus == 0) continue;
        if (state.data[0] == kEmpty) {
            state.data[0] = byte;
        } else {
            state.data[1] = byte;
        }
        const float time = now ? now() : 0.0f;
        const uint8_t kind = state.runningStatus & 0xF0;
        // The status is kept while the data is thrown away, so a system exclusive message of any
        // length is swallowed until the next status byte or 0xF7.
        if (state.runningStatus >= 0xF0) {
            EmptySlots(state);
            continue;
        }
        const bool oneByte = kind == 0xC0 || kind == 0xD0;
        if (!oneByte && state.data[1] == kEmpty) continue;
        const uint8_t data1 = state.data[0];
        const uint8_t data2 = oneByte ? kEmpty : state.data[1];
        // Emptying the slots but keeping the status lets the next data bytes form another message:
        // 90 3C 64 3E 64 gives two note-ons, for 3C and 3E.
        EmptySlots(state);
        if (sink) sink(state.runningStatus, data1, data2, time);
    }
}
