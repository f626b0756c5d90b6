// The MIDI byte parser: running status within and across packets, real-time bytes between data bytes,
// system exclusive dropped, program change and channel pressure complete after one byte, and two
// ports whose bytes arrive interleaved keeping their messages apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_io/midi/midi_input_parser.h"

namespace {

// One parsed channel message. Program change and channel pressure have a single data byte, and
// their data2 is 255, which no MIDI data byte can be, as those end at 127.
struct Message {
    uint8_t status, data1, data2;
    bool operator==(const Message&) const = default;
};

// Feeds each packet in its own call but with the same state, so a message cut by a packet boundary
// can only be completed from what the state remembers. The clock always gives 1.5, which each
// message has to carry.
std::vector<Message> Parse(MidiParserState& state, const std::vector<std::vector<uint8_t>>& packets) {
    std::vector<Message> out;
    for (const auto& packet : packets) {
        MidiParseBytes(state, packet.data(), packet.size(), [] { return 1.5f; },
                       [&](uint8_t s, uint8_t d1, uint8_t d2, float time) {
                           EXPECT_EQ(time, 1.5f) << "a message lost its arrival time";
                           out.push_back({s, d1, d2});
                       });
    }
    return out;
}

TEST(MidiInputParsing, ByteStringsGiveTheirChannelMessages) {
    // Running status reuses the last channel status for further data bytes. Real-time bytes leave
    // it alone, even between two data bytes, whereas after system exclusive or system common data
    // the bytes that follow give nothing until a new channel status arrives.
    const struct {
        const char* what;
        std::vector<std::vector<uint8_t>> packets;
        std::vector<Message> expected;
    } cases[] = {
        {"running status", {{0x90, 0x3C, 0x64, 0x3E, 0x64}}, {{0x90, 0x3C, 0x64}, {0x90, 0x3E, 0x64}}},
        {"clock between data bytes", {{0x90, 0x3C, 0xF8, 0x64}}, {{0x90, 0x3C, 0x64}}},
        {"active sensing and start", {{0xFE, 0xB0, 0x07, 0xFA, 0x64}}, {{0xB0, 0x07, 0x64}}},
        {"system exclusive", {{0xF0, 0x7E, 0x01, 0x02, 0xF7, 0x40, 0x41}}, {}},
        {"system common data", {{0xF2, 0x10, 0x20, 0x30}}, {}},
        {"data without status", {{0x40, 0x41}}, {}},
        {"program change", {{0xC3, 0x05, 0x06}}, {{0xC3, 0x05, 255}, {0xC3, 0x06, 255}}},
        {"channel pressure", {{0xD1, 0x7F}}, {{0xD1, 0x7F, 255}}},
        {"running status across packets", {{0x92, 0x3C}, {0x64}, {0x3E, 0x00}}, {{0x92, 0x3C, 0x64}, {0x92, 0x3E, 0x00}}},
        {"pitch bend", {{0xE0, 0x00, 0x40}}, {{0xE0, 0x00, 0x40}}},
        {"status after exclusive", {{0xF0, 0x01, 0xF7, 0x80, 0x3C, 0x00}}, {{0x80, 0x3C, 0x00}}},
    };
    for (const auto& c : cases) {
        // A fresh state for each case, or the running status of one would turn the stray data
        // bytes of the next into messages.
        MidiParserState state;
        EXPECT_EQ(Parse(state, c.packets), c.expected) << c.what;
    }
}

// The keyboard's note-on is split around a whole message from the pads. With one shared state, the
// late 0x64 would be taken as the first data byte of a new message under the pads' status 0x99.
TEST(MidiInputParsing, TwoPortsInterleavedKeepTheirOwnMessages) {
    MidiParserState keyboard;
    MidiParserState pads;
    std::vector<Message> fromKeyboard = Parse(keyboard, {{0x90, 0x3C}});
    std::vector<Message> fromPads = Parse(pads, {{0x99, 0x24, 0x7F}});
    const std::vector<Message> rest = Parse(keyboard, {{0x64}});
    fromKeyboard.insert(fromKeyboard.end(), rest.begin(), rest.end());
    EXPECT_EQ(fromKeyboard, (std::vector<Message>{{0x90, 0x3C, 0x64}}))
        << "the keyboard's note-on was mixed with the bytes of the other device";
    EXPECT_EQ(fromPads, (std::vector<Message>{{0x99, 0x24, 0x7F}}));
}

}  // namespace
